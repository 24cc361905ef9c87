#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Params/Base/ControlArrayTestSupport.h"

namespace zul::uiparams_test {

namespace {

using Shown = std::vector<std::string>;

const std::pair<std::string, std::string> kTag{"object-tag", "routing-button"};
const std::pair<std::string, std::string> kTitles{"object-title-list", "ui.titles"};
const std::pair<std::string, std::string> kValues{"object-value-list", "ui.values"};

CodeNode uiParam(const char* name, const char* bridge)
{
    return codeNode("ui:ui-param", name, {{"bridge", bridge}});
}

bool queuedForLayout(CView* view)
{
    const CViewAreaList* list = view->area->store().relayoutList();
    for (int i = 0; list && i < list->count(); ++i) {
        if ((*list)[i] == view->area)
            return true;
    }
    return false;
}

} // namespace

// Growth: each object is made from the template with its number, its title
// ("?" past the titles) and, with no values, value -1, "?" and the state
// "error"; its labels read the number and follow the value title.
TEST_F(ControlArrayTest, objectsGrowFromTheTemplateWithTheirNumbersAndTitles)
{
    setTitles({"Left", "Right"});
    ASSERT_EQ(makeArray({kTag, kTitles, kValues}), "");
    ASSERT_EQ(array->objectCount(), 2);
    ASSERT_EQ(firstLine(renderer->render()), "");
    ASSERT_FALSE(queuedForLayout(array));
    ASSERT_EQ(firstLine(array->changeObjectCount(2)), "");
    EXPECT_FALSE(queuedForLayout(array));
    ASSERT_EQ(firstLine(array->changeObjectCount(3)), "");
    EXPECT_TRUE(queuedForLayout(array));
    EXPECT_EQ(shownObjects(), (Shown{"Left|-1|?|e", "Right|-1|?|e", "?|-1|?|e"}));
    for (int32_t i = 0; i < 3; ++i) {
        CRoutingButton* b = button(i);
        EXPECT_EQ(text(b->nameBase()), "object" + std::to_string(i));
        EXPECT_EQ(attr(b, "object-index"), std::to_string(i));
        EXPECT_EQ(attr(b, "object-index-incr"), std::to_string(i + 1));
        EXPECT_EQ(attr(b->findChild(CString("title")), "text"), "IN" + std::to_string(i + 1));
        EXPECT_EQ(attr(b, "object-value-list"), "ui.values");
        EXPECT_EQ(attr(b->findChild(CString("value-title")), "text"), "?");
    }
    // A title list that grows sets every title.
    setTitles({"A", "B", "C", "D", "E"});
    EXPECT_EQ(array->objectCount(), 5);
    EXPECT_EQ(attr(button(4), "object-title"), "E");
    EXPECT_EQ(attr(button(0), "object-title"), "A");
}

// Shrinking hides the objects at once and destroys them after the event
// bridge runs; objects made again before then live on under their own ids.
TEST_F(ControlArrayTest, shrinkingHidesAtOnceAndReleasesLater)
{
    ASSERT_EQ(makeArray({kTag, {"object-count", "3"}}), "");
    CRoutingButton* kept = button(0);
    CRoutingButton* second = button(1);
    ASSERT_EQ(firstLine(array->changeObjectCount(1)), "");
    EXPECT_EQ(array->objectCount(), 1);
    EXPECT_EQ(attr(second, "is-hidden"), "1");
    EXPECT_EQ(attr(kept, "is-hidden"), "<none>");
    EXPECT_EQ(array->findChild(CString("object1")), second);
    // Grown again before the release: new objects, then the old ones go.
    ASSERT_EQ(firstLine(array->changeObjectCount(3)), "");
    CRoutingButton* again = button(1);
    ASSERT_NE(again, second);
    pump();
    EXPECT_EQ(array->objectCount(), 3);
    EXPECT_EQ(array->childCount(), 3);
    EXPECT_EQ(button(1), again);
    EXPECT_EQ(attr(again, "object-index"), "1");
    EXPECT_EQ(attr(kept, "object-index"), "0");
    ASSERT_EQ(firstLine(array->changeObjectCount(1)), "");
    pump();
    EXPECT_EQ(array->childCount(), 1);
    EXPECT_EQ(array->childAt(0), kept);
}

// The count comes from the count parameter (bounded, and logged when it
// must be), from "object-count" (-1 leaves it), or is 0 with a log line.
TEST_F(ControlArrayTest, theCountFollowsItsSources)
{
    CParamBridgeAudio* count = elementsBridge("count", {4}, -1e9, 1e9);
    ASSERT_EQ(makeArray({kTag, {"object-count", "2"}}, {uiParam("ui-param-count", "ui.count")}), "");
    EXPECT_EQ(array->objectCount(), 4);
    struct Case {
        double value;
        int32_t objects;
        const char* logged;
    };
    for (const Case& c : std::vector<Case>{{2.5, 3, nullptr},
                                           {-5, 0, "Object count -5 bounded to 0 // ui.root.array"},
                                           {1e6, 256, "Object count 1000000 bounded to 256 // ui.root.array"},
                                           {1, 1, nullptr}}) {
        sendValues(count->listenerId(), 0, 0, {c.value}, true);
        EXPECT_EQ(array->objectCount(), c.objects) << c.value;
        if (c.logged) {
            EXPECT_TRUE(log->contains(c.logged)) << c.value;
        }
    }
    pump();
    EXPECT_EQ(array->childCount(), 2); // the object and the count parameter
    array->destroyTree();
    ASSERT_EQ(makeArray({kTag, {"object-count", "-1"}}), "");
    EXPECT_EQ(array->objectCount(), 0);
    array->destroyTree();
    ASSERT_EQ(makeArray({kTag}), "");
    EXPECT_EQ(array->objectCount(), 0);
    EXPECT_TRUE(log->contains("attr not found: object-count (int)"));
}

// Values map through the list to positions and texts. A new object shows
// the item's text as it is; a refresh drops the "[N/A]" marker, and sets or
// clears "error" by the text ("?" is an error too).
TEST_F(ControlArrayTest, valuesShowTheirItemsAndErrors)
{
    ASSERT_EQ(firstLine(values->setItems({{"---", 0}, {"A", 1}, {"[N/A]B", 2}, {"?", 3}})), "");
    CParamBridgeAudio* bridge = elementsBridge("routing", {1, 2, 7, 3});
    ASSERT_EQ(makeArray({kTag, kValues, {"object-count", "4"}}, {uiParam("ui-param-values", "ui.routing")}), "");
    EXPECT_EQ(shownObjects(), (Shown{"?|1|A", "?|2|[N/A]B", "?|-1|?|e", "?|3|?"}));
    sendValues(bridge->listenerId(), 0, 0, {1, 2, 7, 3}, true);
    EXPECT_EQ(shownObjects(), (Shown{"?|1|A", "?|2|B", "?|-1|?|e", "?|3|?|e"}));
    EXPECT_EQ(attr(button(1)->findChild(CString("value-title")), "text"), "B");
    sendValues(bridge->listenerId(), 0, 0, {0, 2, 1, 3}, true);
    EXPECT_EQ(shownObjects(), (Shown{"?|0|---", "?|2|B", "?|1|A", "?|3|?|e"}));
    // A change of the list refreshes the objects too.
    ASSERT_EQ(firstLine(values->setItems({{"---", 0}, {"X", 1}, {"Y", 2}, {"Z", 3}})), "");
    EXPECT_EQ(shownObjects(), (Shown{"?|0|---", "?|2|Y", "?|1|X", "?|3|Z"}));
}

// The state view an object names shows its error; the array tells once
// that it is ready.
TEST_F(ControlArrayTest, anObjectsStateViewShowsItsErrorAndTheArrayTellsItIsReady)
{
    CObject* templ = nullptr;
    ASSERT_EQ(firstLine(ui->addChild(templ, CString("core:object"), CString("inner-template"), false)), "");
    templ->setDefinition(new CCodeDefinition("test:routing-button",
                                             codeNode("test:routing-button", "", {{"object-state-path", ".lamp"}},
                                                      {codeNode("test:routing-button", "lamp", {{"width", "4"}})})));
    ui->addTemplate(CString("inner"), templ);
    probe->listenObject(CString("ui.root.array"), CString("control-array-ready"), CString("on-param-change"));
    ASSERT_EQ(makeArray({{"object-tag", "inner"}, {"object-count", "1"}}), "");
    EXPECT_EQ(probe->events.size(), 1u);
    auto* lamp = dynamic_cast<CRoutingButton*>(button(0)->findChild(CString("lamp")));
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->hasState("error"));
    EXPECT_FALSE(button(0)->hasState("error"));
}

