/*
 * Turns parameter changes into a set of child spectrum views. A change is first written into an
 * entry record (colour, slot, gain shift, enabled flag), and updateEntry then brings that entry's
 * views in line with the record. Slot changes run through updateImportSlots, updateColors and
 * updateSpectra in that order, while colour changes join at updateColors. Static snapshots take a
 * separate path through updateStatics, which also loads their data and rebuilds the legend. init
 * fixes the number of static entries and reads the extra visualisation name that import entries
 * copy later.
 */
#include "UI/Controls/Spectrum/CSpectrumContainer.h"

#include "UI/Controls/Spectrum/CSpectrum.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringList.h"
#include "Core/ParamRounding.h"
#include "UI/Params/CUIParam.h"
#include "UI/Resources/CColorSwatch.h"

#include <algorithm>

namespace zul {

namespace {

// Imported spectra lie below the own and static ones.
const char* const kOwnZIndex = "100 ^";
// Chosen in createSpectrum by the sign of the export slot, so the underlay and the static entries,
// whose slot stays -1, share the upper index with the own entry.
const char* const kImportZIndex = "1 ^";
// Applied only to views made with a visualisation name, which are the extra ones; main views get
// no draw-opacity attribute from here.
constexpr double kExtraOpacity = 0.55;
// The largest integer part a shift text keeps; longer digit runs saturate.
constexpr double kLargestShiftInteger = 9223372036854775807.0;
// Fraction digits past this no longer change a double.
constexpr int32_t kSignificantFractionDigits = 20;

// Element k of a parameter in its current group; elements past the
// parameter's count read as 0 rather than past the bridge's values.
double containerElementValue(CUIParam& param, int32_t element, int32_t group = -1)
{
    // The default group of -1 means the current group, and the count is asked for the same group
    // that is read.
    if (element < 0 || element >= param.getElementCount(group))
        return 0.0;
    return param.getValue(element, group)[0];
}

// An element outside the parameter gives an empty text, which parseShiftText turns into a shift of
// 0.
CString containerElementText(CUIParam& param, int32_t element)
{
    CString text;
    if (element >= 0 && element < param.getElementCount(-1))
        param.getValueText(element, text, -1, -1);
    return text;
}

// Accepts the ASCII digits only, so that subtracting '0' from an accepted unit gives 0 to 9.
bool isDecimalDigit(uint32_t unit)
{
    return unit >= '0' && unit <= '9';
}

} // namespace

// Routes the "freeze" message to onFreeze, in addition to what CView registers.
void CSpectrumContainer::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSpectrumContainer, "freeze", onFreeze);
}

// ---- life cycle

CError* CSpectrumContainer::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    // Affects only how updateColors finds the underlay's colour; whether there is an underlay at
    // all depends on group-selector-extra below.
    m_useUnderlay = getAttrBool(CString("use-underlay"), false);
    m_ownEntry.enabled = true;
    m_ownEntry.extraVizName = getAttrStringCopy(CString("viz-name-extra"));
    const CString underlaySelector = getAttrStringCopy(CString("group-selector-extra"));
    if (!underlaySelector.isEmpty()) {
        m_underlayEntry.groupSelector = underlaySelector;
        m_underlayEntry.enabled = true;
        m_underlayEntry.extraVizName = m_ownEntry.extraVizName;
    }
    // The entries start disabled and stay without views until updateStatics enables them, since
    // updateSpectra does not visit them.
    const int32_t staticCount = getAttrInt(CString("static-spectrum-count-max"), 0);
    while (m_staticEntries.count() < staticCount)
        m_staticEntries.add(new CSpectrumEntry)->isStatic = true;
    return ZUL_ERROR_PASS(updateSpectra(), fullName());
}

// ---- parameters

