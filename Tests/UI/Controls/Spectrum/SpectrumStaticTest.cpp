#include "SpectrumViewSupport.h"

#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Core/CFourCC.h"
#include "UI/Controls/Spectrum/CSpectrumData.h"
#include "UI/Params/CUIParam.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace zul::spectrum_test {
namespace {

// A live view "live" with a smoothing parameter and the snapshot parameter
// of data items, and a static view "static" with the same parameter.
class SpectrumStatic : public SpectrumViewTest {
protected:
    void SetUp() override
    {
        SpectrumViewTest::SetUp();
        const std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("zul-spectrum-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(made);
        folder = made.generic_string();
        // Three snapshot slots.
        bridge("data")->values = {0.0, 0.0, 0.0};
        const CodeNode data = node("ui:ui-param", "ui-param-static-data", {{"bridge", "ui.data"}});
        ASSERT_EQ(makeRoot({spectrumNode("live",
                                         {{"viz-name", "spec"},
                                          {"export-slot", "0"},
                                          {"export-group", "-1"},
                                          {"smoothing-bridge", "ui.smoothing"}},
                                         {data}),
                            spectrumNode("static", {{"is-static", "1"}}, {data})}),
                  "");
        live = spectrum("live");
        still = spectrum("static");
        liveParam = dynamic_cast<CUIParam*>(live->findChild(CString("ui-param-static-data")));
        staticParam = dynamic_cast<CUIParam*>(still->findChild(CString("ui-param-static-data")));
        ASSERT_NE(liveParam, nullptr);
        ASSERT_NE(staticParam, nullptr);
    }

    void TearDown() override
    {
        SpectrumViewTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Levels from -60 to -21 dB, repeating, into the live view.
    void deliverLevels()
    {
        CAudioVizDataSpectrum* made = item(0, 0, 0, 1.0, 1025);
        for (int32_t i = 0; i < made->count(); ++i)
            made->values()[i] = std::pow(10.0, (-60.0 + i % 40) / 10.0);
        deliver("spec", made);
    }

    // Every level of the static view's snapshot lies within half a code
    // step of the level delivered.
    void expectLevelsShown()
    {
        CAudioVizDataSpectrum* shown = still->getStaticItem();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->count(), 1025);
        for (int32_t i = 0; i < shown->count(); ++i)
            ASSERT_NEAR(10.0 * std::log10(shown->values()[i]), -60.0 + i % 40, 0.5 / 20.475 + 1e-9) << i;
    }

    std::string path(const char* name) const { return folder + "/" + name; }

    long fileCount() const
    {
        const std::filesystem::directory_iterator files(folder);
        return long(std::distance(begin(files), end(files)));
    }

    static std::string fileBytes(const std::string& name)
    {
        std::ifstream file(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string folder;
    CSpectrum* live = nullptr;
    CSpectrum* still = nullptr;
    CUIParam* liveParam = nullptr;
    CUIParam* staticParam = nullptr;
};

// A snapshot keeps its levels whether the last curve left them in dB
// (no smoothing) or as linear power (smoothing), also when the smoothing
// changed since and the curve was not computed again.
TEST_F(SpectrumStatic, SnapshotsRoundTripWithAndWithoutSmoothing)
{
    setList("audio-group-name", {"Main"}, live);
    setList("audio-channel-names", {"L", "R"}, live);
    const struct {
        double smoothingBefore;
        double smoothingAfter;
    } rows[] = {{0, 0}, {4, 4}, {4, 0}, {0, 4}};
    for (const auto& row : rows) {
        bridge("smoothing")->setValue(row.smoothingBefore);
        deliverLevels();
        live->computeCurve();
        bridge("smoothing")->setValue(row.smoothingAfter);
        EXPECT_EQ(live->smoothing(), int32_t(row.smoothingAfter));
        ASSERT_EQ(messageOf(live->storeSnapshot(*liveParam, 0)), "");
        ASSERT_EQ(messageOf(still->loadStaticData(*staticParam, 0)), "");
        EXPECT_TRUE(still->isHeldPresent(0));
        expectLevelsShown();
        EXPECT_EQ(textOf(still->groupName()), "Main");
        EXPECT_EQ(textOf(still->channelNames()), "L,R");
    }
    EXPECT_TRUE(still->prepareDraw());
}

// Before any spectrum there is nothing to store; an empty item shows
// nothing; a damaged one fails and leaves the snapshot shown.
TEST_F(SpectrumStatic, EmptyAndDamagedItems)
{
    ASSERT_EQ(messageOf(live->storeSnapshot(*liveParam, 0)), "");
    EXPECT_EQ(bridge("data")->dataWrites, 0);
    EXPECT_EQ(live->getStaticItem(), nullptr);

    ASSERT_EQ(messageOf(still->loadStaticData(*staticParam, 0)), "");
    EXPECT_EQ(still->heldCount(), 1);
    EXPECT_FALSE(still->isHeldPresent(0));
    EXPECT_FALSE(still->prepareDraw());

    deliverLevels();
    live->computeCurve();
    ASSERT_EQ(messageOf(live->storeSnapshot(*liveParam, 0)), "");
    ASSERT_EQ(messageOf(still->loadStaticData(*staticParam, 0)), "");
    CDataBlock& item = bridge("data")->items[0];
    item.assign(item.data(), item.size() - 1);
    EXPECT_EQ(messageOf(still->loadStaticData(*staticParam, 0)).find("Premature end of memory resource"), 0u);
    EXPECT_TRUE(still->isHeldPresent(0));
    expectLevelsShown();
}

// A "csf" file saved from a static view loads back into the parameter byte
// for byte and saves again to the same bytes.
TEST_F(SpectrumStatic, FilesSaveAndLoadByteExact)
{
    deliverLevels();
    live->computeCurve();
    ASSERT_EQ(messageOf(live->storeSnapshot(*liveParam, 0)), "");
    ASSERT_EQ(messageOf(still->loadStaticData(*staticParam, 0)), "");
    const CDataBlock stored = bridge("data")->items[0];

    const std::string first = path("first.csf");
    ASSERT_EQ(messageOf(still->saveStaticFile(CString(first.c_str()))), "");
    const std::string bytes = fileBytes(first);
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "aspc");

    bridge("data")->items.clear();
    ASSERT_EQ(messageOf(still->loadStaticFile(CString(first.c_str()), *staticParam, 1)), "");
    const CDataBlock& loaded = bridge("data")->items[1];
    ASSERT_EQ(loaded.size(), stored.size());
    EXPECT_EQ(std::memcmp(loaded.data(), stored.data(), size_t(stored.size())), 0);
    ASSERT_EQ(messageOf(still->loadStaticData(*staticParam, 1)), "");
    const std::string second = path("second.csf");
    ASSERT_EQ(messageOf(still->saveStaticFile(CString(second.c_str()))), "");
    EXPECT_EQ(fileBytes(second), bytes);
    // Saving over a file replaces it whole, with nothing left beside it.
    ASSERT_EQ(messageOf(still->saveStaticFile(CString(first.c_str()))), "");
    EXPECT_EQ(fileBytes(first), bytes);
    EXPECT_EQ(fileCount(), 2);
}

// Files that are no snapshot are refused before they reach the parameter:
// another block id, a well-framed block of another content, a missing file.
TEST_F(SpectrumStatic, ForeignFilesAreRefused)
{
    auto writeBlock = [this](const char* name, const CDataBlock& block, uint32_t id) {
        CFileWriter writer;
        EXPECT_EQ(messageOf(writer.open(CString(path(name).c_str()), 0, false)), "");
        EXPECT_EQ(messageOf(writer.writeCompressedData(block, id)), "");
        EXPECT_EQ(messageOf(writer.close()), "");
    };
    CSpectrumData data;
    CDataBlock image;
    ASSERT_EQ(messageOf(data.saveToBlock(image)), "");
    writeBlock("preset.csf", image, fourCC("aprs"));
    const uint8_t junk[] = {2, 0, 0, 0, 1, 2, 3};
    writeBlock("junk.csf", CDataBlock(junk, int(sizeof junk)), CSpectrumData::kTypeCode);

    const struct {
        const char* name;
        const char* message;
    } rows[] = {
        {"preset.csf", "Invalid ID encountered when reading compressed data (expected"},
        {"junk.csf", "Spectrum data of version 2 cannot be read"},
        {"missing.csf", ""},
    };
    for (const auto& row : rows) {
        const std::string message = messageOf(still->loadStaticFile(CString(path(row.name).c_str()), *staticParam, 0));
        EXPECT_FALSE(message.empty()) << row.name;
        EXPECT_EQ(message.find(row.message), 0u) << row.name << ": " << message;
        EXPECT_EQ(bridge("data")->dataWrites, 0) << row.name;
        // The file is closed again: it can be replaced at once.
        if (std::string(row.name) != "missing.csf") {
            EXPECT_EQ(std::remove(path(row.name).c_str()), 0) << row.name;
        }
    }
    // A save that cannot be written leaves no file.
    ASSERT_EQ(messageOf(still->loadStaticData(*staticParam, 0)), "");
    EXPECT_FALSE(messageOf(still->saveStaticFile(CString(path("no/such/folder.csf").c_str()))).empty());
    EXPECT_EQ(fileCount(), 0);
}

} // namespace
} // namespace zul::spectrum_test
