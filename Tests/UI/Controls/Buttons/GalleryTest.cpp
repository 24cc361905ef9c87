/*
 * Renders one sheet of the built-in skin's controls per UI scale and writes it to a PNG file. The
 * resource table is added once for the suite; each test then starts from a fresh window, builds
 * the skin tree, loads the image sets for its scale and lays out the controls. Mouse messages and
 * a state call bring some buttons into states that attributes alone don't set here, and one render
 * pass captures them all. The checks cover reported errors, the picture's width and the writing of
 * the file, not the look of the controls.
 */
#include "ButtonsTestSupport.h"

#include "Core/CResourceIndex.h"
#include "Graphics/CImageSet.h"
#include "Graphics/EmbeddedDataSet.h"
#include "Support/PngWriter.h"
#include "UI/Controls/Buttons/CButtonAB.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Text/TextCreators.h"
#include "skinResources.h"

#include <cmath>
#include <memory>

namespace zul::buttons_test {

namespace {

// The built-in skin's frames, shadows, pictures and buttons in each of
// their states, at UI scales 1 and 1.5, saved as
// controls-gallery-<scale>.png for a person to look at, each button with
// its title as the editor's buttons carry it: a caption text view over the
// face.
class Gallery : public ControlsViewTest {
protected:
    // The index is shared by the whole process, so the table goes in once before both tests and is
    // cleared after the last one.
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
    void SetUp() override
    {
        // Calls the base class two levels up and so bypasses ControlsViewTest::SetUp: the palette
        // "test" and the set "nine" don't exist here, as the colours and images come from the
        // skin. The creators and the recorder are therefore set up again by hand.
        views_test::ViewsTest::SetUp();
        registerControlClasses();
        registerOnce(kTextCreators);
        addRecorder();
        ASSERT_NE(views_test::addObject(*m_ui, "test:plugin-control", "plugin-control"), nullptr);
    }
    // The skin's image sets as the editor loads them at that UI scale (the
    // variant nearest to it).
    void loadImageSetsAt(double scale)
    {
        // This node comes from buildSkinTree, so the tree has to be built before this method is
        // called.
        CObject* sets = m_shared->findChild(CString("is"));
        ASSERT_NE(sets, nullptr);
        for (int i = 0; i < sets->childCount(); ++i) {
            auto* object = dynamic_cast<CImageSetObject*>(sets->childAt(i));
            ASSERT_NE(object, nullptr);
            // A new set is filled for each child and handed over only once it has loaded without
            // errors; the first failure ends the loop and leaves the remaining children as they
            // were.
            auto set = std::make_unique<CImageSet>(scale);
            ASSERT_EQ(linesOf(loadEmbeddedDataSet(*set, object->getAttrStringCopy(CString("file")))),
                      std::vector<std::string>{});
            object->adoptDataSet(std::move(set));
        }
    }

