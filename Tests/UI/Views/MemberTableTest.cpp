/*
 * Checks the tables through which a view class finds the handler for an attribute or message name.
 * The registry gives the class information for a tag, and a lookup there returns the entry for a
 * name, inherited or registered by the class itself. The first test looks names up without running
 * them, while the others run events or set attributes on built views and check overrides,
 * untouched state and the lines of an error.
 */
#include "Core/CAttrMap.h"
#include "ViewsTestSupport.h"

namespace zul::views_test {

namespace {

// These 39 attribute names have to be found in each class under test, whether or not a node ever
// sets them. Their order here has no effect. A name missing from a class table shows up as a null
// entry, reported with the tag and the name.
const char* const kAttrNames[] = {"alignment-h",
                                  "alignment-v",
                                  "compact-width",
                                  "compact-height",
                                  "draw-opacity",
                                  "hint",
                                  "inline-alignment-h",
                                  "inline-alignment-v",
                                  "inner-border",
                                  "is-disabled",
                                  "is-hidden",
                                  "is-inline-vertical",
                                  "is-new-inline-row",
                                  "is-visible",
                                  "max-width",
                                  "max-height",
                                  "min-ratio-x",
                                  "min-ratio-y",
                                  "min-width",
                                  "min-height",
                                  "offset-x",
                                  "offset-y",
                                  "opacity",
                                  "outer-border",
                                  "placement",
                                  "ratio-x",
                                  "ratio-y",
                                  "scroller-width",
                                  "scroller-height",
                                  "spread",
                                  "width",
                                  "height",
                                  "is-click-through",
                                  "brush-set",
                                  "color",
                                  "image-set",
                                  "image-set-range",
                                  "is-gradient-animated",
                                  "palette"};

// The 30 message names are looked up in a table apart from the attributes. Some of them do nothing
// in a plain view, but they still need an entry, since running them there must succeed.
const char* const kMessageNames[] = {"release-child-bridged",
                                     "set-state",
                                     "timer",
                                     "unset-state",
                                     "blur",
                                     "focus",
                                     "key-press",
                                     "key-release",
                                     "mouse-cancel",
                                     "mouse-cancel-r",
                                     "mouse-enter",
                                     "mouse-exit",
                                     "mouse-top-exit",
                                     "mouse-move",
                                     "mouse-press",
                                     "mouse-press-r",
                                     "mouse-release",
                                     "mouse-release-r",
                                     "mouse-wheel",
                                     "mouse-xbutton-press",
                                     "mouse-xbutton-release",
                                     "close-window",
                                     "dynamic-palette-updated",
                                     "gradient-timer",
                                     "pre-close-window",
                                     "popup-closed",
                                     "popup-created",
                                     "popup-result",
                                     "popup-toggle",
                                     "request-view-area-updates"};

} // namespace

TEST_F(ViewsTest, EveryViewClassAnswersTheSixtyNineNames)
{
    // 39 attributes and 30 messages make 69. The fixed sum stops a name from slipping out of
    // either list unnoticed, and has to be raised together with the list when a name is added.
    ASSERT_EQ(sizeof(kAttrNames) / sizeof(*kAttrNames) + sizeof(kMessageNames) / sizeof(*kMessageNames), 69u);
    // The base class is checked along with other classes, because a class with a table of its own
    // must still answer the base names. Only the presence of an entry is tested here, not what the
    // handler does.
    for (const char* tag : {"ui:view", "ui:knob-multichange-item", "test:toggle-view", "test:depth-view"}) {
        const CClassInfo* info = CCreatorRegistry::find(CString(tag))->classInfo;
        for (const char* name : kAttrNames)
            EXPECT_NE(info->findAttrHandler(CString(name)), nullptr) << tag << " " << name;
        for (const char* name : kMessageNames)
            EXPECT_NE(info->findMessageHandler(CString(name)), nullptr) << tag << " " << name;
    }
}

TEST_F(ViewsTest, BaseMessagesOfAPlainViewSucceedAndChangeNothing)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "a", {})})), "");
    CView* a = view("ui.root.a");
    // These are the messages that a plain view accepts without acting on them. A null result means
    // success, so a class that does not care about one of them need not override anything.
    for (const char* name : {"blur", "focus", "key-press", "key-release", "mouse-top-exit", "mouse-wheel",
                             "mouse-xbutton-press", "mouse-xbutton-release", "popup-closed"}) {
        // Each message gets a fresh map, so nothing that one handler might write can reach the
        // next.
        CAttrMap attrs;
        EXPECT_EQ(a->runEvent(CString(name), attrs), nullptr) << name;
    }
    // None of the messages above may switch on area updates. The flag is off after a build and is
    // set by its own request alone, so views that nobody watches stay quiet during layout.
    EXPECT_FALSE(a->wantsViewAreaUpdates);
    EXPECT_EQ(a->runEvent(CString("request-view-area-updates")), nullptr);
    EXPECT_TRUE(a->wantsViewAreaUpdates);
}

