/*
 * Checks the pan button and the four selectors as bare objects, with no user interface built
 * around them. The name tests run a class's static declareMembers on an empty CClassInfo and
 * compare the keys of its attribute and message tables as sets. Others call handlers directly on
 * stack objects, or through an entry of the message table, and look at the returned error and at
 * activeButton. The last test is about deletion through base class pointers.
 */
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/Object/ObjectTestSupport.h"
#include "UI/Controls/Buttons/CButton.h"
#include "UI/Controls/Scrollers/CScrollerPan.h"
#include "UI/Controls/Selectors/CSelectorGroup.h"
#include "UI/Controls/Selectors/CSelectorPalette.h"
#include "UI/Controls/Selectors/CSelectorScale.h"
#include "UI/Controls/Selectors/CSelectorSharedAttr.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace zul {

namespace {

using Names = std::set<std::string>;

// Collects just the keys, in a set, so two tables compare equal whatever their order of
// registration; which function stands behind a name is not compared.
Names attributeNames(const CClassInfo& info)
{
    Names names;
    for (auto entry = info.attrHandlers().begin(); entry; entry.next())
        names.insert(textOf(entry.key()));
    return names;
}

Names messageNames(const CClassInfo& info)
{
    Names names;
    for (auto entry = info.messageHandlers().begin(); entry; entry.next())
        names.insert(textOf(entry.key()));
    return names;
}

// Fills a fresh table for T alone, so a name found in it was put there by T's declareMembers,
// including what that call registers for base classes.
template <class T> std::shared_ptr<CClassInfo> infoOf()
{
    auto info = std::make_shared<CClassInfo>();
    T::declareMembers(info.get());
    return info;
}

// Takes names by value, so kSelectorMessages and the view's sets stay as they are; a name in both
// sets is kept once.
Names with(Names names, const Names& more)
{
    names.insert(more.begin(), more.end());
    return names;
}

const Names kSelectorMessages{"button-released",  "button-enter",      "button-exit",    "button-cancelled-r",
                              "button-pressed-r", "button-released-r", "rebuild-buttons"};

// A selector whose selection fails, to see where its error was handled.
class CFailingSelector : public CSelectorGroup {
public:
    CError* selectButton(int32_t, bool) override { return ZUL_ERROR(CString("failing"), CString("no selection")); }
};

// A null error gives false, since the loop tests error before asking for its lines. A part of a
// path is enough for a match.
bool mentions(CError* error, const char* file)
{
    bool found = false;
    for (int i = 0; error && i < error->lineCount(); ++i)
        found = found || textOf(error->line(i)).find(file) != std::string::npos;
    return found;
}

} // namespace

// The pan button registers nothing of its own: it answers a button's names.
TEST(SelectorsConstruction, ThePanButtonAnswersExactlyTheNamesOfAButton)
{
    const auto pan = infoOf<CScrollerPan>();
    const auto button = infoOf<CButton>();
    EXPECT_EQ(attributeNames(*pan), attributeNames(*button));
    EXPECT_EQ(messageNames(*pan), messageNames(*button));
    // Two empty tables would also be equal, so one known name of each kind shows that they were
    // filled.
    EXPECT_TRUE(attributeNames(*pan).count("is-active"));
    EXPECT_TRUE(messageNames(*pan).count("item-list-updated"));
    EXPECT_FALSE(attributeNames(*pan).count("scroller-h"));
}