// Refreshes wait until the array is complete, and, when asked, while the
// values parameter is inactive (which reads 0); attribute mode gives every
// object the array's own value.
TEST_F(ControlArrayTest, refreshesWaitForACompleteArrayAndActiveValues)
{
    ASSERT_EQ(firstLine(values->setItems({{"[N/A]---", 0}, {"A", 1}, {"B", 2}})), "");
    CParamBridgeAudio* idle = makeBridge("idle", "plugin.test.idle");
    ASSERT_EQ(makeArray({kTag, kValues, {"object-count", "2"}, {"is-ignore-inactive-values", "1"}},
                        {uiParam("ui-param-values", "ui.idle")}),
              "");
    const Shown created{"?|0|[N/A]---", "?|0|[N/A]---"};
    EXPECT_EQ(shownObjects(), created);
    array->CObject::setState(CObject::kChildsInitialized);
    ASSERT_EQ(firstLine(values->setItems({{"[N/A]---", 0}, {"A", 1}, {"B", 2}})), "");
    EXPECT_EQ(shownObjects(), created);
    array->CObject::setState(CObject::kComplete);
    ASSERT_EQ(firstLine(array->updateObjects()), "");
    EXPECT_EQ(shownObjects(), created);
    ParamDesc desc;
    desc.min = 0;
    desc.max = 32;
    sendInfo(idle->listenerId(), desc);
    sendValues(idle->listenerId(), 0, 0, {2, 1}, true, desc);
    EXPECT_EQ(shownObjects(), (Shown{"?|2|B", "?|1|A"}));

    array->destroyTree();
    ASSERT_EQ(makeArray({kTag, kValues, {"object-count", "2"}, {"is-attr-mode", "1"}, {"object-value", "1"}}), "");
    EXPECT_EQ(shownObjects(), (Shown{"?|1|A", "?|1|A"}));
}

