/*
 * Sets up the surroundings a curve editor needs and builds editors from node descriptions. The
 * fixture's setup registers the classes and adds the templates and the interface client, which the
 * editor's default attributes then refer to by name. A test adds its bridges first, calls
 * buildEditor() and afterwards finds the live objects through editor() and layerObject(). Writes
 * to the equalizer's bridges gather in m_journal, and committed undo steps in the connector's list
 * of sent messages until takeUndoTexts() empties it. The class registration lives in static state
 * and is shared by the tests of one process.
 */
#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/InterfaceClient/InterfaceClientCreators.h"
#include "Audio/InterfaceClient/InterfaceClientTestSupport.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReader.h"
#include "Core/CTimerClass.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Support/Controls/StandInInput.h"
#include "UI/Controls/CurveEditor/CurveEditorCreators.h"
#include "UI/Params/UIParamsCreators.h"

#include <chrono>
#include <set>
#include <thread>

namespace zul::curve_test {

namespace {

// Tables are told apart by their address: insert() reports true only for an address not seen
// before, so later fixtures skip the registration. A table passed here therefore needs an address
// that stays the same.
void registerOnce(const CCreatorRecord* table)
{
    static std::set<const CCreatorRecord*> registered;
    if (registered.insert(table).second) {
        EXPECT_EQ(CCreatorRegistry::registerTable(table), nullptr);
    }
}

void registerCurveClasses()
{
    // Static, because registerOnce() goes by the address. A table on the stack could turn up at
    // another address in the next setup and be registered again.
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:client-connector", interface_test::CTestClientConnector),
        ZUL_CREATOR("test:curve-bridge", CCurveTestBridge),
        ZUL_CREATOR("test:group-source", CFixedGroupSource),
        ZUL_CREATOR("test:recording-surface", CRecordingSurface),
        // The rulers the editor names are views of this tag; their own
        // class is not needed here.
        {"ui:ruler", &createObjectOf<CView>, &CView::registerMembers},
        ZUL_CREATOR_TABLE_END,
    };
    registerOnce(kCurveEditorCreators);
    registerOnce(kUIParamsCreators);
    registerOnce(kInterfaceClientCreators);
    registerOnce(testCreators);
    static bool timerClass = false;
    if (!timerClass) {
        // Setup runs for each test, but the timer class is initialised once per process. The flag
        // is set before the call, so the result does not matter to later setups.
        timerClass = true;
        delete CTimerClass::instance().init(CString("Test Curve "));
    }
}

// The values must match names made elsewhere in this file: the setup creates "timer", "point-num"
// and "ui.interface-client", and buildEditor() adds the swatch as "ui.root.swatch".
const Attrs kEditorDefaults = {
    {"timer-tag", "timer"},
    {"temp-point-filter-mode", "-1"},
    {"interface-client", "ui.interface-client"},
    {"color-swatch", "ui.root.swatch"},
    {"point-num-tag", "point-num"},
};

// The points' colours: entry 0 is the colour of a band that is off.
CodeNode swatchNode()
{
    // Entry i is named "c" plus i and carries i as its index, so the colour number 2 stands for
    // "CSPointB".
    std::vector<CodeNode> entries;
    const char* names[] = {"CSPointOff", "CSPoint", "CSPointB", "CSPointC"};
    for (int i = 0; i < 4; ++i)
        entries.push_back(node("core:object", ("c" + std::to_string(i)).c_str(),
                               {{"is-color", "true"}, {"index", std::to_string(i)}, {"color", names[i]}}));
    return node("ui:color-swatch", "swatch", {}, std::move(entries));
}

} // namespace

CImage* solidImage(int32_t slot, int32_t width, int32_t height)
{
    // Four bytes for each pixel, all 255: an image of 2 x 3 takes 24 bytes. The source only points
    // to this buffer, so encode() has to run while the buffer is in scope.
    const std::vector<uint8_t> opaque(size_t(4 * width * height), 255);
    CImageLayer::Source source;
    source.pixels = opaque.data();
    source.width = width;
    source.rows = height;
    auto* image = new CImage;
    auto* layer = new CImageLayer;
    EXPECT_TRUE(layer->encode(1.0, slot, source, 1, false));
    // The layer goes to the image, and the image to the caller. A failed encode is recorded by the
    // expectation but does not stop the function, so the result is not null.
    image->layers.add(layer);
    return image;
}

int32_t CFixedGroupSource::currentGroupIndex() const
{
    // The selector interface declares this method const, while the attribute is read through a
    // non-const object; the cast bridges the two.
    return const_cast<CFixedGroupSource*>(this)->getAttrInt(CString("group"), 0);
}

CError* CRecordingSurface::onPopupToggle(CAttrMap& attrs)
{
    // The attributes are kept as texts, so they can be checked after the map is gone. The base
    // class is not called, which is what keeps a pop-up from opening.
    toggles.push_back(views_test::textsOf(attrs));
    return nullptr;
}