// The override is reached through the base's registration; the derived
// registration of "popup-toggle" is that class's alone.
TEST_F(ViewsTest, OverridesAndReRegistrationsStayWithTheirClass)
{
    ASSERT_EQ(build(rootNode({}, {node("test:toggle-view", "t", {}), node("ui:view", "plain", {})})), "");
    auto* t = dynamic_cast<CToggleView*>(view("ui.root.t"));
    ASSERT_NE(t, nullptr);
    CAttrMap attrs;
    attrs.findOrInsert("x")->setInt(5);
    // The class overrides the method but does not register the name again. The base entry has to
    // make a virtual call, or the count of enters would stay at 0.
    EXPECT_EQ(t->runEvent(CString("mouse-enter"), attrs), nullptr);
    EXPECT_EQ(t->enters, 1);
    // This name is registered again by the derived class, so the lookup has to prefer that entry
    // over the inherited one.
    EXPECT_EQ(t->runEvent(CString("popup-toggle"), attrs), nullptr);
    EXPECT_EQ(t->ownToggles, 1);
    // Comparing the handler pointers of both classes shows that the second registration made an
    // entry of its own. Had it overwritten the base entry, both lookups would give the same
    // handler and plain views would run the derived one.
    const CMessageEntry* base =
        CCreatorRegistry::find(CString("ui:view"))->classInfo->findMessageHandler(CString("popup-toggle"));
    const CMessageEntry* derived =
        CCreatorRegistry::find(CString("test:toggle-view"))->classInfo->findMessageHandler(CString("popup-toggle"));
    EXPECT_NE(base->withAttrs, derived->withAttrs);
}

TEST_F(ViewsTest, AFailingHandlerCarriesOneTableLineThenTheCallers)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "a", {})})), "");
    // The value is a placement that does not exist, so the handler fails and its error comes back
    // through the attribute call. Each level it passes adds a line, and linesOf splits the result
    // so that the order can be checked.
    std::vector<std::string> lines =
        linesOf(view("ui.root.a")->setAttrString(CString("placement"), CString("sideways"), true));
    // The message, the handler's own location with the view's name, one
    // bare table line, then the callers' lines with the view's name.
    ASSERT_GE(lines.size(), 4u);
    // At least four lines are assured at this point, so the fixed indexes are valid and the loop
    // below runs at least once.
    EXPECT_EQ(lines[0], "Invalid placement 'sideways'.");
    EXPECT_NE(lines[1].find(" // ui.root.a"), std::string::npos);
    EXPECT_NE(lines[2].find("CViewBasePlacementAttrs.cpp"), std::string::npos);
    // The separator " // " comes before an object's name. The line added by the table names only
    // the source file, because the table belongs to the class and not to one view.
    EXPECT_EQ(lines[2].find(" // "), std::string::npos);
    // From here on every line comes from code that knows the view, so each must carry its full
    // name. A second bare table line would fail here.
    for (size_t i = 3; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(" // ui.root.a"), std::string::npos) << lines[i];
}

} // namespace zul::views_test