void CSpectrumContainer::performRegisterUIParam(CUIParam* param)
{
    // Each table row pairs a name with a reference to the member that keeps the pointer. A
    // parameter with another name is ignored, and a second one of the same name replaces the
    // first.
    const CString name = param->getAttrStringCopy(CString("name"));
    const struct {
        const char* name;
        CUIParam*& field;
    } slots[] = {{"ui-param-import-slots", m_importSlotParam},
                 {"ui-param-import-color", m_importColorParam},
                 {"ui-param-spec-underlay-group", m_underlayGroupParam},
                 {"ui-param-static-color", m_staticColorParam},
                 {"ui-param-static-data", m_staticDataParam},
                 {"ui-param-static-enable", m_staticEnableParam},
                 {"ui-param-static-name", m_staticNameParam},
                 {"ui-param-static-shift", m_staticShiftParam}};
    for (const auto& slot : slots)
        if (name == slot.name)
            slot.field = param;
}

// The element range is ignored: a change to one element recomputes the whole group of entries the
// parameter belongs to. A parameter that matches no member changes nothing and gives no error.
CError* CSpectrumContainer::updateParamState(CUIParam* param, int32_t, int32_t)
{
    if (!param)
        return nullptr;
    CError* error = nullptr;
    if (param == m_importColorParam || param == m_underlayGroupParam)
        error = updateColors();
    else if (param == m_importSlotParam)
        error = updateImportSlots();
    else if (param == m_staticColorParam || param == m_staticDataParam || param == m_staticEnableParam ||
             param == m_staticNameParam || param == m_staticShiftParam)
        error = updateStatics();
    return ZUL_ERROR_PASS(error, fullName());
}

// Only ever adds entries, so existing ones keep their index and their views. New ones start
// disabled and get no views until updateImportSlots gives them a slot.
void CSpectrumContainer::growImports(int32_t count)
{
    while (m_importEntries.count() < count)
        m_importEntries.add(new CSpectrumEntry)->extraVizName = m_ownEntry.extraVizName;
}

// Element 0 colours the own entry, 1 the underlay (or, with use-underlay,
// the own colour of the underlay's group), 2 and up the imports.
CError* CSpectrumContainer::updateColors()
{
    CUIParam* colors = m_importColorParam;
    if (!colors)
        return nullptr;
    // The larger of the two counts covers every existing import as well as each parameter element.
    // With 3 imports and 4 elements the loop runs to 5, and the third import reads past the end
    // and gets colour 0.
    const int32_t count = std::max(m_importEntries.count() + 2, colors->getElementCount(-1));
    for (int32_t k = 0; k < count; ++k) {
        const int32_t color = roundToInt32(containerElementValue(*colors, k));
        if (k == 0) {
            m_ownEntry.colorIndex = color;
        } else if (k == 1 && !m_useUnderlay) {
            m_underlayEntry.colorIndex = color;
        } else if (k == 1) {
            if (!m_underlayGroupParam)
                return ZUL_ERROR(fullName(), "@zulstr_CSpectrumContainer_updateParamState_NoUnderlayGroup Unable to "
                                             "find underlay group UI parameter.");
            // The group parameter counts from 1, with 0 for no underlay. A value of 3 reads
            // element 0 of group index 2. The value 0 must not reach the read, because group -1
            // would mean the current group and give the own colour instead.
            const int32_t group = roundToInt32(containerElementValue(*m_underlayGroupParam, 0));
            m_underlayEntry.colorIndex = group - 1 < 0 ? 0 : roundToInt32(containerElementValue(*colors, 0, group - 1));
        } else {
            // Element k belongs to import k - 2, so k - 1 entries must exist before it is written:
            // element 4 needs 3 entries and colours the one at index 2.
            growImports(k - 1);
            m_importEntries[k - 2]->colorIndex = color;
        }
    }
    return ZUL_ERROR_PASS(updateSpectra(), fullName());
}