// The slot name serves both as the object's name and as its "name" attribute. The bridge is passed
// without its prefix: param("ui-param-x", "freq") refers to "ui.freq", element 0.
CodeNode param(const char* slotName, const std::string& bridge, int element)
{
    return node("ui:ui-param", slotName,
                {{"name", slotName}, {"bridge", "ui." + bridge}, {"element", std::to_string(element)}});
}

CodeNode layer(const char* name, Attrs attrs, std::vector<CodeNode> children)
{
    attrs.insert(attrs.begin(), {"name", name});
    return node("ui:control-surface-layer", name, std::move(attrs), std::move(children));
}

// Points made here share the object name "point", so tests reach them by index in the layer's
// record and not by name.
CodeNode csPoint(Attrs attrs)
{
    return node("ui:cs-point", "point", std::move(attrs));
}

void CurveEditorTest::SetUp()
{
    // The base class comes first because the steps below already use m_ui. The classes follow,
    // since the objects added afterwards are created by their tags.
    views_test::ViewsTest::SetUp();
    registerCurveClasses();
    addCodeTemplate(*m_ui, "timer", "core:timer", node("core:timer", "timer", {}));
    // The number label of a point, shown when an editor numbers its points.
    addCodeTemplate(*m_ui, "point-num", "ui:view", node("ui:view", "point-num", {{"title", ""}}));
    // The cast gives null for a missing object as well as for one of another type, so the
    // assertion covers both.
    m_connector = dynamic_cast<interface_test::CTestClientConnector*>(
        views_test::addObject(*m_ui, "test:client-connector", "connector"));
    ASSERT_NE(m_connector, nullptr);
    m_connector->setClientId(0);
    CObject* client = nullptr;
    ASSERT_EQ(m_ui->addChild(client, CString("audio:interface-client"), CString("interface-client"), false), nullptr);
    m_client = dynamic_cast<CAudioInterfaceClient*>(client);
    ASSERT_NE(m_client, nullptr);
    // The client must know its connector before init() runs.
    delete m_client->setAttrString(CString("client-connector"), m_connector->fullName(), true);
    ASSERT_EQ(m_client->init(), nullptr);
    // What the client sent while starting up is dropped, and so are the pointer calls made so far.
    // A test then finds only the messages and warps it caused itself.
    m_connector->sent.clear();
    takeWarps();
}

void CurveEditorTest::TearDown()
{
    views_test::ViewsTest::TearDown();
    // Pumping comes after the base teardown, so messages posted while the windows go away are
    // handled before the next test starts.
    CWindowSystem::pumpMessages();
}

CCurveTestBridge* CurveEditorTest::addBridge(const char* name, std::vector<Range> ranges)
{
    auto* bridge = dynamic_cast<CCurveTestBridge*>(views_test::addObject(*m_ui, "test:curve-bridge", name));
    if (bridge) {
        bridge->setComponents(std::move(ranges));
        // The visual name starts out as the bridge's plain name; addEqBridges() replaces it for
        // some bridges with a readable text.
        bridge->info.visualName = CString(name);
    }
    return bridge;
}

EqBridges CurveEditorTest::addEqBridges(int bands)
{
    EqBridges eq;
    eq.freq = addBridge("freq", {Range{20.0, 20000.0, true}});
    eq.gain = addBridge("gain", {Range{-24.0, 24.0}});
    eq.bw = addBridge("bw", {Range{0.1, 4.0}});
    eq.mode = addBridge("mode", {Range{0.0, 16.0}});
    eq.prevmode = addBridge("prevmode", {Range{0.0, 16.0}});
    eq.count = addBridge("count", {Range{0.0, 32.0}});
    eq.sel = addBridge("sel", {Range{0.0, 32.0}});
    eq.dyn = addBridge("dyn", {Range{0.0, 250.0}});
    std::vector<double> freq, gain, dyn;
    // The lists cover 32 bands whatever bands says, so a test can raise the count and find values
    // waiting. Element i of the frequencies is 100 * (i + 1): 100 for the first band, 3200 for the
    // last.
    for (int i = 0; i < 32; ++i) {
        freq.push_back(100.0 * (i + 1));
        gain.push_back(i);
        dyn.push_back(10.0 * (i + 1));
    }
    eq.freq->setValues(0, freq);
    eq.gain->setValues(0, gain);
    eq.bw->setValues(0, std::vector<double>(32, 1.0));
    // The default differs from the current value of 1, so a reset to the default shows up as a
    // change.
    eq.bw->setDefaults({2.5});
    eq.mode->setValues(0, std::vector<double>(32, 1.0));
    eq.prevmode->setValues(0, std::vector<double>(32, 0.0));
    eq.dyn->setValues(0, dyn);
    eq.count->setValues(0, {double(bands)});
    eq.sel->setValues(0, {0.0});
    // The journal is connected only after the starting values are in, so m_journal does not begin
    // with them. The bridges share the one list, which keeps their writes in the order they
    // happened.
    for (CCurveTestBridge* bridge : {eq.freq, eq.gain, eq.bw, eq.mode, eq.prevmode, eq.count, eq.sel, eq.dyn})
        bridge->journal = &m_journal;
    // The product's names, which a step that changes one parameter takes.
    eq.freq->info.visualName = CString("Filter frequency");
    eq.gain->info.visualName = CString("Filter gain");
    eq.bw->info.visualName = CString("Filter bandwidth");
    eq.mode->info.visualName = CString("Filter type");
    eq.dyn->info.visualName = CString("Filter dynamics");
    return eq;
}

