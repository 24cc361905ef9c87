// The editor's text-entry templates at work: edit boxes made from
// "ui:editbox-popup" over a preset list, a bank list and a meter time
// readout, with each one's characters, length and keyboard; the keys of the
// keyboards typing into the edit box that opened them, caps included; the
// auto-scroll arrows fading in with "show"; the gallery's text-entry page
// with its edit box over its row.
#include "TextViewInputSupport.h"

#include "Core/CApplication.h"
#include "Core/CApplicationHolder.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "Core/CSystem.h"
#include "Graphics/CPalette.h"
#include "UI/Controls/Buttons/ButtonsCreators.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Resources/CPaletteObject.h"
#include "textTestResources.h"

#ifndef _WIN32

namespace zul::test {
namespace {

const char* const kBoxReadout = "ui.root.text.temp-editbox.readout";

class TextTemplates : public TextViewInputTest {
protected:
    void SetUp() override
    {
        TextViewInputTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            // The readouts' own class is the values library's; the edit box
            // settings only need the text view under that tag.
            static const CCreatorRecord standIns[] = {
                {"ui:readout", &createObjectOf<CTextView>, &CTextView::registerMembers},
                ZUL_CREATOR_TABLE_END,
            };
            EXPECT_EQ(CCreatorRegistry::registerTable(kControlsCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(kButtonsCreators), nullptr);
            for (const CCreatorRecord* record = standIns; record->create; ++record) {
                if (!CCreatorRegistry::find(CString(record->tag)))
                    delete CObject::registerCreator(CString(record->tag), record->create, record->declareMembers);
            }
        }
        // The skin's edit box, arrow and button image sets and its fonts,
        // beside the synthetic sets.
        CObject* sets = shared->findChild(CString("is"));
        ASSERT_NE(sets, nullptr);
        sets->findChild(CString("button"))->destroyTree();
        for (const char* set : {"editbox", "autoscroll", "button", "popup"})
            ASSERT_EQ(build(*sets, "imageset", set, {{"file", std::string("../../../Gfx/Imagesets/") + set + ".is"}}),
                      "");
        CObject* fontGroup = nullptr;
        ASSERT_EQ(build(*shared, "core:object", "font", {}, &fontGroup), "");
        for (const char* font : {"base", "small"})
            ASSERT_EQ(build(*fontGroup, "font", font, {}, nullptr,
                            {{{"is-font-style", "true"},
                              {"name", "regular"},
                              {"file", std::string("../../../Gfx/Fonts/") + font + ".fnt"}}}),
                      "");
        ASSERT_TRUE(CResourceIndex::addTable(textTestResources));
        ASSERT_EQ(firstLine(CCompiledTreeBuilder::createFromResource(*m_ui, CString("TextTemplates.xml"), false)), "");
        addObject(*m_ui, "test:dyn-list", "names")->setAttrString(CString("items"), CString("Alpha;Beta;Gamma"), true);
        CObject* probe = addObject(*m_ui, "test:selection-probe", "manager");
        m_ui->setAttrString(CString("preset-manager-full-name"), probe->fullName(), true);
    }
    // The window's root with its caret timer, then a text view "text" from
    // the template with the attributes, in the skin's base font.
    CTextView* make(const char* templateName, Attrs attrs)
    {
        EXPECT_EQ(buildRoot({textNode("core:object", "window-renderer", {},
                                      {textNode("core:timer", "cursor-timer", {{"fps", "3"}})})}),
                  "");
        CAttrMap map;
        Attrs all{{"placement", "overlay"},    {"alignment-h", "left"},
                  {"alignment-v", "top"},      {"width", "200"},
                  {"height", "120"},           {"text-alignment", "left"},
                  {"text-alignment-v", "top"}, {"font-name", "shared::font.base"}};
        all.insert(all.end(), attrs.begin(), attrs.end());
        for (const auto& [name, value] : all)
            map.findOrInsert(CString(name.c_str()))->setFromCString(CString(value.c_str()));
        CObject* root = m_root->findObject(CString("ui.root"));
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(root->createChild(made, CString(templateName), CString("text"), true, &map, nullptr)), "");
        return dynamic_cast<CTextView*>(made);
    }
    // The layout pass that makes a requested edit box; its readout.
    CTextView* layOutBox(CTextView& owner)
    {
        EXPECT_EQ(firstLine(owner.area->update()), "");
        return text(kBoxReadout);
    }
    CTextView* openBox(CTextView& owner, int32_t paragraph)
    {
        EXPECT_EQ(firstLine(owner.editParagraph(paragraph, false)), "");
        return layOutBox(owner);
    }
    static std::string wrapperAccepts(CTextView& view, const char* chars)
    {
        std::string accepted;
        for (const char* c = chars; *c; ++c)
            if (view.wrapper->isAccepted(static_cast<unsigned char>(*c)))
                accepted += *c;
        return accepted;
    }
    // The part of a keyboard window below its renderer, "main" from the
    // body template, made where the window would be: under the opener,
    // knowing it and its own name ("ui.root.keyboard").
    CObject* makeKeys(CTextView& opener, const char* body)
    {
        CAttrMap attrs;
        attrs.findOrInsert("opener")->setFromCString(opener.fullName());
        attrs.findOrInsert("virtual-keyboard-full-name")->setFromChars("ui.root.keyboard");
        attrs.findOrInsert("placement")->setFromChars("overlay");
        attrs.findOrInsert("width")->setFromChars("340");
        attrs.findOrInsert("height")->setFromChars("120");
        CObject* keyboard = nullptr;
        CObject* root = m_root->findObject(CString("ui.root"));
        EXPECT_EQ(
            firstLine(root->createChild(keyboard, CString("ui:view"), CString("keyboard"), false, &attrs, nullptr)),
            "");
        CObject* main = nullptr;
        if (keyboard) {
            EXPECT_EQ(firstLine(keyboard->createChild(main, CString(body), CString("main"), true, nullptr, nullptr)),
                      "");
        }
        return main;
    }
    CSelectionProbe* manager() const
    {
        return dynamic_cast<CSelectionProbe*>(m_root->findObject(CString("ui.manager")));
    }
};

// A preset name edited over its item: the box over the paragraph, the text
// selected so that typing replaces it, Enter hands it back.
TEST_F(TextTemplates, APresetNameIsTypedOverItsItemAndHandedBackOnEnter)
{
    CTextView* list = make("ui:editbox-preset-list", {{"text-source", "ui.names"}, {"inner-border", "L6"}});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(paragraphs(*list), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    CTextView* readout = openBox(*list, 1);
    ASSERT_NE(readout, nullptr);
    CObject* box = m_root->findObject(CString("ui.root.text.temp-editbox"));
    EXPECT_EQ(test::text(box->getAttrStringCopy(CString("outer-border"))),
              "L6.0000 T" + test::text(CString::fromDouble(list->wrapper->getParagraph(1).top, 4)));
    EXPECT_EQ(test::text(readout->wrapper->getParagraph(0).text), "Beta");
    EXPECT_EQ(readout->hasFocus, 1);
    EXPECT_EQ(readout->isVirtualKeyboardAllowed, 1);
    EXPECT_EQ(test::text(readout->getAttrStringCopy(CString("virtual-keyboard-tag"))), "ui:virtual-keyboard");
    ASSERT_EQ(typeText(*readout, "Bass [B]lift{x}"), "");
    EXPECT_EQ(test::text(readout->wrapper->getParagraph(0).text), "Bass B]liftx}")
        << "no markup and no attribute references in a name";
    ASSERT_EQ(key(*readout, KeyCode::kEnter), "");
    EXPECT_EQ(paragraphs(*list), (std::vector<std::string>{"Alpha", "Bass B]liftx}", "Gamma"}));
    EXPECT_TRUE(list->editBoxPath.isEmpty());
}

// The gallery's text-entry page shows the preset list's edit box where the
// list opens it: over the selected row's top and the list's left inner
// border, at both of the gallery's scales. The list draws its rows from its
// top, whatever its top inner border says.
TEST_F(TextTemplates, TheGalleryPagesEditBoxLiesOverItsRow)
{
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        TearDown();
        SetUp();
        // The page names the skin's default scheme; its colours do not
        // matter to the layout.
        auto palette = std::make_unique<CPalette>();
        ASSERT_TRUE(palette->setColor(CString("Panel"), *paletteColor("Text")));
        ASSERT_TRUE(palette->updateDefaultColor());
        dynamic_cast<CPaletteObject*>(addObject(*addObject(*shared, "core:object", "pal"), "palette", "Default"))
            ->adoptDataSet(std::move(palette));
        // The page's root starts its layout at the scale the application
        // has, as the gallery's start-up sets it.
        const double before = CApplication::uiScale();
        CApplicationHolder::applyUIScale(CString::fromDouble(scale, 2));
        CError* built = CCompiledTreeBuilder::createFromResource(*m_ui, CString("text-entry.xml"), true);
        CApplicationHolder::applyUIScale(CString::fromDouble(before, 2));
        ASSERT_EQ(firstLine(built), "");
        auto* root = dynamic_cast<CView*>(m_root->findObject(CString("ui.root")));
        ASSERT_NE(root, nullptr);
        m_renderer->setRootView(root);
        ASSERT_EQ(firstLine(root->area->update()), "");
        CTextView* list = text("ui.root.presets");
        auto* box = dynamic_cast<CView*>(m_root->findObject(CString("ui.root.presets.temp-editbox")));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(box, nullptr);
        const CRectD& listArea = list->area->total();
        const CRectD& placed = box->area->total();
        EXPECT_NEAR(placed.y, listArea.y + list->wrapper->getParagraph(1).top, 0.5);
        EXPECT_NEAR(placed.x, listArea.x + list->area->value(CViewArea::kInnerLeft), 0.5);
    }
}

// "paste" replaces the name in the box's one centred line, every time.
TEST_F(TextTemplates, APasteReplacesTheNameInThePresetListsEditBox)
{
    CTextView* list = make("ui:editbox-preset-list", {{"text-source", "ui.names"}});
    ASSERT_NE(list, nullptr);
    CTextView* readout = openBox(*list, 1);
    ASSERT_NE(readout, nullptr);
    for (const char* pasted : {"Delta", "Echo"}) {
        SCOPED_TRACE(pasted);
        setClipboardText(CString(pasted));
        ASSERT_EQ(send(*readout, "paste"), "");
        EXPECT_EQ(paragraphs(*readout), std::vector<std::string>{pasted});
    }
}

TEST_F(TextTemplates, ListsAndReadoutsTakeTheirCharactersAndLengths)
{
    struct Row {
        const char* templateName;
        const char* typed;
        const char* kept;
        int32_t maxLength;
        const char* keyboard;
    } rows[] = {
        {"ui:editbox-preset-list", "Aa0 -_.,;:!?'\"()&/+=@#$%*<>|\\~`^{}[]", "Aa0 -_.,;:!?'\"()&/+=@#$%*<>|\\~`^}]", 28,
         "ui:virtual-keyboard"},
        {"ui:editbox-bank-list", "Bank 1[", "Bank 1", 15, "ui:virtual-keyboard"},
        {"ui:editbox-meter-time", "1.5,-2e ms", "1.5,-2", 7, "ui:virtual-keyboard-digital"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.templateName);
        TearDown();
        SetUp();
        CTextView* owner = make(row.templateName, {{"text-source", "ui.names"}});
        ASSERT_NE(owner, nullptr);
        CTextView* readout = openBox(*owner, 0);
        ASSERT_NE(readout, nullptr);
        EXPECT_EQ(wrapperAccepts(*readout, row.typed), row.kept);
        EXPECT_EQ(readout->maxParagraphLength, row.maxLength);
        EXPECT_EQ(test::text(readout->getAttrStringCopy(CString("virtual-keyboard-tag"))), row.keyboard);
    }
}

// Latin-1 and the fonts' Greek letters are letters of a name too.
TEST_F(TextTemplates, NamesTakeLatin1AndGreekLetters)
{
    CTextView* list = make("ui:editbox-preset-list", {{"text-source", "ui.names"}});
    CTextView* readout = openBox(*list, 0);
    ASSERT_NE(readout, nullptr);
    for (uint32_t code : {0xC4u, 0xE9u, 0xFFu, 0x3A9u, 0x3BCu})
        EXPECT_TRUE(readout->wrapper->isAccepted(code)) << code;
    for (uint32_t code : {0x7Fu, 0xA0u, 0xD7u, 0xF7u, 0x3B1u - 1})
        EXPECT_FALSE(readout->wrapper->isAccepted(code)) << code;
}

// A slow second click asks the preset manager before editing.
TEST_F(TextTemplates, TheListsAskThePresetManager)
{
    const std::pair<const char*, const char*> rows[] = {{"ui:editbox-preset-list", "preset-can-rename"},
                                                        {"ui:editbox-bank-list", "bank-can-rename"}};
    for (const auto& [templateName, event] : rows) {
        SCOPED_TRACE(templateName);
        TearDown();
        SetUp();
        CTextView* list = make(templateName, {{"text-source", "ui.names"}});
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(test::text(list->getAttrStringCopy(CString("editbox-can-rename-event"))), event);
        EXPECT_EQ(test::text(list->getAttrStringCopy(CString("editbox-can-rename-target"))), "ui.manager");
        ASSERT_EQ(list->setAttrString(CString("editbox-can-rename-event"), CString("seen"), true), nullptr);
        ASSERT_EQ(firstLine(list->editParagraph(-1, true)), "");
        EXPECT_EQ(manager()->seen.size(), 1u);
        EXPECT_EQ(layOutBox(*list), nullptr) << "the manager decides";
    }
}

// The meter time readout edits on a single press, and Tab in its box hands
// the number back and moves to the next readout of the group.
TEST_F(TextTemplates, AMeterTimeReadoutEditsOnAPressAndTabsOn)
{
    CTextView* readout = make("ui:editbox-meter-time", {{"title", "12"}, {"height", "20"}});
    ASSERT_NE(readout, nullptr);
    CObject* root = m_root->findObject(CString("ui.root"));
    CObject* next = nullptr;
    CAttrMap nextAttrs;
    nextAttrs.findOrInsert("outer-border")->setFromChars("T40");
    nextAttrs.findOrInsert("title")->setFromChars("30");
    ASSERT_EQ(firstLine(root->createChild(next, CString("ui:editbox-meter-time"), CString("next"), true, &nextAttrs,
                                          nullptr)),
              "");
    ASSERT_EQ(firstLine(readout->area->update()), "");
    ASSERT_EQ(click(*readout, paragraphY(*readout, 0)), "");
    CTextView* box = layOutBox(*readout);
    ASSERT_NE(box, nullptr) << "a single press opens the box";
    ASSERT_EQ(typeText(*box, "4.5"), "");
    ASSERT_EQ(key(*box, KeyCode::kTab), "");
    auto* nextView = dynamic_cast<CTextView*>(next);
    EXPECT_EQ(test::text(nextView->editBoxPath), "") << "not before its layout pass";
    ASSERT_EQ(firstLine(nextView->area->update()), "");
    EXPECT_EQ(test::text(nextView->editBoxPath), "ui.root.next.temp-editbox");
    EXPECT_EQ(test::text(renderer().focusView), "ui.root.next.temp-editbox.readout");
    EXPECT_EQ(paragraphs(*readout), std::vector<std::string>{"4.5"}) << "handed back as the focus moved on";
}

// The keys of each keyboard type into the view that opened it, which finds
// the caps button through the path the keys carry.
TEST_F(TextTemplates, TheKeysTypeIntoTheOpener)
{
    struct Row {
        const char* body;
        std::vector<const char*> keys;
        const char* typed;
    } rows[] = {
        {"ui:virtual-keyboard-main", {"q", "caps", "w", "digit-7", "caps", "space", "minus", "bkspace", "e"}, "qW7 e"},
        {"ui:virtual-keyboard-digital-main", {"digit-1", "point", "comma", "minus", "bkspace", "digit-0"}, "1.,0"},
        {"ui:virtual-keyboard-freq-main", {"digit-2", "point", "digit-5", "k"}, "2.5k"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        TearDown();
        SetUp();
        CTextView* list = make("ui:editbox-preset-list", {{"text-source", "ui.names"}});
        CTextView* readout = openBox(*list, 0);
        ASSERT_NE(readout, nullptr);
        ASSERT_EQ(key(*readout, KeyCode::kBackspace), "");
        CObject* main = makeKeys(*readout, row.body);
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(main->childCount(), 1);
        const std::string block = test::text(main->childAt(0)->fullName());
        for (const char* name : row.keys) {
            auto* key = dynamic_cast<CView*>(m_root->findObject(CString((block + "." + name).c_str())));
            ASSERT_NE(key, nullptr) << name;
            ASSERT_EQ(send(*key, "mouse-press", {{"x", "2"}, {"y", "2"}}), "") << name;
            ASSERT_EQ(send(*key, "mouse-release", {{"x", "2"}, {"y", "2"}}), "") << name;
        }
        EXPECT_EQ(test::text(readout->wrapper->getParagraph(0).text), row.typed);
    }
}

// The caps key shows its state.
TEST_F(TextTemplates, TheCapsKeyIsActiveWhileCapsIsOn)
{
    CTextView* list = make("ui:editbox-preset-list", {{"text-source", "ui.names"}});
    CTextView* readout = openBox(*list, 0);
    ASSERT_NE(readout, nullptr);
    ASSERT_NE(makeKeys(*readout, "ui:virtual-keyboard-main"), nullptr);
    auto* caps = dynamic_cast<CView*>(m_root->findObject(CString("ui.root.keyboard.main.alpha.caps")));
    ASSERT_NE(caps, nullptr);
    ASSERT_EQ(send(*caps, "mouse-release", {{"x", "2"}, {"y", "2"}}), "");
    EXPECT_TRUE(caps->isStateActive(CString("active")));
    ASSERT_EQ(send(*caps, "mouse-release", {{"x", "2"}, {"y", "2"}}), "");
    EXPECT_FALSE(caps->isStateActive(CString("active")));
}

// An open keyboard left alone repaints nothing: over 100 ticks of 50 a
// second (the text views' first second of re-measuring included) no tile
// is painted again.
TEST_F(TextTemplates, AnOpenKeyboardDirtiesNoTiles)
{
    CTextView* list = make("ui:editbox-preset-list", {{"text-source", "ui.names"}});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(makeKeys(*list, "ui:virtual-keyboard-main"), nullptr);
    ASSERT_EQ(firstLine(m_renderer->render()), "");
    const int painted = m_renderer->paintedSectors();
    ASSERT_GT(painted, 0);
    for (int i = 0; i < 100; ++i) {
        m_renderer->advanceClock(0.02);
        ASSERT_EQ(firstLine(m_renderer->render()), "");
    }
    EXPECT_EQ(m_renderer->paintedSectors(), painted);
}

} // namespace
} // namespace zul::test

#endif
