#include "UI/Params/Base/ControlArrayTestSupport.h"

#include "Core/CCreatorRegistry.h"
#include "Graphics/CColor.h"
#include "Platform/CWindowSystem.h"
#include "Support/UI/CSwatchView.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul::uiparams_test {

namespace {

// A build error is recorded without ending the test, and the result may be null. Callers cast it
// with dynamic_cast, which passes null through.
CObject* addBuilt(CObject* parent, const CodeNode& node)
{
    CObject* built = nullptr;
    EXPECT_EQ(firstLine(buildCodeNode(*parent, node, &built)), "") << node.name;
    return built;
}

} // namespace

CodeNode codeNode(const char* tag, const char* name, std::vector<std::pair<std::string, std::string>> attrs,
                  std::vector<CodeNode> children)
{
    return CodeNode{tag, name, std::move(attrs), std::move(children)};
}

// The button's own colours, also when disabled: the flat colours stand for
// the palette's that a described button would take.
void CRoutingButton::fill(int clipIndex, const CColor& color)
{
    CRectI part;
    if (clipPartOfTile(clipIndex, part))
        paintTarget->fillRect(part, color, 255, drawOpacity);
}

void CRoutingButton::draw()
{
    const bool disabled = isDisabled();
    const bool error = hasState("error");
    // Disabled wins over error. The whole button is filled first, so the band painted afterwards
    // lies on top.
    fill(0, disabled ? solidColor(120, 120, 120) : error ? solidColor(200, 50, 40) : solidColor(40, 150, 70));
    // The value as a band: one tenth of the width per step, at most all of it.
    if (bandClip < 0)
        bandClip = addClip();
    const CRectD& total = area->total();
    // A missing value counts as 0. With a total width of 48, value 3 gives a band 14.4 wide; -1, a
    // value without a list item, gives an empty one.
    const int32_t value = std::min(std::max(getAttrInt(CString("object-value"), 0), 0), 10);
    // The clip is added once but sized at every draw, because the value may have changed since.
    setClipRect(bandClip, CRectD{0, 0, total.width * 0.1 * value, total.height});
    fill(bandClip, disabled ? solidColor(170, 170, 170)
                   : error  ? solidColor(250, 140, 130)
                            : solidColor(120, 220, 140));
}

void CCommandRecorder::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CCommandRecorder, "record", onRecord);
}

CError* CCommandRecorder::onRecord(CAttrMap& attrs)
{
    std::string record;
    for (const char* name : {"object-value", "object-value-string"}) {
        CAttrValue* value = attrs.findValue(CString(name));
        const CString* shown = value ? value->readString() : nullptr;
        record += std::string(record.empty() ? "" : " ") + name + "=" + (shown ? text(*shown) : "<none>");
    }
    records.push_back(record);
    return nullptr;
}

CError* CTestValueList::getListItems(int32_t listId, CStringList& out)
{
    ++fetches;
    for (size_t i = 0; i < items.size(); ++i) {
        // The index recorded with the value must match the text's place in the output, since that
        // pairing maps a value to its title.
        recordItem(listId, int32_t(i), items[i].second);
        out.add(CString(items[i].first.c_str()));
    }
    return nullptr;
}

CError* CTestValueList::setItems(std::vector<std::pair<std::string, int32_t>> newItems)
{
    // Replaced before the notification, so that a fetch it triggers already reads the new items.
    items = std::move(newItems);
    return notifyListUpdated();
}

void ControlArrayTest::SetUpTestSuite()
{
    UIParamsTest::SetUpTestSuite();
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
        {"test:routing-button", &createObjectOf<CRoutingButton>, &CView::registerMembers},
        ZUL_CREATOR("test:command-recorder", CCommandRecorder),
        ZUL_CREATOR("test:value-list", CTestValueList),
        ZUL_CREATOR_TABLE_END,
    };
    // Each suite starts the application anew, with its own registry.
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
}

void ControlArrayTest::SetUp()
{
    UIParamsTest::SetUp();
    buildWindow(ui);
}

