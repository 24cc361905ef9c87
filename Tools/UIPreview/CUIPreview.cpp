/*
 * Builds an editor tree without a window, loads a description into it and renders the result to a
 * picture. The constructor registers the creators once per process, sets the shared root and adds
 * the services and the renderer under the event bridge. Loading compiles the description to bytes
 * in memory, builds those bytes under the same bridge and gives the renderer its root view.
 * States, rendering and the picture then work on that tree. Errors during construction go to the
 * log, later ones come back as a message.
 */
#include "UIPreview/CUIPreview.h"

#include "UIPreview/CPreviewDynList.h"
#include "UIPreview/CPreviewMeterFeed.h"

#include "Core/CCompiledTreeBuilder.h"
#include "Core/CCompiledTreeWriter.h"
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CNotifyServer.h"
#include "Core/CResourceIndex.h"
#include "Core/CTimerClass.h"
#include "Support/PngWriter.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "Support/UI/CSwatchView.h"
#include "TreeCompiler/CTreeDescription.h"
#include "UI/Controls/Buttons/ButtonsCreators.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Controls/Knobs/KnobsCreators.h"
#include "UI/Controls/Meters/MetersCreators.h"
#include "UI/Controls/Rulers/RulersCreators.h"
#include "UI/Controls/Scrollers/CScrollerBar.h"
#include "UI/Controls/Scrollers/ScrollersCreators.h"
#include "UI/Controls/Values/ValuesCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Resources/ResourcesCreators.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextViewAutoScroll.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Text/TextCreators.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Views/ViewsCreators.h"

#include "skinResources.h"

#include <cstdlib>
#include <cstring>

namespace zul {

namespace {

// This table is registered ahead of the stock views, so that registerMissing finds "ui:view" taken
// and leaves the swatch in place. The end record must stay last.
const CCreatorRecord kPreviewCreators[] = {
    {"ui:view", &createObjectOf<CSwatchView>, &CView::registerMembers},
    ZUL_CREATOR("preview:dynlist", CPreviewDynList),
    ZUL_CREATOR("preview:meter-feed", CPreviewMeterFeed),
    ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
    ZUL_CREATOR_TABLE_END,
};

// Adds only tags that have no creator yet, so the first registration of a tag wins. The walk ends
// at a record without a create function.
void registerMissing(const CCreatorRecord* table)
{
    for (const CCreatorRecord* record = table; record->create; ++record) {
        if (!CCreatorRegistry::find(CString(record->tag)))
            CError::logAndDelete(
                CObject::registerCreator(CString(record->tag), record->create, record->declareMembers));
    }
}

// The preview's swatches stand in for "ui:view"; every other tag keeps its
// class.
void registerOnce()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the work is done, so a table that fails is logged once and not tried again by a
    // later preview.
    registered = true;
    CError::logAndDelete(CCreatorRegistry::registerTable(kCoreCreators));
    CError::logAndDelete(CCreatorRegistry::registerTable(kResourcesCreators));
    CError::logAndDelete(CCreatorRegistry::registerTable(kPreviewCreators));
    registerMissing(kViewsCreators);
    registerMissing(kUIParamsCreators);
    registerMissing(kTextCreators);
    registerMissing(kMetersCreators);
    registerMissing(kRulersCreators);
    registerMissing(kValuesCreators);
    registerMissing(kKnobsCreators);
    registerMissing(kScrollersCreators);
    registerMissing(kControlsCreators);
    registerMissing(kButtonsCreators);
    // Scroller bars make their scroll timers when they start.
    if (!CTimerClass::instance().isRegistered())
        CError::logAndDelete(CTimerClass::instance().init(CString("UI Preview ")));
}

// Takes a child through addChild, init, createChilds and initChilds, skipping the remaining steps
// after the first error. That error is logged, and the child is still marked complete and
// returned, so a non-null result says only that the object was created.
CObject* addBuilt(CObject& parent, const char* tag, const char* name)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    if (!error && child)
        error = child->init();
    if (!error && child)
        error = child->createChilds();
    if (!error && child)
        error = child->initChilds();
    CError::logAndDelete(error);
    if (child)
        child->setState(CObject::kComplete);
    return child;
}