// The parameters refer to the bridges by the names addEqBridges() gives them, so that call has to
// come before the editor is built.
CodeNode CurveEditorTest::eqLayer(Attrs attrs)
{
    attrs.insert(attrs.begin(), {"is-editable", "1"});
    return layer("eq", std::move(attrs),
                 {param("ui-param-count", "count"), param("ui-param-x", "freq"), param("ui-param-y", "gain"),
                  param("ui-param-bw", "bw"), param("ui-param-filter-mode", "mode"),
                  param("ui-param-prev-filter-mode", "prevmode"), param("ui-param-sel", "sel"),
                  param("ui-param-band", "dyn")});
}

// buildEditor() puts the full defaults in front of whatever it is given. An editor that lacks one
// of them needs a node built from this list instead; a name that is not among the defaults returns
// them all.
Attrs CurveEditorTest::defaultsWithout(const char* attr)
{
    Attrs attrs;
    for (const auto& entry : kEditorDefaults)
        if (entry.first != attr)
            attrs.push_back(entry);
    return attrs;
}

std::string CurveEditorTest::buildEditor(Attrs attrs, std::vector<CodeNode> children, std::vector<CodeNode> siblings)
{
    Attrs all = kEditorDefaults;
    all.insert(all.end(), attrs.begin(), attrs.end());
    // The swatch goes in front and the editor behind the given siblings, so the views its
    // attributes name stand before it in the tree. A ruler passed as sibling gives the order
    // swatch, ruler, curve.
    siblings.insert(siblings.begin(), swatchNode());
    siblings.push_back(node(m_editorTag, "curve", std::move(all), std::move(children)));
    return build(views_test::rootNode({{"width", "400"}, {"height", "200"}}, std::move(siblings)));
}

CControlSurface* CurveEditorTest::editor() const
{
    // Gives null when no editor stands in the tree or the object is of another class, which a test
    // for a failed build may meet.
    return dynamic_cast<CControlSurface*>(m_root->findObject(CString("ui.root.curve")));
}

CControlSurfaceLayer* CurveEditorTest::layerObject(const char* name) const
{
    return dynamic_cast<CControlSurfaceLayer*>(m_root->findObject(CString("ui.root.curve.").append(name)));
}

std::vector<std::string> CurveEditorTest::takeUndoTexts()
{
    std::vector<std::string> texts;
    for (const interface_test::Bytes& message : m_connector->sent) {
        if (interface_test::typeOf(message) != kMsgCommitTransaction)
            continue;
        CMemoryReader reader(message.data(), static_cast<int32_t>(message.size()));
        int32_t type = 0;
        int32_t id = 0;
        CString undoText;
        // The fields have to be read in the order they were written. The type and the id are not
        // used, but skipping them would leave the reader short of the text.
        delete reader.readInt(type);
        delete reader.readInt(id);
        delete reader.readString(undoText);
        texts.push_back(textOf(undoText));
    }
    // This drops the messages of other types too, so anything else a test wants from the list must
    // be taken before this call.
    m_connector->sent.clear();
    return texts;
}

void CurveEditorTest::setPointer(double screenX, double screenY)
{
    CHIDInfo& pointer = m_sharedData->pointer();
    // The previous position and the drag position are set along with the current one, so the jump
    // does not look like a movement. Only the record changes; no pointer event is sent.
    pointer.x = pointer.previousX = pointer.dragX = screenX;
    pointer.y = pointer.previousY = pointer.dragY = screenY;
}

void CurveEditorTest::setCtrl(bool down)
{
    m_sharedData->pointer().isCtrl = down;
}

std::vector<std::string> CurveEditorTest::takeWarps()
{
    return controls_test::takePointerCalls();
}

bool CurveEditorTest::runTimersUntil(const std::function<bool()>& done, uint32_t limit)
{
#ifndef _WIN32
    // The condition is tested before each step: if it already holds, no time passes, and with a
    // limit of 5 the clock moves by at most 5 ms.
    for (uint32_t waited = 0; !done() && waited < limit; ++waited)
        advance(1);
#else
    (void)limit;
    // Here the timers run on real time and need their messages pumped. The short sleep leaves the
    // processor to others between two looks.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        CWindowSystem::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#endif
    // Asks once more after the loop, so a condition met by the very last step still counts. done()
    // is called repeatedly and must not be used up by a call.
    return done();
}

void CurveEditorTest::advance(uint32_t milliseconds)
{
    controls_test::advanceVirtualClock(milliseconds);
}

} // namespace zul::curve_test
