/*
 * Supplies the view tests with their fixture and with small views and objects that record what
 * happens to them. SetUp registers the creators, then makes a shared root and an editor root
 * holding the window data, renderer and palette under "ui". build() creates a described tree there
 * and hands its root view to the renderer, and TearDown destroys both roots. Errors come back as
 * pointers that linesOf() turns into text and frees, so a test compares plain strings.
 */
#include "ViewsTestSupport.h"

#include "Core/CAttrMap.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "Support/UI/CSwatchView.h"
#include "UI/Resources/ResourcesCreators.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/ViewsCreators.h"

namespace zul::views_test {

void CToggleView::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CToggleView, "popup-toggle", onOwnPopupToggle);
}

// The CView version is not called here or in onMouseWheel, so the count is the only effect.
CError* CToggleView::onMouseEnter()
{
    ++enters;
    return nullptr;
}

CError* CToggleView::onMouseWheel(CAttrMap&)
{
    ++wheels;
    return nullptr;
}

CError* CToggleView::onOwnPopupToggle(CAttrMap& attrs)
{
    const CString* message = attrs.findOrInsert("title-message")->readString();
    // An event without a readable title-message leaves an empty text, so nothing from an earlier
    // toggle remains.
    lastMessage = message ? textOf(*message) : "";
    ++ownToggles;
    return nullptr;
}

void CDepthView::draw()
{
    int depth = 0;
    // Counts the links up to the root, which has depth 0. The five shades repeat, so depth 6 uses
    // shade 1 again.
    for (CViewBasePlacement* p = parentPlacement; p; p = p->parentPlacement)
        ++depth;
    static const uint8_t kShades[][3] = {{40, 40, 48}, {200, 60, 60}, {60, 170, 70}, {60, 90, 210}, {230, 200, 60}};
    const uint8_t* rgb = kShades[depth % 5];
    // Clip 0 is filled here, while CFillView fills its main clip.
    fillClip(0, solidColor(rgb[0], rgb[1], rgb[2]), 255);
}

std::map<std::string, std::string> textsOf(const CAttrMap& attrs)
{
    std::map<std::string, std::string> texts;
    for (auto it = attrs.begin(); it != attrs.end(); ++it) {
        CAttrValue value(it.value());
        const CString* text = value.readString();
        // The text is copied into the map because value ends with this turn of the loop. A value
        // that gives no string is kept as "", so its name still shows.
        texts[textOf(it.key())] = text ? textOf(*text) : "";
    }
    return texts;
}

void CEventRecorder::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CEventRecorder, "record", onRecord);
    ZUL_MESSAGE_HANDLER(info, CEventRecorder, "fail", onFail);
    ZUL_MESSAGE_HANDLER(info, CEventRecorder, "destroy", onDestroy);
}

CError* CEventRecorder::onRecord(CAttrMap& attrs)
{
    // Stored as plain text, so a test can read the event after attrs is gone.
    events.push_back(textsOf(attrs));
    return nullptr;
}

CError* CEventRecorder::onFail()
{
    return ZUL_ERROR(fullName(), "@zulstr_test_fail Failed on purpose.");
}

CError* CEventRecorder::onDestroy()
{
    // A name that finds nothing is passed over without an error. Nothing of this object is used
    // after destroyTree(), so the victim's tree may include this recorder.
    if (CObject* victim = findObject(getAttrStringCopy(CString("victim"))))
        victim->destroyTree();
    return nullptr;
}

CError* CQueueBridge::postEvent(const CAttrMap& attrs)
{
    posted.push_back(textsOf(attrs));
    return nullptr;
}

bool CFillView::prepareDraw()
{
    ++prepares;
    // A test sets prepareResult to false to have the view refuse its preparation.
    return prepareResult;
}

void CFillView::draw()
{
    ++draws;
    // One entry per draw, in order, so entry i belongs to draw i + 1.
    ranges.push_back(textOf(stateImageRange));
    const bool blue = stateImageRange == "blue";
    fillClip(mainClipIndex, blue ? solidColor(0, 0, 255) : solidColor(255, 0, 0), 255);
}

void CEventProbe::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CEventProbe, "view-area-update", onViewAreaUpdate);
    ZUL_MESSAGE_HANDLER(info, CEventProbe, "update-scroller", onUpdateScroller);
}

CError* CEventProbe::onViewAreaUpdate()
{
    ++viewAreaUpdates;
    return nullptr;
}

CError* CEventProbe::onUpdateScroller()
{
    ++scrollerUpdates;
    return nullptr;
}

CodeNode rootNode(std::vector<std::pair<std::string, std::string>> attrs, std::vector<CodeNode> children,
                  const char* tag)
{
    attrs.insert(attrs.begin(), {"window", "ui.window"});
    // Inserted last at the front, so the order is is-root-view, window, then the caller's
    // attributes.
    attrs.insert(attrs.begin(), {"is-root-view", "1"});
    return CodeNode{tag, "root", std::move(attrs), std::move(children)};
}

