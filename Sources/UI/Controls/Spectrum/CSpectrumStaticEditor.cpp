/*
 * Runs the panel of static spectrum slots. Loading and saving each have two halves: one message
 * opens the file dialog with its own attributes attached, and the dialog's result event returns to
 * the editor as a perform message that does the file work. What a slot holds lives in the data
 * parameter; updateSlot derives the slot's inactive state from it and the text from the
 * container's spectrum view. Take, load and save gather their parameter changes in one undo group,
 * joined before a change and committed after it.
 */
#include "UI/Controls/Spectrum/CSpectrumStaticEditor.h"

#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Controls/Spectrum/CSpectrumContainer.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CStringList.h"
#include "Core/PortableFileName.h"
#include "UI/CFileDialog.h"
#include "UI/Params/CUIParam.h"
#include "UI/Text/CTextView.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// Times beyond this (about 31,700 years) are no analysis anyone ran; they
// are cut here so the texts stay short and their conversions defined.
constexpr double kLongestShownTime = 1e12;
const char* const kSpectrumExtension = "csf";

// A missing or unreadable "slot-index" means slot 0; the value is set back to 0 because a failed
// read may have touched it.
int32_t editorSlotIndex(CAttrMap& attrs)
{
    int32_t slot = 0;
    if (CAttrValue* value = attrs.findValue(CString("slot-index")))
        if (!value->readInt(slot))
            slot = 0;
    return slot;
}

// Slot 2 gives "path-view2", the editor attribute that names that slot's view.
CString pathViewAttr(int32_t slot)
{
    CString name("path-view");
    name += CString::fromInt(slot);
    return name;
}

double boundedTime(double seconds)
{
    // Only NaN differs from itself. It has to be caught first, since the min and max below would
    // turn it into the upper limit instead of 0.
    if (!(seconds == seconds))
        return 0.0;
    return std::max(-kLongestShownTime, std::min(kLongestShownTime, seconds));
}

// Nothing is put between the two parts, so "path" has to bring its own trailing separator.
CString joinedPath(const CAttrMap& attrs)
{
    CString path = attrs.textAt("path");
    path += attrs.textAt("filename");
    return path;
}

// Every occurrence of token, searched on behind each inserted text.
void replaceToken(CString& text, const char* token, const CString& value)
{
    // The token must not be empty, as an empty one would match at every position.
    const CString pattern(token);
    for (int start = 0; start + pattern.length() <= text.length();) {
        if (text.mid(start, pattern.length()) != pattern) {
            ++start;
            continue;
        }
        CString replaced = text.mid(0, start);
        replaced += value;
        replaced += text.mid(start + pattern.length());
        text = replaced;
        // Stepping over the inserted value keeps a value that contains the token from being
        // replaced again without end. With "[blk]/[blk]" and 4096, the first pass leaves
        // "4096/[blk]" and the search goes on at position 4.
        start += value.length();
    }
}

CString textBeforeFirst(const CString& text, int character)
{
    const int found = text.find(character);
    return found < 0 ? text : text.mid(0, found);
}

// Scans from the end, so "A (b) (c" gives "A (b) "; a text without the character comes back whole.
CString textBeforeLast(const CString& text, int character)
{
    for (int i = text.length() - 1; i >= 0; --i)
        if (text.at(i) == uint32_t(character))
            return text.mid(0, i);
    return text;
}

} // namespace

void CSpectrumStaticEditor::declareMembers(CClassInfo* info)
{
    CWinDrag::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSpectrumStaticEditor, "load-snapshot", onLoadSnapshot);
    // This name and "perform-spectrum-save" must match the messages that init asks listenObject to
    // send.
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSpectrumStaticEditor, "perform-spectrum-load", onPerformSpectrumLoad);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSpectrumStaticEditor, "perform-spectrum-save", onPerformSpectrumSave);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSpectrumStaticEditor, "reset-snapshot", onResetSnapshot);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSpectrumStaticEditor, "save-snapshot", onSaveSnapshot);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSpectrumStaticEditor, "take-snapshot", onTakeSnapshot);
}

// ---- life cycle

