// The update-check corner as the editor shows it: the check button over the
// line with the last check's date, in the built-in skin's images and base
// font, saved as last-check.png for a person to look at.
#include "ButtonsTestSupport.h"

#include "Core/CCreatorRegistry.h"
#include "Core/CLocalData.h"
#include "Core/CResourceIndex.h"
#include "Graphics/CImageSet.h"
#include "Graphics/EmbeddedDataSet.h"
#include "Support/PngWriter.h"
#include "UI/Controls/Buttons/CLastCheckDate.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Text/TextCreators.h"
#include "UI/UICreators.h"
#include "skinResources.h"

#include <filesystem>
#include <memory>
#include <random>

namespace zul::buttons_test {
namespace {

// Draws the check corner off a complete skin rather than bare controls. The suite registers the
// embedded skin resources once, and each test then gets its own data folder, so the stored date it
// writes never lands in the real user's. A test has to build the skin tree in m_shared before it
// calls loadImageSets(), and both before the views that name "shared::" images and fonts.
class LastCheckPicture : public ControlsViewTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
    void SetUp() override
    {
        views_test::ViewsTest::SetUp();
        registerControlClasses();
        // Either suite of the check line may run first.
        if (!CCreatorRegistry::find(CString("ui:textview"))) {
            // The tag "ui:textview" stands for both tables: when it is found, neither is
            // registered a second time. registerTable() returns null on success, and the caller
            // deletes any error it gets.
            for (const CCreatorRecord* table : {kTextCreators, kUICreators}) {
                CError* error = CCreatorRegistry::registerTable(table);
                EXPECT_EQ(error, nullptr);
                delete error;
            }
        }
        // The random suffix keeps runs at the same time out of each other's folder.
        m_folder =
            std::filesystem::temp_directory_path() / ("last-check-png-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_folder);
        CLocalData::instance().setRoots(CString(m_folder.string().c_str()), CString());
    }
    void TearDown() override
    {
        // The views go before the folder that the local data store points at; the error_code
        // overload keeps a failed removal from throwing out of the tear-down.
        ControlsViewTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Fills each image set object under "is" with the data its "file" attribute names. The objects
    // come from buildSkinTree(), so without that call findChild() has nothing to find. Ownership
    // of each loaded set moves to its object.
    void loadImageSets()
    {
        CObject* sets = m_shared->findChild(CString("is"));
        ASSERT_NE(sets, nullptr);
        for (int i = 0; i < sets->childCount(); ++i) {
            auto* object = dynamic_cast<CImageSetObject*>(sets->childAt(i));
            ASSERT_NE(object, nullptr);
            auto set = std::make_unique<CImageSet>(1.0);
            ASSERT_EQ(linesOf(loadEmbeddedDataSet(*set, object->getAttrStringCopy(CString("file")))),
                      std::vector<std::string>{});
            object->adoptDataSet(std::move(set));
        }
    }
    // A node 24 high at 10 from the left and y from the top, with attrs appended to these fixed
    // attributes. With y = 38 the border reads "L10 T38", so the node covers rows 38 to 61.
    static CodeNode placed(const char* tag, const char* name, int y, int width, Attrs attrs,
                           std::vector<CodeNode> children = {})
    {
        Attrs all{{"placement", "overlay"},         {"alignment-h", "left"},
                  {"alignment-v", "top"},           {"outer-border", "L10 T" + std::to_string(y)},
                  {"width", std::to_string(width)}, {"height", "24"}};
        all.insert(all.end(), attrs.begin(), attrs.end());
        return node(tag, name, all, std::move(children));
    }

    std::filesystem::path m_folder;
};

} // namespace

TEST_F(LastCheckPicture, theCheckCorner)
{
    // Stored directly instead of through a check, so the date is fixed and no address is opened;
    // it is in place before the line is built.
    ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("last-check-date"), CString("Apr 22, 2011"), nullptr));
    ASSERT_EQ(linesOf(buildSkinTree(*m_shared)), std::vector<std::string>{});
    loadImageSets();
    ASSERT_EQ(build(views_test::rootNode({{"palette", "Default"}, {"color", "Panel"}})), "");
    CView* root = view("ui.root");
    // 270 by 70 holds both rows: the line ends at 10 + 250 = 260 across and 38 + 24 = 62 down.
    ASSERT_EQ(root->setAttrString(CString("width"), CString("270"), true), nullptr);
    ASSERT_EQ(root->setAttrString(CString("height"), CString("70"), true), nullptr);
    m_renderer->setRootView(root);
    // The label is a child of the button with the same 220 by 24 size, so centring the text in the
    // label centres it on the button.
    ASSERT_EQ(
        buildUnder("ui.root", placed("ui:button-base", "check-button", 8, 220,
                                     {{"image-set", "shared::is.button"}, {"has-borders", "1"}, {"color", "Button"}},
                                     {node("ui:textview", "label",
                                           {{"placement", "overlay"},
                                            {"alignment-h", "left"},
                                            {"alignment-v", "top"},
                                            {"width", "220"},
                                            {"height", "24"},
                                            {"text-alignment", "center"},
                                            {"text-alignment-v", "center"},
                                            {"title", "Check for TavelEQ update"},
                                            {"font-name", "shared::font.base"}})})),
        "");
    ASSERT_EQ(buildUnder("ui.root",
                         placed("ui:last-check-date", "last-check-date", 38, 250,
                                {{"title", "(last checked on %date%)"},
                                 {"font-name", "shared::font.base"},
                                 {"text-alignment", "left"}},
                                {node("ui:url-opener", "url-opener", {{"url", "https://example.invalid/check"}})})),
              "");
    auto* line = dynamic_cast<CLastCheckDate*>(view("ui.root.last-check-date"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(textOf(line->getAttrStringCopy(CString("title"))), "(last checked on Apr 22, 2011)");
    render();
    EXPECT_TRUE(test::PngWriter::write(window, "last-check.png"));
    // The line's text is drawn: some pixel of its row differs from the
    // panel's colour at its left edge.
    bool drawn = false;
    // Columns 12 to 199 and rows 40 to 59 lie inside the line's area, clear of the button, which
    // ends at 8 + 24 = 32. Only the red channel is compared, against the pixel at (10, 40), and
    // the first difference ends both loops.
    for (int x = 12; x < 200 && !drawn; ++x)
        for (int y = 40; y < 60 && !drawn; ++y)
            drawn = red(x, y) != red(10, 40);
    EXPECT_TRUE(drawn);
}

} // namespace zul::buttons_test