namespace {

void registerViewClasses()
{
    // The registry is shared by all tests of the process, so the tables go in once although SetUp
    // runs for each test.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Static, so the records stay valid after this function returns. CDepthView and CFillView
    // declare no members of their own, which is why their rows name CView::registerMembers.
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
        ZUL_CREATOR("test:toggle-view", CToggleView),
        {"test:depth-view", &createObjectOf<CDepthView>, &CView::registerMembers},
        ZUL_CREATOR("test:event-probe", CEventProbe),
        ZUL_CREATOR("test:event-recorder", CEventRecorder),
        {"test:swatch-view", &createObjectOf<CSwatchView>, &CView::registerMembers},
        {"test:fill-view", &createObjectOf<CFillView>, &CView::registerMembers},
        ZUL_CREATOR("test:probe", CProbe),
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(kCoreCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kViewsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kResourcesCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
}

} // namespace

void ViewsTest::SetUp()
{
    // Has to come first, since the objects below are created by tag.
    registerViewClasses();
    // Each test starts its own clock at 0.
    CRenderClock::set(0);
    m_shared = new CObject;
    m_shared->makeRoot();
    m_shared->setNotifyServer(nullptr);
    CObject::setSharedRoot(m_shared);
    m_root = new CObject;
    m_root->makeRoot();
    // The editor root gets a notify server of its own, while the shared root is set to have none.
    m_root->setNotifyServer(new CNotifyServer);
    m_ui = addObject(*m_root, "ui:ui-event-bridge", "ui");
    m_sharedData = dynamic_cast<CWindowSharedData*>(addObject(*m_ui, "ui:window-shared-data", "window-shared-data"));
    m_renderer = dynamic_cast<CHeadlessRenderer*>(addObject(*m_ui, "test:headless-renderer", "window"));
    m_palette = dynamic_cast<CDynamicPalette*>(addObject(*m_ui, "ui:dynamic-palette", "palette"));
    ASSERT_NE(m_palette, nullptr);
    ASSERT_NE(m_sharedData, nullptr);
    ASSERT_NE(m_renderer, nullptr);
    // Registered under its full name, "ui.window", the same path that rootNode() writes into the
    // window attribute.
    m_sharedData->registerRenderer(m_renderer->fullName());
    CLog::setObserver(&ViewsTest::captureLine, this);
}

void ViewsTest::TearDown()
{
    // The observer holds a pointer to this fixture, so it is removed before the fixture goes away.
    // Lines logged while the trees are destroyed are therefore not captured.
    CLog::setObserver(nullptr, nullptr);
    m_root->destroyTree();
    m_shared->destroyTree();
}

std::string ViewsTest::build(const CodeNode& description)
{
    CObject* built = nullptr;
    CError* error = buildCodeNode(*m_ui, description, &built);
    // Only a view without a parent placement becomes the renderer's root, and a later build
    // replaces it. A null result simply fails the cast.
    if (auto* root = dynamic_cast<CView*>(built); root && !root->parentPlacement)
        m_renderer->setRootView(root);
    std::vector<std::string> lines = linesOf(error);
    // Just the first line of the report is returned; linesOf() has already freed the error.
    return lines.empty() ? "" : lines[0];
}

CView* ViewsTest::view(const char* path) const
{
    return dynamic_cast<CView*>(m_root->findObject(CString(path)));
}

std::vector<std::string> ViewsTest::linesOf(CError* error)
{
    std::vector<std::string> lines;
    // A null error means success and gives an empty list. Any other error is deleted below, so the
    // caller must not use it again.
    for (int i = 0; error && i < error->lineCount(); ++i)
        lines.push_back(textOf(error->line(i)));
    delete error;
    return lines;
}

void ViewsTest::setScale(double scale)
{
    // The scale belongs to the root view's area store, so build() has to have set a root view
    // first.
    ASSERT_NE(m_renderer->rootView(), nullptr);
    m_renderer->rootView()->area->store().setUIScale(scale);
}

std::string ViewsTest::buildUnder(const char* parentPath, const CodeNode& description)
{
    CObject* parent = m_root->findObject(CString(parentPath));
    if (!parent)
        return "no parent";
    // Unlike build(), this leaves the renderer's root view as it was.
    std::vector<std::string> lines = linesOf(buildCodeNode(*parent, description));
    return lines.empty() ? "" : lines[0];
}

bool ViewsTest::logged(const std::string& part) const
{
    for (const std::string& line : m_log) {
        // Matches any part of a line, among all lines captured since SetUp.
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void ViewsTest::captureLine(const CString& line, void* context)
{
    // The context is the fixture pointer that SetUp passed along with this function.
    static_cast<ViewsTest*>(context)->m_log.push_back(textOf(line));
}

} // namespace zul::views_test