CError* CSpectrumStaticEditor::init()
{
    if (CError* error = CWinDrag::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_interfaceClient.bind(this, CString("interface-client"), CString(), nullptr);
    m_interfaceClient.setReportMissing(true);
    m_interfaceClient.resolve();
    // The undo group works on the interface client, so the target is bound and resolved before
    // this line.
    m_undoGroup.init(m_interfaceClient.lastTarget());
    m_dataId = registerUIParamName(CString(".ui-param-specstatic-data"));
    m_enableId = registerUIParamName(CString(".ui-param-specstatic-enable"));
    m_nameId = registerUIParamName(CString(".ui-param-specstatic-name"));
    m_container.bind(this, CString("spectrum-container"), CString(), nullptr);
    m_container.setReportMissing(true);
    // The editor listens to itself: the result events named in fileRequest arrive under its own
    // name and are turned into the perform messages.
    listenObject(fullName(), CString("on-spectrum-load"), CString("perform-spectrum-load"));
    listenObject(fullName(), CString("on-spectrum-save"), CString("perform-spectrum-save"));
    return nullptr;
}

CError* CSpectrumStaticEditor::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // The slot views are looked up among the children, so the first refresh waits until those are
    // set up.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (CError* error = updateSlot(slot))
            return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

CError* CSpectrumStaticEditor::updateRegisteredParam(const CUIParamUpdateInfo& info)
{
    // Only the data changes what a slot shows; undo, presets and the host
    // reach the slots this way too.
    if (info.id != m_dataId)
        return nullptr;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (CError* error = updateSlot(slot))
            return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

// Null when the container is not found or has no spectrum for the slot, so callers test the
// result.
CSpectrum* CSpectrumStaticEditor::staticSpectrum(int32_t slot)
{
    CSpectrumContainer* container = m_container.getTarget();
    return container ? container->getStaticSpectrum(slot) : nullptr;
}

// ---- slots

CError* CSpectrumStaticEditor::updateSlot(int32_t slot)
{
    CView* slotView = nullptr;
    if (CError* error = findObjectByAttr(slotView, pathViewAttr(slot), true))
        return ZUL_ERROR_PASS(error, fullName());
    CTextView* info = nullptr;
    // The path is read from the editor but followed from the slot's view, so one "path-info"
    // serves all slots.
    if (CError* error = slotView->findObjectChecked(info, getAttrStringCopy(CString("path-info"))))
        return ZUL_ERROR_PASS(error, fullName());
    CUIParam* data = registeredParam(m_dataId);
    if (!data)
        return nullptr;
    const CDataBlock* item = data->getDataItem(slot, 0);
    const bool hasData = item && item->size() > 0;
    if (CError* error = slotView->setAttrInt(CString("is-inactive"), hasData ? 0 : 1, true))
        return ZUL_ERROR_PASS(error, fullName());
    // buildInfoText dereferences the static item, so without one the title stays as it was; the
    // inactive state is already set by then.
    CSpectrum* view = staticSpectrum(slot);
    if (!view || !view->getStaticItem())
        return nullptr;
    // Group and channel names come from the spectrum's source: shown as
    // they are, never expanded as references.
    return ZUL_ERROR_PASS(
        info->setAttrStringLiteral(CString("title"), hasData ? buildInfoText(*view) : CString(), true), fullName());
}

// The view must have a static item, which updateSlot checks first. A format of "[smp] Hz, [blk]"
// with 48000 and 4096 gives "48000 Hz, 4096".
CString CSpectrumStaticEditor::buildInfoText(CSpectrum& view)
{
    const CAudioVizDataSpectrum& item = *view.getStaticItem();
    CString text = getAttrStringCopy(CString("info-format"));
    replaceToken(text, "[ant]", analysisTypeName(item.mode));
    replaceToken(text, "[smp]", CString::fromDouble(item.sampleRate, 0));
    replaceToken(text, "[blk]", CString::fromInt(item.fftLength));
    replaceToken(text, "[avg]", CString::fromDouble(boundedTime(item.duration), 3));
    replaceToken(text, "[grp]", view.groupName());
    replaceToken(text, "[chn]", view.channelNames());
    return text;
}

CString CSpectrumStaticEditor::analysisTypeName(int32_t index)
{
    CStringList names;
    getAttrStringCopy(CString("analysis-types")).split(names, ',', true);
    // The index is a mode stored with the spectrum, so it is checked against the list before use.
    return index >= 0 && index < names.count() ? *names[index] : CString();
}

CString CSpectrumStaticEditor::fileTimeText(double seconds)
{
    // Negative times and NaN count as 0 and fractions round up: 2.3 gives "003", 0 gives "000" and
    // 1234 stays "1234".
    const double whole = std::ceil(std::max(0.0, boundedTime(seconds)));
    CString digits = CString::fromDouble(whole, 0);
    CString padded;
    for (int i = digits.length(); i < 3; ++i)
        padded += "0";
    padded += digits;
    return padded;
}

CString CSpectrumStaticEditor::buildSlotFileName(int32_t slot)
{
    CUIParam* names = registeredParam(m_nameId);
    CSpectrum* view = staticSpectrum(slot);
    // A slot without data has no spectrum to name the file after.
    const CAudioVizDataSpectrum* item = view ? view->getStaticItem() : nullptr;
    // An empty name is a valid answer here: the save dialog then opens without a proposal.
    if (!names || !item || !view->isHeldPresent(0))
        return CString();
    CString channels = view->channelNames();
    // One character replaces one, so the length and the index stay in step; "L,R" becomes "L R".
    for (int i = 0; i < channels.length(); ++i)
        if (channels.at(i) == ',')
            channels.replace(i, 1, " ");
    CString name;
    names->getValueText(slot, name, -1, -1);
    // Slot name "Kick", channels "L R", 4096, a type called "Avg" and 2.3 seconds give "Kick (L R
    // 4096 Avg-003)". slotNameFromFile cuts at the last "(" to get the name back, so the details
    // must stay inside one closing pair of brackets.
    CString fileName = name;
    fileName += " (";
    fileName += channels;
    fileName += " ";
    fileName += CString::fromInt(item->fftLength);
    fileName += " ";
    fileName += analysisTypeName(item->mode);
    fileName += "-";
    fileName += fileTimeText(item->duration);
    fileName += ")";
    // Characters no file name may hold become blanks.
    return portableFileName(fileName, ' ');
}

CString CSpectrumStaticEditor::slotNameFromFile(const CString& fileName)
{
    // "Bass (one) (L R 4096 Avg-003).csf" first loses ".csf", then the last bracket, and the trim
    // drops the blank left over: "Bass (one)".
    return textBeforeLast(textBeforeFirst(fileName, '.'), '(').trim();
}

void CSpectrumStaticEditor::setSlotNameFromFile(int32_t slot, const CString& fileName)
{
    CUIParam* names = registeredParam(m_nameId);
    if (!names)
        return;
    const CString name = slotNameFromFile(fileName);
    CString current;
    names->getValueText(slot, current, -1, -1);
    // An unchanged name stays out of the undo group, so it adds nothing to the step.
    if (name == current)
        return;
    // Only joins the group; the calling handler commits, which keeps the name in the same step as
    // its other changes.
    m_undoGroup.addParam(names);
    names->setValueText(slot, name);
}

// ---- messages

CError* CSpectrumStaticEditor::onTakeSnapshot(CAttrMap& attrs)
{
    const int32_t slot = editorSlotIndex(attrs);
    bool isSecond = false;
    if (CAttrValue* value = attrs.findValue(CString("is-second")))
        if (!value->readBool(isSecond))
            isSecond = false;
    // Both parameters join before the container takes the snapshot, so one commit covers data and
    // enable state together.
    m_undoGroup.addParam(registeredParam(m_dataId));
    m_undoGroup.addParam(registeredParam(m_enableId));
    if (CSpectrumContainer* container = m_container.getTarget())
        if (CError* error = container->takeStaticSnapshot(slot, isSecond))
            return ZUL_ERROR_PASS(error, fullName());
    m_undoGroup.commit(CString("Static spectrum take"));
    return ZUL_ERROR_PASS(updateSlot(slot), fullName());
}

CError* CSpectrumStaticEditor::fileRequest(CAttrMap& attrs, int32_t mode, const CString& fileName,
                                           const char* resultEvent)
{
    CFileDialogRequest request;
    request.mode = mode;
    request.initialFolder = CString(".");
    request.initialFileName = fileName;
    // The dialog completes a name typed without an extension.
    request.defaultExtension = CString(kSpectrumExtension);
    request.filters.set(CString(kSpectrumExtension), CString("Compressed spectrum files"));
    request.resultEvent = CString(resultEvent);
    // The request's attributes travel with the result, which is how "slot-index" reaches the
    // perform handler.
    request.resultAttributes = attrs;
    // Load and save share this item, and with it the remembered folder.
    request.folderMemoryItem = CString("defpath-spectrum");
    return ZUL_ERROR_PASS(openFileDialog(request), fullName());
}

CError* CSpectrumStaticEditor::onLoadSnapshot(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(fileRequest(attrs, CFileDialogOptions::kOpen, CString(), "on-spectrum-load"), fullName());
}

CError* CSpectrumStaticEditor::onSaveSnapshot(CAttrMap& attrs)
{
    const CString fileName = buildSlotFileName(editorSlotIndex(attrs));
    return ZUL_ERROR_PASS(fileRequest(attrs, CFileDialogOptions::kSave, fileName, "on-spectrum-save"), fullName());
}

CError* CSpectrumStaticEditor::runErrorCommands(const char* eventName, const CAttrMap& fileAttrs)
{
    CAttrMap attrs;
    // Here slot is an attribute entry, not a slot index. The dialog's "filename" is passed on as
    // "file-name", the key the commands get.
    if (CAttrValue* slot = attrs.findOrInsert("file-name"))
        slot->setFromCString(fileAttrs.textAt("filename"));
    return ZUL_ERROR_PASS(runCommands(CString(eventName), &attrs), fullName());
}

CError* CSpectrumStaticEditor::onPerformSpectrumLoad(CAttrMap& attrs)
{
    const int32_t slot = editorSlotIndex(attrs);
    CSpectrum* view = staticSpectrum(slot);
    CUIParam* data = registeredParam(m_dataId);
    // Without a data parameter there is nothing to load into: the slot keeps
    // its name and no step is committed.
    if (view && data) {
        const CString path = joinedPath(attrs);
        m_undoGroup.addParam(data);
        if (CError* error = view->loadStaticFile(path, *data, slot)) {
            // The error ends here: the commands tell the user, so the object is deleted instead of
            // being passed up.
            delete error;
            // Drops the parameter added above, so a failed load leaves no undo step behind.
            m_undoGroup.cancel();
            return runErrorCommands("error-spectrum-load", attrs);
        }
        // The name changes before the commit, so a single undo takes back both data and name.
        setSlotNameFromFile(slot, attrs.textAt("filename"));
        m_undoGroup.commit(CString("Static spectrum load"));
    }
    return ZUL_ERROR_PASS(updateSlot(slot), fullName());
}

CError* CSpectrumStaticEditor::onPerformSpectrumSave(CAttrMap& attrs)
{
    const int32_t slot = editorSlotIndex(attrs);
    CSpectrum* view = staticSpectrum(slot);
    if (!view)
        return nullptr;
    const CString path = joinedPath(attrs);
    if (CError* error = view->saveStaticFile(path)) {
        delete error;
        return runErrorCommands("error-spectrum-save", attrs);
    }
    // Saving leaves the data alone, so the name is all this step can hold. The information line
    // does not show the name, so no slot refresh follows.
    setSlotNameFromFile(slot, attrs.textAt("filename"));
    m_undoGroup.commit(CString("Static spectrum save"));
    return nullptr;
}

CError* CSpectrumStaticEditor::onResetSnapshot(CAttrMap& attrs)
{
    const int32_t slot = editorSlotIndex(attrs);
    CUIParam* data = registeredParam(m_dataId);
    if (!data)
        return nullptr;
    data->resetToDefault(slot, true, false);
    // The view is invalidated before updateSlot asks it for its static item.
    if (CSpectrum* view = staticSpectrum(slot))
        view->invalidateStatic();
    return ZUL_ERROR_PASS(updateSlot(slot), fullName());
}

} // namespace zul