// Points the fixture's members at the tree built here, so a later call redirects the helpers to
// the new one. A failed ASSERT leaves only this function.
void ControlArrayTest::buildWindow(CObject* editorUi)
{
    windowUi = editorUi;
    sharedData =
        dynamic_cast<CWindowSharedData*>(addBuilt(editorUi, codeNode("ui:window-shared-data", "window-shared-data")));
    renderer = dynamic_cast<CHeadlessRenderer*>(addBuilt(editorUi, codeNode("test:headless-renderer", "window")));
    ASSERT_NE(sharedData, nullptr);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(addBuilt(editorUi, codeNode("ui:dynamic-palette", "palette")), nullptr);
    sharedData->registerRenderer(renderer->fullName());
    // An array can take its object count from this list, two titles giving two objects, so extra
    // entries would upset the counts.
    titles = dynamic_cast<CValueList*>(
        addBuilt(editorUi, codeNode("ui:value-list-manual", "titles",
                                    {{"add-empty-value", "0"}, {"is-add-manual-items", "0"}, {"separator-char", ""}})));
    values = dynamic_cast<CTestValueList*>(addBuilt(editorUi, codeNode("test:value-list", "values")));
    // Eight buttons 48 wide take 384 of the 400, leaving 2 each for borders. The picture test
    // reads exactly 400 by 40 pixels.
    rootView = dynamic_cast<CView*>(addBuilt(
        editorUi, codeNode("ui:view", "root",
                           {{"is-root-view", "1"}, {"window", "ui.window"}, {"width", "400"}, {"height", "40"}})));
    ASSERT_NE(rootView, nullptr);
    renderer->setRootView(rootView);
    // The labels have no size and so stay out of the picture; tests read their text attributes
    // instead. Object 0 gets "IN1".
    const CodeNode button = codeNode(
        "test:routing-button", "", {{"placement", "inline"}, {"width", "48"}, {"height", "32"}, {"outer-border", "1"}},
        {codeNode("ui:view", "title", {{"text", "IN{object-index-incr}"}, {"width", "0"}, {"height", "0"}}),
         codeNode("ui:view", "value-title", {{"text", "{*/^ object-value-title}"}, {"width", "0"}, {"height", "0"}})});
    CObject* templ = nullptr;
    ASSERT_EQ(firstLine(editorUi->addChild(templ, CString("core:object"), CString("routing-button-template"), false)),
              "");
    templ->setDefinition(new CCodeDefinition("test:routing-button", button));
    // Arrays name the template by this key in "object-tag", not by the object's own name.
    editorUi->addTemplate(CString("routing-button"), templ);
}

// The array is stored even when an error is returned, as tests inspect it after a failed build.
// Before building another, they destroy the previous tree.
std::string ControlArrayTest::makeArray(std::vector<std::pair<std::string, std::string>> attrs,
                                        std::vector<CodeNode> children)
{
    attrs.insert(attrs.begin(), {"placement", "full"});
    attrs.insert(attrs.begin(), {"width", "full"});
    attrs.insert(attrs.begin(), {"height", "full"});
    CObject* built = nullptr;
    CError* error = buildCodeNode(*rootView, codeNode("ui:control-array", "array", std::move(attrs), children), &built);
    array = dynamic_cast<CControlArray*>(built);
    return firstLine(error);
}

// Sends the description before the values, so the parameter is already active when an array is
// built on it. A test of out-of-range counts passes a wide range here, letting -5 or 1000000 reach
// the array's own bounds.
CParamBridgeAudio* ControlArrayTest::elementsBridge(const char* name, const std::vector<double>& elementValues,
                                                    double min, double max, std::vector<double> defaults)
{
    CParamBridgeAudio* bridge = makeBridge(name, (std::string("plugin.test.") + name).c_str());
    if (!bridge)
        return nullptr;
    ParamDesc desc;
    desc.min = min;
    desc.max = max;
    desc.defaults = std::move(defaults);
    sendInfo(bridge->listenerId(), desc);
    sendValues(bridge->listenerId(), 0, 0, elementValues, true, desc);
    return bridge;
}

// An existing array follows at once: five titles grow one of three objects to five.
void ControlArrayTest::setTitles(const std::vector<std::string>& newTitles)
{
    CStringList items;
    for (const std::string& title : newTitles)
        items.add(CString(title.c_str()));
    ASSERT_EQ(firstLine(titles->setItems(items)), "");
}

CRoutingButton* ControlArrayTest::button(int32_t index) const
{
    return dynamic_cast<CRoutingButton*>(array->object(index));
}

std::string ControlArrayTest::attr(CObject* object, const char* name) const
{
    CAttrValue* value = object ? object->attrs().findValue(CString(name)) : nullptr;
    const CString* shown = value ? value->readString() : nullptr;
    return shown ? text(*shown) : "<none>";
}

// Stops at the current object count, so objects hidden by shrinking are left out even while they
// are still children. An object titled Left without a value reads "Left|-1|?|e".
std::vector<std::string> ControlArrayTest::shownObjects() const
{
    std::vector<std::string> shown;
    for (int32_t i = 0; i < array->objectCount(); ++i) {
        CRoutingButton* b = button(i);
        shown.push_back(attr(b, "object-title") + "|" + attr(b, "object-value") + "|" + attr(b, "object-value-title") +
                        (b->hasState("error") ? "|e" : ""));
    }
    return shown;
}

// Objects dropped by shrinking remain children of the array until this runs, so check childCount()
// only afterwards.
void ControlArrayTest::pump()
{
    CWindowSystem::pumpMessages();
}

} // namespace zul::uiparams_test