// Each selector answers the view's names, the common rows and its own row.
TEST(SelectorsConstruction, EachSelectorAnswersTheCommonRowsAndItsOwn)
{
    const auto view = infoOf<CView>();
    const Names viewAttributes = attributeNames(*view);
    const Names viewMessages = messageNames(*view);
    struct Case {
        std::shared_ptr<CClassInfo> info;
        Names attributes, messages;
    };
    const Case cases[] = {
        {infoOf<CSelectorGroup>(), {"active-button"}, with(kSelectorMessages, {"group-change"})},
        {infoOf<CSelectorPalette>(), {"active-button", "palette-name"}, kSelectorMessages},
        {infoOf<CSelectorScale>(), {"active-button", "scale"}, kSelectorMessages},
        {infoOf<CSelectorSharedAttr>(), {"active-button", "value"}, kSelectorMessages},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attributeNames(*c.info), with(viewAttributes, c.attributes));
        EXPECT_EQ(messageNames(*c.info), with(viewMessages, c.messages));
        // The union above would hide a name that both sides register, so an overlap has to be
        // looked for separately.
        for (const std::string& name : c.messages)
            EXPECT_FALSE(viewMessages.count(name)) << name << " is also a view's name";
    }
    const auto scale = infoOf<CSelectorScale>();
    const CMessageEntry* rebuild = scale->findMessageHandler(CString("rebuild-buttons"));
    ASSERT_NE(rebuild, nullptr);
    EXPECT_FALSE(rebuild->takesAttrs);
}

// The first selection is carried out even when it selects nothing.
TEST(SelectorsConstruction, TheFirstActiveButtonOfMinusOneStillSelects)
{
    CSelectorSharedAttr selector;
    // The start value -2 differs from the -1 for no button, so setting -1 counts as a change.
    EXPECT_EQ(selector.activeButton, -2);
    CAttrValue none;
    none.setInt(-1);
    EXPECT_EQ(selector.attrActiveButton(none), nullptr);
    EXPECT_EQ(selector.activeButton, -1);
}

// The hover and right-button messages are accepted and change nothing.
TEST(SelectorsConstruction, TheRightButtonAndHoverMessagesDoNothingOutsideTheGroupSelector)
{
    CSelectorPalette selector;
    CAttrMap attrs;
    attrs.findOrInsert("index")->setInt(3);
    EXPECT_EQ(selector.onButtonEnter(attrs), nullptr);
    EXPECT_EQ(selector.onButtonExit(attrs), nullptr);
    EXPECT_EQ(selector.onButtonCancelledR(attrs), nullptr);
    EXPECT_EQ(selector.onButtonPressedR(attrs), nullptr);
    EXPECT_EQ(selector.onButtonReleasedR(attrs), nullptr);
    EXPECT_EQ(selector.activeButton, -2);
}

// A handler's error carries the location of the class that declares the
// handler, whatever the selector.
TEST(SelectorsConstruction, AButtonReleaseErrorCarriesTheCommonSelectorsLocation)
{
    const auto group = infoOf<CSelectorGroup>();
    const CMessageEntry* released = group->findMessageHandler(CString("button-released"));
    ASSERT_NE(released, nullptr);
    ASSERT_TRUE(released->takesAttrs);
    CFailingSelector selector;
    CAttrMap attrs;
    attrs.findOrInsert("index")->setInt(1);
    // The entry returns a raw pointer, which unique_ptr takes over and frees. CFailingSelector
    // fails for whatever index it gets, so the error comes from selectButton by way of the release
    // handler.
    std::unique_ptr<CError> error(released->withAttrs(&selector, attrs));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(mentions(error.get(), "Controls/Selectors/CSelector.cpp"));
    EXPECT_FALSE(mentions(error.get(), "CSelectorGroup"));
}

// Deleting through either mix-in runs the whole object's destructor and
// frees its one block (the sanitizer checks the pairing).
TEST(SelectorsConstruction, APanButtonDeletedThroughEitherMixInIsFreedWhole)
{
    // A base pointer may point inside the object and not at its start, so both mix-ins need a
    // virtual destructor for delete to reach the full object and the right address.
    CUIParamUpdateHandler* params = new CScrollerPan();
    delete params;
    CViewAreaUpdateHandler* area = new CScrollerPan();
    delete area;
    CViewAreaUpdateHandler* selector = new CSelectorGroup();
    delete selector;
}

} // namespace zul