bool parseColor(const std::string& text, CColor& color)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    // strtoul stops at the first character it cannot read as hexadecimal; color then keeps its old
    // value.
    if (*end)
        return false;
    // Each cast keeps the low eight bits of its shift: "#ff8000" gives 255, 128 and 0.
    color = solidColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    return true;
}

// A text view's "preview-hovered-paragraph" shows that paragraph as under
// the pointer.
void setHoveredParagraphs(CObject& object)
{
    // The three casts are separate tests, made on an object before the walk goes on to its
    // children, so the preview attributes work at any depth.
    if (auto* text = dynamic_cast<CTextView*>(&object)) {
        const int32_t hovered = text->getAttrInt(CString("preview-hovered-paragraph"), -1);
        if (hovered >= 0 && text->wrapper) {
            text->wrapper->hoveredParagraph = hovered;
            text->queueTextClipUpdate();
        }
    }
    // A scroller bar's "preview-hovered-part" shows that part (0 the thumb,
    // highlighted; 1 and 2 the handles) as under the pointer.
    if (auto* bar = dynamic_cast<CScrollerBar*>(&object)) {
        const int32_t hovered = bar->getAttrInt(CString("preview-hovered-part"), CScrollerBar::kNoPart);
        // kNoPart passes the test too, so a bar without the attribute is set to no hovered part;
        // values outside the range are ignored.
        if (hovered >= CScrollerBar::kNoPart && hovered < CScrollerBar::kPartCount) {
            bar->hoveredPart = hovered;
            bar->invalidate();
        }
    }
    // An auto-scrolling label's "preview-auto-scroll-level" shows it held at
    // that level (0 the start of the text, 1 its end), its arrows faded in
    // or out completely.
    if (auto* label = dynamic_cast<CTextViewAutoScroll*>(&object)) {
        const double level = label->getAttrDouble(CString("preview-auto-scroll-level"), -1);
        if (level >= 0 && label->area) {
            // Laid out first, so that the overflow is known.
            CError::logAndDelete(label->area->update());
            // Level and target are set alike, so that the label has no distance left to scroll.
            // The arrow flags are read only after the step below.
            label->level = label->target = level;
            CError::logAndDelete(label->stepAutoScroll());
            for (CView* arrow : {label->leftArrow, label->rightArrow}) {
                const bool shown = arrow == label->leftArrow ? label->isLeftArrowShown : label->isRightArrowShown;
                if (arrow)
                    CError::logAndDelete(shown ? arrow->setState(CString("show"), true)
                                               : arrow->unsetState(CString("show"), true));
            }
        }
    }
    for (int i = 0; i < object.childCount(); ++i)
        setHoveredParagraphs(*object.childAt(i));
}

} // namespace

CUIPreview::CUIPreview()
{
    registerOnce();
    auto* shared = new CObject;
    shared->makeRoot();
    // The shared root is one static slot, which the destructor clears, so only one CUIPreview may
    // live at a time.
    CObject::setSharedRoot(shared);
    m_root = new CObject;
    m_root->makeRoot();
    m_root->setNotifyServer(new CNotifyServer);
    m_ui = addBuilt(*m_root, "ui:ui-event-bridge", "ui");
    // m_renderer stays null as well here, and load reports the failure.
    if (!m_ui)
        return;
    addBuilt(*m_ui, "ui:window-shared-data", "window-shared-data");
    addBuilt(*m_ui, "ui:dynamic-palette", "palette");
    // Knobs read their modes there.
    addBuilt(*m_ui, "ui:global-settings", "global-settings");
    // The name "window" under "ui" gives the path "ui.window" that descriptions refer to. The
    // renderer is built before the shared data is told its full name.
    m_renderer = dynamic_cast<CHeadlessRenderer*>(addBuilt(*m_ui, "test:headless-renderer", "window"));
    if (auto* data = dynamic_cast<CWindowSharedData*>(m_ui->findChild(CString("window-shared-data"))))
        data->registerRenderer(m_renderer ? m_renderer->fullName() : CString());
}

