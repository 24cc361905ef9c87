// The update-check corner and the undo history's buttons as the editor
// draws them, in the built-in skin's images and base font, saved as
// last-check.png and history.png for a person to look at. The history's
// client is one that never connected: the history is handed to it as its
// connector would.
#include "ButtonsTestSupport.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/InterfaceClient/InterfaceClientCreators.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CResourceIndex.h"
#include "Graphics/CImageSet.h"
#include "Graphics/EmbeddedDataSet.h"
#include "Support/PngWriter.h"
#include "UI/Controls/Buttons/CLastCheckDate.h"
#include "UI/Controls/History/CHistory.h"
#include "UI/Controls/History/HistoryCreators.h"
#include "UI/Params/CValueList.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Text/TextCreators.h"
#include "UI/UICreators.h"
#include "skinResources.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>

namespace zul::buttons_test {
namespace {

// Two lifetimes meet here. The skin's resource table stays in the index for the whole suite, while
// the shared tree's contents, its image sets and the data folder are set up again for each test.
// What one test stores or changes in them is therefore not meant to reach the next.
class SkinPicture : public ControlsViewTest {
protected:
    // GoogleTest runs this once, before the first SetUp, so the table is in the index by the time
    // any test builds the skin tree and loads the embedded images.
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
    void SetUp() override
    {
        // Names the views fixture directly, so ControlsViewTest's own SetUp does not run, and the
        // control classes are registered by hand on the next line. TearDown still goes through
        // ControlsViewTest.
        views_test::ViewsTest::SetUp();
        registerControlClasses();
        // SetUp runs for every test but registrations last as long as the program, and registering
        // the same tags twice is an error, hence registerOnce for each table.
        for (const CCreatorRecord* table : {kTextCreators, kUICreators, kHistoryCreators, kInterfaceClientCreators})
            registerOnce(table);
        // The random number gives each test its own folder, so runs side by side are unlikely to
        // read each other's stored items.
        m_folder = std::filesystem::temp_directory_path() / ("skin-picture-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_folder);
        // Has to come before any item is written or read: theCheckCorner stores its date through
        // this same CLocalData instance.
        CLocalData::instance().setRoots(CString(m_folder.string().c_str()), CString());
        // The tree must stand before loadImageSets looks for its "is" child. A fatal failure here
        // or in loadImageSets keeps the test body from running, but TearDown still removes the
        // folder.
        ASSERT_EQ(linesOf(buildSkinTree(*m_shared)), std::vector<std::string>{});
        loadImageSets();
    }
    void TearDown() override
    {
        // The base is torn down first, so the folder is still there while it cleans up. With the
        // error code, remove_all reports a failure there instead of throwing, and a leftover file
        // does not fail the test.
        ControlsViewTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Gives each image set object under "is" its pixels, read from the embedded file that its
    // "file" attribute names. A child of any other class fails the setup instead of being passed
    // over.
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
            // Ownership moves to the object only after the load has succeeded; on a failed load
            // the unique_ptr frees the set.
            object->adoptDataSet(std::move(set));
        }
    }
    // A skin button at x with its label, and a command on its release.
    static CodeNode labelledButton(const char* name, int x, const char* label, const char* clickMessage)
    {
        // The label has the button's own 70 x 24 size, so centring the text vertically in the
        // label also centres it on the button's face.
        std::vector<CodeNode> children{node("ui:textview", "label",
                                            {{"placement", "overlay"},
                                             {"alignment-h", "left"},
                                             {"alignment-v", "top"},
                                             {"width", "70"},
                                             {"height", "24"},
                                             {"title", label},
                                             {"font-name", "shared::font.base"},
                                             {"text-color", "/ButtonText"},
                                             {"text-alignment-v", "center"}})};
        // An empty message builds a button without a command, as for "button-select". The pointer
        // itself is read here and must not be null.
        if (*clickMessage)
            children.push_back(
                node("ui:view-command", "click",
                     {{"on-event", "mouse-release"}, {"run-event", clickMessage}, {"run-event-target", "^"}}));
        // With x = 90 the border is "L90 T8" and the button covers columns 90 to 159 and rows 8 to
        // 31. The pixel checks in the history test rely on these numbers.
        return node("ui:button-base", name,
                    {{"placement", "overlay"},
                     {"alignment-h", "left"},
                     {"alignment-v", "top"},
                     {"outer-border", "L" + std::to_string(x) + " T8"},
                     {"width", "70"},
                     {"height", "24"},
                     {"image-set", "shared::is.button"},
                     {"has-borders", "1"},
                     {"color", "Button"}},
                    std::move(children));
    }
    // The largest red byte in a rectangle of the window: the brightest
    // text pixel over a darker face.
    int brightest(int x, int y, int width, int height) const
    {
        // Starting from 0, the lowest value a byte can have, makes an empty rectangle yield 0.
        int most = 0;
        for (int row = y; row < y + height; ++row)
            for (int value : reds(x, row, width))
                most = std::max(most, value);
        return most;
    }
    // Message 30's body as the connector hands it to the client.
    static void sendHistory(CAudioInterfaceClient& client, int32_t position, const std::vector<const char*>& texts)
    {
        // The body is the position, the number of texts, then the texts in order. The count is
        // taken from the vector, so it cannot disagree with what follows.
        CMemoryWriteBuffer buffer;
        ASSERT_EQ(buffer.writeInt(position), nullptr);
        ASSERT_EQ(buffer.writeInt(static_cast<int32_t>(texts.size())), nullptr);
        for (const char* entry : texts)
            ASSERT_EQ(buffer.writeString(CString(entry)), nullptr);
        CDataBlock block;
        ASSERT_EQ(buffer.moveTo(block, false), nullptr);
        // The reader is given the block's address and size, so the block has to stay in scope
        // until handleUndoHistory returns.
        CMemoryReader reader(block.data(), block.size());
        client.handleUndoHistory(reader);
    }
    // Node for a control 24 high at x = 10 and the given y; the caller's attributes follow the
    // common ones. With y = 38 it covers rows 38 to 61.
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

TEST_F(SkinPicture, theCheckCorner)
{
    // Stored before the "last-check-date" control is built, so that the date is there for the
    // control to put in place of %date%.
    ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("last-check-date"), CString("Apr 22, 2011"), nullptr));
    ASSERT_EQ(build(views_test::rootNode({{"palette", "Default"}, {"color", "Panel"}})), "");
    CView* root = view("ui.root");
    // The root gets its size before the renderer takes it as root view; the controls are built
    // under it afterwards. The 70 rows hold the button at 8 to 31 and the line at 38 to 61.
    ASSERT_EQ(root->setAttrString(CString("width"), CString("270"), true), nullptr);
    ASSERT_EQ(root->setAttrString(CString("height"), CString("70"), true), nullptr);
    m_renderer->setRootView(root);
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
    // The attribute itself already holds the finished text before anything is rendered, so the
    // date is not merely filled in while drawing.
    EXPECT_EQ(textOf(line->getAttrStringCopy(CString("title"))), "(last checked on Apr 22, 2011)");
    render();
    // Written before the pixel checks, so a run that fails them still leaves the picture to look
    // at.
    EXPECT_TRUE(test::PngWriter::write(window, "last-check.png"));
    // The line's text is drawn: some pixel of its row differs from the
    // panel's colour at its left edge.
    bool drawn = false;
    // Column 10 is the line's first column and serves as the reference. The scan starts two
    // columns further right, stays inside the line's rows 38 to 61, and both loops stop at the
    // first pixel that differs.
    for (int x = 12; x < 200 && !drawn; ++x)
        for (int y = 40; y < 60 && !drawn; ++y)
            drawn = red(x, y) != red(10, 40);
    EXPECT_TRUE(drawn);
}

TEST_F(SkinPicture, theButtonsAtTheEndOfTheHistory)
{
    CObject* client = nullptr;
    // The client goes under the "ui" object before the history is built, because the history's
    // "interface-client" attribute names it by the path "ui.interface-client".
    CError* error = m_ui->addChild(client, CString("audio:interface-client"), CString("interface-client"), false);
    ASSERT_EQ(error, nullptr);
    auto* interfaceClient = dynamic_cast<CAudioInterfaceClient*>(client);
    ASSERT_NE(interfaceClient, nullptr);
    ASSERT_EQ(build(views_test::rootNode({{"palette", "Default"}, {"color", "Panel"}})), "");
    CView* root = view("ui.root");
    ASSERT_EQ(root->setAttrString(CString("width"), CString("250"), true), nullptr);
    ASSERT_EQ(root->setAttrString(CString("height"), CString("40"), true), nullptr);
    m_renderer->setRootView(root);
    ASSERT_EQ(buildUnder("ui.root", node("ui:history", "history",
                                         {{"placement", "overlay"},
                                          {"width", "250"},
                                          {"height", "40"},
                                          {"interface-client", "ui.interface-client"}},
                                         {labelledButton("button-undo", 10, "  Undo", "undo-clicked"),
                                          labelledButton("button-redo", 90, "  Redo", "redo-clicked"),
                                          labelledButton("button-select", 170, "  History", ""),
                                          node("ui:value-list-manual", "history-list", {})})),
              "");
    // Positions count from 0, so 2 is the last of the three texts: there are steps to undo and
    // none to redo. A smaller position would leave something to redo and break the expectations
    // below.
    sendHistory(*interfaceClient, 2, {"Undo history start", "Gain change", "Freq change"});
    auto* history = dynamic_cast<CHistory*>(view("ui.root.history"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->historyList->texts().count(), 3);
    EXPECT_FALSE(dynamic_cast<CView*>(history->undoButton)->isDisabled());
    EXPECT_TRUE(dynamic_cast<CView*>(history->redoButton)->isDisabled());
    // Rendered only after the history has arrived, so the picture shows the buttons in the states
    // just checked.
    render();
    EXPECT_TRUE(test::PngWriter::write(window, "history.png"));
    // The disabled redo button reads dimmer than undo: its brightest text
    // pixel, and its face, are darker.
    EXPECT_LT(brightest(90, 8, 70, 24), brightest(10, 8, 70, 24));
    // Both pixels lie 60 columns into their button and 4 rows below its top (150 - 90 and 70 -
    // 10), so the same spot of the same face is compared and only the button's state differs.
    EXPECT_LT(red(150, 12), red(70, 12));
}

} // namespace zul::buttons_test
