/*
 * Puts selectors into a test window, fills them with titles and clicks their buttons. Set-up
 * registers the classes once per process and adds the templates to the fixture's UI; a test then
 * hands selectorNode results to buildWith, changes titles through setTitles, and sends clicks or
 * index messages. Clicks render first and then find their target in the root's sector map, so they
 * follow the current layout. Results are read back from the buttons' attributes or the recorded
 * writes.
 */
#include "SelectorsTestSupport.h"

#include "Core/CCreatorRegistry.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/Buttons/CButton.h"
#include "UI/Controls/Selectors/SelectorsCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CSectorMap.h"

namespace zul::selectors_test {

class CPickyButton : public CButton {
public:
    CError* init() override
    {
        // The base starts first, so its own error wins over the title check.
        if (CError* error = CButton::init())
            return error;
        if (getAttrStringCopy(CString("title")) == "fail")
            return ZUL_ERROR(fullName(), CString("@zulstr_test_picky This button refuses to start."));
        return nullptr;
    }
};

void CRecordingSelector::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
}

CError* CRecordingSelector::selectButton(int32_t index, bool commit)
{
    // The earlier index tells a real change from a repeat: with button 1 active, a committed 2 is
    // recorded, and a second committed 2 adds nothing.
    const int32_t before = activeButton;
    if (CError* error = setActiveButton(index))
        return error;
    // The selector's own index is stored, not the argument, so the record shows what
    // setActiveButton settled on.
    if (commit && activeButton != before)
        writes.push_back(activeButton);
    return nullptr;
}

void SelectorTest::registerSelectorClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before registering, so the tables go in at most once even when an expectation below
    // fails.
    registered = true;
    // The event bridge posts through a window of this class.
    delete CWindowClass::instance().init(CString("Test Selectors "));
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:recording-selector", CRecordingSelector),
        ZUL_CREATOR("test:picky-button", CPickyButton),
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(kSelectorsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
}

void SelectorTest::SetUp()
{
    ControlsViewTest::SetUp();
    registerSelectorClasses();
    addSelectorTemplates();
}

void SelectorTest::addSelectorTemplates()
{
    // These tags must match the "-tag" attributes in selectorNode. "test:picky-button" is not
    // among those defaults; a test asks for it with {"button-tag", "test:picky-button"}.
    addCodeTemplate(*m_ui, "ui:button", "ui:button-base",
                    node("", "", {{"image-set", "shared::nine"}, {"has-borders", "1"}}));
    addCodeTemplate(*m_ui, "test:picky-button", "test:picky-button",
                    node("", "", {{"image-set", "shared::nine"}, {"has-borders", "1"}}));
    addCodeTemplate(*m_ui, "ui:run-event-params", "core:object", node("", "", {}));
    addCodeTemplate(*m_ui, "ui:view-command", "ui:view-command", node("", "", {}));
}

CodeNode SelectorTest::selectorNode(const char* tag, const char* name, Attrs more)
{
    Attrs attrs{{"placement", "overlay"},
                {"alignment-h", "left"},
                {"alignment-v", "top"},
                {"width", "200"},
                {"height", "20"},
                {"run-event-params-tag", "ui:run-event-params"},
                {"view-command-tag", "ui:view-command"},
                {"button-tag", "ui:button"},
                {"active-button", "-1"},
                {"button-count", "0"},
                {"button-width", "40"},
                {"button-height", "20"},
                {"button-color", ""},
                {"button-inner-border", ""},
                {"is-right-click-allowed", "false"},
                {"separator-char", ";"},
                {"button-title-list", "^titles"}};
    // An attribute in more replaces the default in place, and an unknown one is appended:
    // {"button-width", "60"} turns 40 into 60. A name given twice keeps its last text.
    for (const auto& [attr, value] : more) {
        bool replaced = false;
        for (auto& [known, text] : attrs) {
            if (known == attr) {
                text = value;
                replaced = true;
            }
        }
        if (!replaced)
            attrs.emplace_back(attr, value);
    }
    return node(tag, name, attrs);
}

void SelectorTest::buildWith(std::vector<CodeNode> views, int width, int height)
{
    views.insert(views.begin(), node("ui:value-list-manual", "titles", {}));
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(build(views_test::rootNode({{"palette", rootPalette},
                                          {"color", "Panel"},
                                          {"width", std::to_string(width)},
                                          {"height", std::to_string(height)}},
                                         std::move(views))),
              "");
}

CSelector* SelectorTest::selector(const char* name) const
{
    return dynamic_cast<CSelector*>(view((std::string("ui.root.") + name).c_str()));
}

CError* SelectorTest::setTitles(std::vector<std::string> texts, const char* list)
{
    auto* values = dynamic_cast<CValueList*>(m_ui->findObject(CString((std::string("ui.root.") + list).c_str())));
    // A null result can mean success or a missing list; this expectation marks the second.
    EXPECT_NE(values, nullptr);
    if (!values)
        return nullptr;
    CStringList items;
    for (const std::string& text : texts)
        items.add(CString(text.c_str()));
    return values->setItems(items);
}

std::vector<std::string> SelectorTest::titles(CSelector& selector, const char* attr)
{
    std::vector<std::string> seen;
    for (int i = 0; i < selector.buttons.count(); ++i)
        seen.push_back(textOf(selector.buttons[i]->getAttrStringCopy(CString(attr))));
    return seen;
}

std::vector<int> SelectorTest::actives(CSelector& selector)
{
    std::vector<int> seen;
    // The default -9 tells a button without the attribute from one that holds 0 or 1.
    for (int i = 0; i < selector.buttons.count(); ++i)
        seen.push_back(selector.buttons[i]->getAttrInt(CString("is-active"), -9));
    return seen;
}

void SelectorTest::clickAt(int x, int y)
{
    render();
    CView* root = view("ui.root");
    ASSERT_NE(root->sectorMap, nullptr);
    // The view is looked up once and gets both messages, so it must outlive the handling of the
    // press.
    CView* at = root->sectorMap->getViewAt(x, y, false);
    ASSERT_NE(at, nullptr) << x << ", " << y;
    EXPECT_EQ(linesOf(mouse(*at, "mouse-press")), std::vector<std::string>{});
    EXPECT_EQ(linesOf(mouse(*at, "mouse-release")), std::vector<std::string>{});
}

void SelectorTest::clickButton(CSelector& selector, int index)
{
    render();
    ASSERT_LT(index, selector.buttons.count());
    auto* button = dynamic_cast<CView*>(selector.buttons[index]);
    ASSERT_TRUE(button && button->area);
    // The middle of the clip rectangle, cut to whole pixels: x 80 and width 40 give 100, y 0 and
    // height 20 give 10.
    const CRectD& clip = button->area->clip();
    clickAt(int(clip.x + clip.width / 2), int(clip.y + clip.height / 2));
}

CError* SelectorTest::sendIndex(CSelector& selector, const char* message, int index)
{
    CAttrMap attrs;
    attrs.findOrInsert("index")->setInt(index);
    return selector.runEvent(CString(message), attrs);
}

void SelectorTest::pump()
{
    // Goes on until a pass handles nothing, so calls posted by other posted calls run too.
    while (CWindowSystem::pumpMessages() > 0) {
    }
}

} // namespace zul::selectors_test