CUIPreview::~CUIPreview()
{
    // The pointer is fetched first because the slot is cleared below. The private tree goes before
    // the shared one, so its objects can still reach shared resources while they are destroyed.
    CObject* shared = CObject::sharedRoot();
    m_root->destroyTree();
    CObject::setSharedRoot(nullptr);
    if (shared)
        shared->destroyTree();
}

bool CUIPreview::failed(CError* error, std::string& message)
{
    // Without a text to extract, the method returns false and leaves message alone. Callers can
    // therefore chain steps with || and stop at the first failure with its text in message.
    CString text;
    if (!CError::extractText(error, text, true))
        return false;
    message.clear();
    for (int i = 0; i < text.length(); ++i)
        message.push_back(char(text.at(i) & 0xFF));
    return true;
}

bool CUIPreview::load(const std::string& path, std::string& message)
{
    if (!m_ui || !m_renderer) {
        message = "the preview editor could not be made";
        return false;
    }
    CTreeDescription description;
    if (!description.load(path, message))
        return false;
    auto* palette = dynamic_cast<CDynamicPalette*>(m_ui->findChild(CString("palette")));
    // Colours go into the palette before the tree is built, so that objects can find them while
    // they initialise.
    for (const auto& [name, value] : description.root().attributes) {
        CColor color;
        // The prefix is six characters long, so "color:Panel" sets "Panel". A value that
        // parseColor rejects is passed over without failing the load.
        if (name.rfind("color:", 0) == 0 && parseColor(value, color) &&
            failed(palette->setColor(CString(name.substr(6).c_str()), color), message))
            return false;
    }
    // The description goes through the writer into the buffer and on into bytes, which must
    // outlive the build below because the builder gets a bare pointer and a size.
    CCompiledTreeWriter writer;
    CMemoryWriteBuffer buffer;
    CDataBlock bytes;
    if (failed(description.write(writer), message) || failed(writer.finish(buffer), message) ||
        failed(buffer.moveTo(bytes, true), message))
        return false;
    if (failed(CCompiledTreeBuilder::buildFromMemory(*m_ui, bytes.data(), bytes.size(), false, false, CString()),
               message))
        return false;
    // Only direct children of "ui" are looked at, and a view without a parent placement counts as
    // a root.
    for (int i = 0; i < m_ui->childCount(); ++i) {
        auto* view = dynamic_cast<CView*>(m_ui->childAt(i));
        if (view && !view->parentPlacement)
            m_renderer->setRootView(view);
    }
    if (!m_renderer->rootView()) {
        message = "the description has no root view (is-root-view=\"1\" window=\"ui.window\")";
        return false;
    }
    // This comes last because it works on built views, and the auto-scroll case needs an area it
    // can lay out.
    setHoveredParagraphs(*m_ui);
    return true;
}

bool CUIPreview::loadSkin(std::string& message)
{
    // The resources have to be indexed before the skin tree is built from them.
    if (!CResourceIndex::addTable(skinResources)) {
        message = "the built-in skin could not be indexed";
        return false;
    }
    return !failed(buildSkinTree(*CObject::sharedRoot()), message);
}

bool CUIPreview::setState(const std::string& path, const std::string& names, std::string& message)
{
    // The leading dot makes the path start at m_ui. An object that is not a view is reported like
    // a missing one.
    auto* view = dynamic_cast<CView*>(m_ui->findObject(CString((std::string(".") + path).c_str())));
    if (!view) {
        message = "no view at " + path;
        return false;
    }
    return !failed(view->setState(CString(names.c_str()), false), message);
}

bool CUIPreview::renderAt(double seconds, std::string& message)
{
    // The renderer takes a step, not a time: with its clock at 0.5, a call for 2 seconds advances
    // it by 1.5.
    m_renderer->advanceClock(seconds - m_renderer->clock());
    // The second pass runs only if the first succeeded. Two passes also take a CPreviewMeterFeed
    // through both of its feeding stages in one call.
    return !failed(m_renderer->render(), message) && !failed(m_renderer->render(), message);
}

bool CUIPreview::writePng(const std::string& path, std::string& message)
{
    CLinearBitmap picture;
    if (!m_renderer->windowImage(picture) || !test::PngWriter::write(picture, path)) {
        message = "the picture could not be written to " + path;
        return false;
    }
    return true;
}

} // namespace zul