// A parameter that is not active disables the array, whatever "is-disabled"
// says; once all are active the attribute decides. A parameter of another
// name plays no part.
TEST_F(ControlArrayTest, inactiveParametersDisableTheArray)
{
    CParamBridgeAudio* count = makeBridge("count", "plugin.test.count");
    makeBridge("other", "plugin.test.other");
    ASSERT_EQ(makeArray({kTag, {"is-disabled", "0"}},
                        {uiParam("ui-param-count", "ui.count"), uiParam("ui-param-value", "ui.other")}),
              "");
    EXPECT_TRUE(array->isDisabledFlag);
    ParamDesc desc;
    sendInfo(count->listenerId(), desc);
    sendValues(count->listenerId(), 0, 0, {2}, true, desc);
    EXPECT_FALSE(array->isDisabledFlag);
    EXPECT_EQ(array->objectCount(), 2);
    ASSERT_EQ(firstLine(array->setAttrString(CString("is-disabled"), CString("1"), true)), "");
    EXPECT_TRUE(array->isDisabledFlag);
    EXPECT_TRUE(button(1)->isDisabled());
}

// Description faults: no object tag, a template that does not exist, and
// a template that makes no view (which stays in the tree, out of the array).
TEST_F(ControlArrayTest, descriptionFaultsStopTheArrayCleanly)
{
    EXPECT_EQ(makeArray({}), "Object tag not defined.");
    EXPECT_TRUE(log->contains("attr not found: object-tag (string)"));
    array->destroyTree();
    EXPECT_EQ(makeArray({{"object-tag", "nope"}, {"object-count", "2"}}), "Run-time template 'nope' does not exist.");
    EXPECT_EQ(array->objectCount(), 0);
    array->destroyTree();
    CObject* templ = nullptr;
    ASSERT_EQ(firstLine(ui->addChild(templ, CString("core:object"), CString("plain-template"), false)), "");
    templ->setDefinition(new CCodeDefinition("core:object", codeNode("core:object", "")));
    ui->addTemplate(CString("plain"), templ);
    EXPECT_EQ(makeArray({{"object-tag", "plain"}, {"object-count", "2"}}), "Object is not a view.");
    EXPECT_EQ(array->objectCount(), 0);
    EXPECT_NE(array->findChild(CString("object0")), nullptr);
    EXPECT_EQ(firstLine(array->updateObjects()), "");
}

} // namespace zul::uiparams_test