// Called only for a change of the slot parameter itself, so that pointer is set here. The entries
// are rewritten first, and updateColors then passes the result on to the views.
CError* CSpectrumContainer::updateImportSlots()
{
    for (CSpectrumEntry* entry : m_importEntries) {
        entry->enabled = false;
        entry->extraVizName = m_ownEntry.extraVizName;
    }
    // Imports beyond the parameter's elements are visited too; they read 0, end up at slot -1 and
    // stay disabled.
    const int32_t count = std::max(m_importEntries.count(), m_importSlotParam->getElementCount(-1));
    for (int32_t k = 0; k < count; ++k) {
        growImports(k + 1);
        // The parameter counts slots from 1 and uses 0 for none: 3 becomes export slot 2, while 0
        // becomes -1 and disables the entry.
        const int32_t slot = roundToInt32(containerElementValue(*m_importSlotParam, k)) - 1;
        m_importEntries[k]->exportSlot = slot;
        m_importEntries[k]->enabled = slot >= 0;
    }
    return ZUL_ERROR_PASS(updateColors(), fullName());
}

// ---- the views

CError* CSpectrumContainer::updateSpectra()
{
    if (CError* error = updateEntry(m_underlayEntry))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateEntry(m_ownEntry))
        return ZUL_ERROR_PASS(error, fullName());
    for (CSpectrumEntry* entry : m_importEntries)
        if (CError* error = updateEntry(*entry))
            return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

// Clearing the pointers matters as much as releasing the views: updateEntry takes a null main view
// as the sign that the entry has to be built.
void CSpectrumContainer::releaseViews(CSpectrumEntry& entry)
{
    for (CSpectrum** view : {&entry.spectrum, &entry.extraSpectrum}) {
        if (*view)
            (*view)->releaseBridged();
        *view = nullptr;
    }
}

// Existing views are only reconfigured; a disabled entry or a new export
// slot releases them, and an enabled entry without views gets new ones.
CError* CSpectrumContainer::updateEntry(CSpectrumEntry& entry)
{
    // On a fresh entry builtSlot is 0 and exportSlot -1, so this also runs before anything was
    // built and then finds no views to release.
    if (entry.builtSlot != entry.exportSlot || !entry.enabled)
        releaseViews(entry);
    if (!entry.enabled)
        return nullptr;
    // Only colour and gain shift reach a view that already exists. A changed group selector or
    // extra visualisation name takes effect when the views are next made.
    if (entry.spectrum) {
        for (CSpectrum* view : {entry.spectrum, entry.extraSpectrum}) {
            if (!view)
                continue;
            if (CError* error = view->setAttrInt(CString("color-index"), entry.colorIndex, true))
                return ZUL_ERROR_PASS(error, fullName());
            if (CError* error = view->setAttrDouble(CString("gain-shift"), entry.gainShift, true))
                return ZUL_ERROR_PASS(error, fullName());
        }
        return nullptr;
    }
    if (CError* error = createSpectrum(entry.spectrum, entry, CString::emptyString(), entry.isStatic))
        return ZUL_ERROR_PASS(error, fullName());
    // Static entries show one stored snapshot, so they never get the second view.
    if (!entry.extraVizName.isEmpty() && !entry.isStatic)
        if (CError* error = createSpectrum(entry.extraSpectrum, entry, entry.extraVizName, false))
            return ZUL_ERROR_PASS(error, fullName());
    // Set only after every wanted view was made. After a failure the old value remains, and while
    // it differs from exportSlot the next call drops a half-built pair and starts again.
    entry.builtSlot = entry.exportSlot;
    return nullptr;
}