    static CodeNode at(const char* tag, const char* name, int x, int y, int width, int height, Attrs attrs,
                       std::vector<CodeNode> children = {})
    {
        // Position is expressed as a left and top border: x 10 and y 100 become "L10 T100".
        Attrs placed{
            {"placement", "overlay"},         {"alignment-h", "left"},
            {"alignment-v", "top"},           {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
            {"width", std::to_string(width)}, {"height", std::to_string(height)}};
        placed.insert(placed.end(), attrs.begin(), attrs.end());
        return node(tag, name, placed, std::move(children));
    }
    // The looks of the button states, as the editor's description gives
    // them: each state another colour state.
    static std::vector<CodeNode> buttonStates()
    {
        std::vector<CodeNode> states;
        // The states "active" and "b-state" share one look. A duration of 0 leaves no transition
        // to wait for, which matters because the gallery is rendered just once.
        for (const auto& [state, look] : std::vector<std::pair<const char*, const char*>>{
                 {"hover", "Hover"}, {"pushed", "ActiveHover"}, {"active", "Active"}, {"b-state", "Active"}})
            states.push_back(node("ui:view-state", (std::string("state-") + state).c_str(),
                                  {{"state-name", state}, {"color-state", look}, {"duration", "0"}}));
        return states;
    }
    // A click-through caption over the whole face, as the editor's
    // "ui:button" lays its title.
    static CodeNode caption(const char* name, const std::string& title, const char* color, Attrs place = {})
    {
        Attrs attrs{{"placement", "full"},
                    {"width", "100%"},
                    {"height", "100%"},
                    {"title", title},
                    {"font-name", "shared::font.small"},
                    {"text-color", color},
                    {"text-alignment", "center"},
                    {"text-alignment-v", "center"},
                    {"is-read-only", "1"},
                    {"is-click-through", "1"}};
        // Replaces values of attributes already listed above and silently drops other names.
        // Passing placement "left" and width "50%" turns the full-size caption into one half; a
        // new attribute has to be added to the list first.
        for (const auto& attr : place)
            for (auto& given : attrs)
                if (given.first == attr.first)
                    given.second = attr.second;
        return node("ui:textview", name, attrs);
    }
    static CodeNode button(const char* name, int x, int y, const char* title, Attrs attrs = {})
    {
        // The defaults go in front of the caller's attributes, in this method's own copy of the
        // list.
        attrs.insert(attrs.begin(), {{"image-set", "shared::is.button"}, {"has-borders", "1"}, {"color", "Button"}});
        std::vector<CodeNode> children = buttonStates();
        children.push_back(caption("caption", title, "/ButtonText"));
        return at("ui:button-base", name, x, y, 70, 24, attrs, children);
    }
    static CodeNode abButton(const char* name, int x, int y)
    {
        std::vector<CodeNode> children = buttonStates();
        // Both captions take half the width and are placed left, so they sit side by side. The
        // container needs its own click-through flag because it covers the whole face.
        children.push_back(
            node("ui:view", "labels",
                 {{"placement", "full"}, {"width", "100%"}, {"height", "100%"}, {"is-click-through", "1"}},
                 {caption("a", "[B]A[/B]", "/ButtonABText", {{"placement", "left"}, {"width", "50%"}}),
                  caption("b", "B", "/ButtonABText", {{"placement", "left"}, {"width", "50%"}})}));
        // For the name "ab-a" the path ends in "ab-a-copy", so drawGallery has to create a button
        // of exactly that name for each A/B button.
        return at("ui:button-ab", name, x, y, 48, 24,
                  {{"image-set", "shared::is.buttonab"},
                   {"has-borders", "1"},
                   {"color", "ButtonAB"},
                   {"copy-button-path", std::string("^") + name + "-copy"}},
                  children);
    }

    void drawGallery(double scale, const char* file)
    {
        ASSERT_EQ(linesOf(buildSkinTree(*m_shared)), std::vector<std::string>{});
        loadImageSetsAt(scale);
        // Shadow and panel share one rectangle: the panel comes later in the list, and the
        // shadow's spread of 6 lets it reach past the panel's edges. The buttons of the upper row
        // are 70 wide and start 80 apart, so the last one ends at 480, inside the root's width of
        // 500.
        std::vector<CodeNode> views{
            at("ui:frame", "frame", 10, 10, 120, 60, {{"image-set", "shared::is.frame"}, {"has-borders", "1"}}),
            at("ui:shadow", "shadow", 150, 10, 120, 60,
               {{"image-set", "shared::is.shadow"},
                {"has-borders", "1"},
                {"color", "Shadow"},
                {"draw-opacity", "0.6"},
                {"spread", "6"}}),
            at("ui:frame", "panel", 150, 10, 120, 60,
               {{"image-set", "shared::is.frame"}, {"has-borders", "1"}, {"color", "TitleFrame"}}),
            at("ui:picture", "texture", 290, 10, 120, 60,
               {{"image-set", "shared::is.texture"},
                {"is-tiling-x", "1"},
                {"is-tiling-y", "1"},
                {"color", "PanelTexture"}}),
            at("ui:picture", "check", 430, 10, 40, 40, {{"image-set", "shared::is.checkbox"}}),
            button("normal", 10, 100, "Normal"),
            button("hover", 90, 100, "Hover"),
            button("pushed", 170, 100, "Pushed"),
            button("active", 250, 100, "Active", {{"is-active", "1"}}),
            button("disabled", 330, 100, "Disabled", {{"is-disabled", "1"}}),
            button("checkbox", 410, 100, "Check", {{"is-checkbox", "1"}, {"is-active", "1"}}),
            abButton("ab-a", 10, 150),
            button("ab-a-copy", 64, 150, "A[IMG=is.button#ArrowRight:Action]B"),
            abButton("ab-b", 170, 150),
            button("ab-b-copy", 224, 150, "B[IMG=is.button#ArrowRight:Action]A"),
        };
        // The scale comes first: sizes are scaled as they are set.
        ASSERT_EQ(build(views_test::rootNode({{"palette", "Default"}, {"color", "Panel"}})), "");
        setScale(scale);
        CView* root = view("ui.root");
        // The root was built without a size so that both values are set under the new scale; at
        // 1.5 the width of 500 becomes 750 pixels.
        ASSERT_EQ(root->setAttrString(CString("width"), CString("500"), true), nullptr);
        ASSERT_EQ(root->setAttrString(CString("height"), CString("190"), true), nullptr);
        m_renderer->setRootView(root);
        // The children are built after the scale is set as well, so their sizes and borders follow
        // it.
        for (const CodeNode& description : views)
            ASSERT_EQ(buildUnder("ui.root", description), "") << description.name;
        CView* hover = view("ui.root.hover");
        CView* pushed = view("ui.root.pushed");
        auto* b = dynamic_cast<CButtonAB*>(view("ui.root.ab-b"));
        ASSERT_NE(b, nullptr);
        // The pointer enters "pushed" before the press, as its look combines active and hover, and
        // no release follows, so the button is still held down when the picture is taken.
        ASSERT_EQ(linesOf(mouse(*hover, "mouse-enter")), std::vector<std::string>{});
        ASSERT_EQ(linesOf(mouse(*pushed, "mouse-enter")), std::vector<std::string>{});
        ASSERT_EQ(linesOf(mouse(*pushed, "mouse-press")), std::vector<std::string>{});
        // The other A/B button gets no such call and stays in the state it was built with.
        ASSERT_EQ(linesOf(b->setABState(false, false)), std::vector<std::string>{});
        render();
        // Rounded to the nearest pixel, which keeps the expected width right for scales that don't
        // give a whole number.
        EXPECT_EQ(window.width(), int(std::lround(500 * scale)));
        // The name is relative, so the file lands in the directory the tests run in.
        EXPECT_TRUE(test::PngWriter::write(window, file));
    }
};

} // namespace

TEST_F(Gallery, AtScaleOne)
{
    drawGallery(1.0, "controls-gallery-1.png");
}

// Uses a file name of its own, so the two sheets can be compared side by side after a run.
TEST_F(Gallery, AtScaleOneAndAHalf)
{
    drawGallery(1.5, "controls-gallery-1.5.png");
}

} // namespace zul::buttons_test
