// The Static Spectrums Editor as a producer reaches it: opened from the EQ
// frame's "Snapshots" button, a snapshot of the playing spectrum taken,
// drawn and listed in the legend, saved to a file through the dialog, loaded
// into another instance's slot, where it draws the same curve, and removed.
#ifndef _WIN32

#include "EditorPanelsSupport.h"

#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Platform/Posix/CStandInFileDialogs.h"
#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Controls/Spectrum/CSpectrumContainer.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VSTTestSupport.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kSnapshotsButton = "c.eq-frame.tools.snapshots";

class StaticSpectrumsPanel : public EditorPanels {
protected:
    void SetUp() override
    {
        EditorPanels::SetUp();
        folder = std::filesystem::temp_directory_path() / ("zul-snapshots-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        EditorPanels::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The panel, opened from its button.
    CWindowRenderer* openPanel()
    {
        CView* opener = mainView(kSnapshotsButton);
        EXPECT_NE(opener, nullptr);
        return opener ? openFrom(*opener) : nullptr;
    }
    // A control of slot i's row ("take", "save", ...), clicked.
    void clickSlotButton(CWindowRenderer& panel, int slot, const char* button)
    {
        const std::string path = ".c.v.title-frame.view" + std::to_string(slot) + ".row." + button;
        CView* view = viewIn(panel, path.c_str());
        ASSERT_NE(view, nullptr) << path;
        clickOn(*view);
    }
    static bool isInactive(CWindowRenderer& panel, int slot)
    {
        CView* view = viewIn(panel, (".c.v.title-frame.view" + std::to_string(slot)).c_str());
        return !view || view->getAttrInt(CString("is-inactive"), 1) != 0;
    }
    static std::string infoOf(CWindowRenderer& panel, int slot)
    {
        CView* label = viewIn(panel, (".c.v.title-frame.view" + std::to_string(slot) + ".info.label").c_str());
        return label ? test::text(label->getAttrStringCopy(CString("title"))) : "";
    }
    // The name a slot's name readout shows.
    static std::string shownName(CWindowRenderer& panel, int slot)
    {
        auto* name = dynamic_cast<CTextView*>(
            viewIn(panel, (".c.v.title-frame.view" + std::to_string(slot) + ".row.name").c_str()));
        if (!name || !name->wrapper || name->wrapper->paragraphCount() != 1)
            return "";
        return test::text(name->wrapper->getParagraph(0).text);
    }
    // The titles of the legend's lines.
    std::vector<std::string> legend() const
    {
        std::vector<std::string> titles;
        CObject* lines = spectrumContainer() ? spectrumContainer()->findObject(CString(".legend")) : nullptr;
        for (int i = 0; lines && i < lines->childCount(); ++i)
            titles.push_back(test::text(lines->childAt(i)->getAttrStringCopy(CString("title"))));
        return titles;
    }
    // The static view of the slot once it holds a drawn snapshot, or null.
    CSpectrum* drawnSnapshot(int slot) const
    {
        CSpectrum* view = spectrumContainer() ? spectrumContainer()->getStaticSpectrum(slot) : nullptr;
        return view && view->heldCount() == 1 && view->isHeldPresent(0) && !view->isCurveDirty() &&
                       view->curve().count() > 10
                   ? view
                   : nullptr;
    }
    static std::vector<double> rowsOf(const CSpectrum& view)
    {
        std::vector<double> rows;
        for (int i = 0; i < view.curve().count(); ++i)
            rows.push_back(view.curve()[i].y);
        return rows;
    }
    // The next dialog answers with the file.
    static void answerWith(const std::filesystem::path& file)
    {
        const std::string name = file.generic_string();
        CStandInFileDialogs::instance().answerNext({std::u16string(name.begin(), name.end())});
    }
    // A new instance in the closed one's place, its editor open.
    void replaceInstance()
    {
        closeEditor();
        closeEffect(effect);
        effect = create();
        ASSERT_NE(effect, nullptr);
        editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
        ASSERT_TRUE(open());
    }

    std::filesystem::path folder;
};

TEST_F(StaticSpectrumsPanel, ASnapshotIsTakenSavedLoadedIntoANewInstanceAndRemoved)
{
    ASSERT_TRUE(playUntilSpectrumDrawn());
    CWindowRenderer* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(test::text(panel->rootView()->getAttrStringCopy(CString("title"))), "Static Spectrums Editor");
    EXPECT_TRUE(isInactive(*panel, 0));
    EXPECT_EQ(legend(), std::vector<std::string>{});

    // Take: the running spectrum becomes slot 0, drawn and listed.
    clickSlotButton(*panel, 0, "take");
    ASSERT_TRUE(waitFor([&] { return !isInactive(*panel, 0) && drawnSnapshot(0); }));
    EXPECT_EQ(legend(), std::vector<std::string>{"Unnamed Spectrum"});
    // The name readout shows the whole name, letters and all.
    EXPECT_EQ(shownName(*panel, 0), "Unnamed Spectrum");
    EXPECT_EQ(infoOf(*panel, 0).rfind("Sample Rate: 48000, Blk Size: ", 0), 0u) << infoOf(*panel, 0);
    writePicture(*panel, "static-spectrums-panel.png");
    writePicture(*renderer(), "static-spectrums-snapshot.png");
    const std::vector<double> taken = rowsOf(*drawnSnapshot(0));

    // Save: the dialog proposes the slot's name; the file chosen is written
    // and names the slot.
    const std::filesystem::path file = folder / "Kick Room.csf";
    answerWith(file);
    clickSlotButton(*panel, 0, "save");
    ASSERT_TRUE(waitFor([&] {
        return std::filesystem::exists(file) && legend() == std::vector<std::string>{"Kick Room"};
    })) << (legend().empty() ? "" : legend()[0]);
    ASSERT_FALSE(CStandInFileDialogs::instance().runs().empty());
    const FileDialogSpec asked = CStandInFileDialogs::instance().runs().back();
    EXPECT_EQ(asked.mode, FileDialogSpec::kSave);
    EXPECT_EQ(asked.fileName.rfind(u"Unnamed Spectrum", 0), 0u);
    std::ifstream written(file, std::ios::binary);
    char id[4] = {};
    written.read(id, 4);
    EXPECT_EQ(std::string(id, 4), "aspc");

    // Load into slot 1 of a new instance: the same curve, under the file's
    // name.
    replaceInstance();
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(isInactive(*panel, 1));
    answerWith(file);
    clickSlotButton(*panel, 1, "load");
    // A new instance shows every slot, so each has a view to load into.
    ASSERT_TRUE(waitFor([&] { return !isInactive(*panel, 1) && drawnSnapshot(1); }))
        << "slot 1 " << (spectrumContainer()->getStaticSpectrum(1) ? "has" : "has no") << " view";
    EXPECT_EQ(rowsOf(*drawnSnapshot(1)), taken);
    EXPECT_EQ(legend(), std::vector<std::string>{"Kick Room"});
    EXPECT_TRUE(waitFor([&] { return shownName(*panel, 1) == "Kick Room"; })) << shownName(*panel, 1);
    EXPECT_EQ(infoOf(*panel, 1).rfind("Sample Rate: 48000, Blk Size: ", 0), 0u) << infoOf(*panel, 1);

    // Remove: the slot goes inactive, the curve and its legend line go.
    clickSlotButton(*panel, 1, "reset");
    EXPECT_TRUE(waitFor([&] {
        CSpectrum* view = spectrumContainer()->getStaticSpectrum(1);
        return isInactive(*panel, 1) && legend().empty() && (!view || view->heldCount() < 1 || !view->isHeldPresent(0));
    }));
    EXPECT_EQ(infoOf(*panel, 1), "");

    // A second click on the button closes the panel.
    const CString name = panel->fullName();
    clickOn(*mainView(kSnapshotsButton));
    EXPECT_TRUE(waitUntilGone(name));
}

} // namespace
} // namespace zul::vst_test

#endif