CError* CSpectrumContainer::createSpectrum(CSpectrum*& view, const CSpectrumEntry& entry, const CString& vizName,
                                           bool isStatic)
{
    CAttrMap attrs;
    attrs.findOrInsert("color-index")->setInt(entry.colorIndex);
    attrs.findOrInsert("export-slot")->setInt(entry.exportSlot);
    attrs.findOrInsert("export-group")->setInt(-1);
    attrs.findOrInsert("gain-shift")->setDouble(entry.gainShift);
    // Any negative slot counts as the instance's own data, which places the view above the
    // imports.
    attrs.findOrInsert("z-index")->setFromCString(CString(entry.exportSlot < 0 ? kOwnZIndex : kImportZIndex));
    if (!entry.groupSelector.isEmpty())
        attrs.findOrInsert("group-selector")->setFromCString(entry.groupSelector);
    if (!vizName.isEmpty()) {
        attrs.findOrInsert("draw-opacity")->setDouble(kExtraOpacity);
        attrs.findOrInsert("viz-name")->setFromCString(vizName);
    }
    // The visualisation name is set to an empty text explicitly rather than left out, unlike for
    // other views made without one.
    if (isStatic) {
        attrs.findOrInsert("is-static")->setInt(1);
        attrs.findOrInsert("viz-name")->setFromCString(CString::emptyString());
    }
    // The caller's pointer is written only on success, so a failed creation leaves the entry
    // without that view.
    CSpectrum* made = nullptr;
    if (CError* error =
            createChild(made, getAttrStringCopy(CString("spectrum-tag")), CString("spectrum"), true, &attrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    view = made;
    return nullptr;
}

// ---- static spectra

bool CSpectrumContainer::hasAllStaticParams() const
{
    return m_staticColorParam && m_staticDataParam && m_staticEnableParam && m_staticNameParam && m_staticShiftParam;
}

// Brings each static entry in line with its element of the five parameters, then loads its
// snapshot and collects its legend line. Nothing happens until all five are registered, because
// each entry reads from every one of them.
CError* CSpectrumContainer::updateStatics()
{
    if (!hasAllStaticParams())
        return nullptr;
    CObject* legend = nullptr;
    const CString legendPath = getAttrStringCopy(CString("export-specstatic-list"));
    if (!legendPath.isEmpty())
        legend = findObject(legendPath);
    CStringList titles;
    CStringList colors;
    for (int32_t i = 0; i < m_staticEntries.count(); ++i) {
        CSpectrumEntry& entry = *m_staticEntries[i];
        // The parameter value is a double, so the flag is split at 0.5 instead of being compared
        // with 1.
        entry.enabled = containerElementValue(*m_staticEnableParam, i) > 0.5;
        entry.colorIndex = roundToInt32(containerElementValue(*m_staticColorParam, i));
        entry.gainShift = parseShiftText(containerElementText(*m_staticShiftParam, i));
        if (CError* error = updateEntry(entry))
            return ZUL_ERROR_PASS(error, fullName());
        CSpectrum* view = entry.spectrum;
        // A disabled entry has just lost its view, so it neither loads data nor appears in the
        // legend.
        if (!view)
            continue;
        if (CError* error = view->loadStaticData(*m_staticDataParam, i))
            return ZUL_ERROR_PASS(error, fullName());
        // The legend lists only views that hold exactly one spectrum with data in it, so an
        // enabled but empty slot gets no label. The test has to follow loadStaticData, which
        // decides what the view holds.
        if (!legend || view->heldCount() != 1 || !view->isHeldPresent(0))
            continue;
        titles.add(containerElementText(*m_staticNameParam, i));
        const CColorSwatch* swatch = view->colorSwatch();
        // Without a swatch an empty colour is still added: rebuildLegend pairs titles and colours
        // by index, so both lists must grow together.
        colors.add(swatch ? swatch->getColorName(view->getAttrInt(CString("color-index"), 0)) : CString());
    }
    return legend ? ZUL_ERROR_PASS(rebuildLegend(*legend, titles, colors), fullName()) : nullptr;
}

// Titles come from file, channel and user names: they are set as they
// stand, never expanded as references.
CError* CSpectrumContainer::rebuildLegend(CObject& legend, const CStringList& titles, const CStringList& colors)
{
    // The old labels are all dropped and made anew. Going from the last to the first keeps the
    // remaining indices valid while children leave the list.
    for (int i = legend.childCount() - 1; i >= 0; --i)
        legend.childAt(i)->releaseBridged();
    const CString labelTag = getAttrStringCopy(CString("export-label-tag"));
    for (int i = 0; i < titles.count(); ++i) {
        CObject* label = nullptr;
        if (CError* error = legend.createChild(label, labelTag, CString("label"), true, nullptr, nullptr))
            return ZUL_ERROR_PASS(error, fullName());
        if (CError* error = label->setAttrStringLiteral(CString("title"), *titles[i], true))
            return ZUL_ERROR_PASS(error, fullName());
        if (CError* error = label->setAttrStringLiteral(CString("color"), *colors[i], true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

// An index in range still gives null while that entry is disabled, since its view is then
// released.
CSpectrum* CSpectrumContainer::getStaticSpectrum(int32_t index) const
{
    if (index < 0 || index >= m_staticEntries.count())
        return nullptr;
    return m_staticEntries[index]->spectrum;
}

// Does nothing, and reports no error, when the chosen own view does not exist or no data parameter
// is registered. The extra view exists only if a viz-name-extra was given.
CError* CSpectrumContainer::takeStaticSnapshot(int32_t index, bool useExtra)
{
    CSpectrum* source = useExtra ? m_ownEntry.extraSpectrum : m_ownEntry.spectrum;
    if (!source || !m_staticDataParam)
        return nullptr;
    if (CError* error = source->storeSnapshot(*m_staticDataParam, index))
        return ZUL_ERROR_PASS(error, fullName());
    // Enabling comes after storing, so an update set off by the new value finds the snapshot in
    // place, and a failed store leaves the enable flag as it was.
    if (m_staticEnableParam) {
        CUIParamValue enabled;
        enabled[0] = 1.0;
        m_staticEnableParam->setValue(index, enabled, -1);
    }
    return nullptr;
}

// Reads sign, integer part and fraction in one pass and then requires that the whole text was
// used. For "-3,5" the integer is 3, the fraction 5 and the scale 10, which gives -3.5; "3 dB"
// stops after the 3 and gives 0.
double CSpectrumContainer::parseShiftText(const CString& text)
{
    int position = 0;
    const bool isNegative = text.at(0) == '-';
    if (isNegative)
        ++position;
    // The cap keeps the sum finite however many digits follow; without it a long enough run would
    // reach infinity.
    double integer = 0.0;
    for (; position < text.length() && isDecimalDigit(text.at(position)); ++position)
        integer = std::min(kLargestShiftInteger, integer * 10.0 + (text.at(position) - '0'));
    double fraction = 0.0;
    double scale = 1.0;
    if (position < text.length() && (text.at(position) == ',' || text.at(position) == '.')) {
        int32_t digits = 0;
        // Later digits are still stepped over, so that the end test below passes, but no longer
        // counted. Otherwise fraction and scale could both grow to infinity and their quotient
        // would not be a number.
        for (++position; position < text.length() && isDecimalDigit(text.at(position)); ++position, ++digits)
            if (digits < kSignificantFractionDigits) {
                fraction = fraction * 10.0 + (text.at(position) - '0');
                scale *= 10.0;
            }
    }
    if (position != text.length())
        return 0.0;
    const double value = integer + fraction / scale;
    return isNegative ? -value : value;
}

// ---- freeze

CError* CSpectrumContainer::freezeEntry(CSpectrumEntry& entry, CAttrMap& attrs)
{
    // Either view may be missing: both are null for a disabled entry, and the extra one also when
    // no extra visualisation is configured.
    for (CSpectrum* view : {entry.spectrum, entry.extraSpectrum})
        if (view)
            if (CError* error = view->runEvent(CString("freeze"), attrs))
                return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

// Index -1 is the own spectrum and its underlay, 0 and up the imports.
CError* CSpectrumContainer::onFreeze(CAttrMap& attrs)
{
    int32_t index = 0;
    // A missing or unreadable index falls back to 0, the first import. The reset is needed because
    // a failed read may have touched the variable.
    if (CAttrValue* value = attrs.findValue(CString("index")))
        if (!value->readInt(index))
            index = 0;
    if (index == -1) {
        if (CError* error = freezeEntry(m_ownEntry, attrs))
            return ZUL_ERROR_PASS(error, fullName());
        return ZUL_ERROR_PASS(freezeEntry(m_underlayEntry, attrs), fullName());
    }
    // Covers indices below -1 as well as those past the last import; both are ignored without an
    // error. Static entries cannot be reached through this message.
    if (index < 0 || index >= m_importEntries.count())
        return nullptr;
    return ZUL_ERROR_PASS(freezeEntry(*m_importEntries[index], attrs), fullName());
}

} // namespace zul
