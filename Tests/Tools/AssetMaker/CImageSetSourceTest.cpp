/*
 * Builds image sets from small drawings and manifests written to disk, then checks the messages of
 * refused sources, the pixel sizes at each scale and that saved bytes repeat. SetUp leaves a
 * usable set.txt but no drawing, so a test writes probe.svg first and then calls fault() for the
 * message or build() for the set. The knob test reads the skin's own folder and needs no fixture.
 */
#include "CImageSetSource.h"

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Graphics/CImageSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace zul {
namespace {

namespace fs = std::filesystem;

const char* const kHead =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">\n";

// An image set folder "probe" of its own under the test's working folder.
class ImageSetSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        manifest("tint 0 Action\n");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The temporary stream closes at the end of the statement, so the file is complete before a
    // build reads it; a second call replaces the drawing.
    void svg(const std::string& body) { std::ofstream(m_folder + "/probe.svg") << kHead << body << "</svg>\n"; }
    void manifest(const std::string& text) { std::ofstream(m_folder + "/set.txt") << text; }
    // Empty when the build succeeds. A search in an empty string gives npos, so a source accepted
    // by mistake fails the callers' checks too.
    std::string fault()
    {
        CImageSet set;
        CImageSetSource source;
        std::string message;
        return source.build(m_folder, set, message) ? std::string() : message;
    }

    const std::string m_folder = "asset-maker-test/probe";
};

const std::string kBox = "<rect id=\"image-0-box\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"none\"/>\n";
const std::string kLayer = "<g id=\"image-0-slot-0\"><circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"#808080\"/></g>\n";

TEST_F(ImageSetSource, drawingsThatDoNotParseOrIdsThatNameNoImageOrSlotFailWithTheFileAndTheId)
{
    // The first body breaks off inside a tag. The next four keep a valid image 0 and add one wrong
    // id, so only that id can be the cause; the last has a box without a layer.
    const struct {
        std::string body;
        std::string expected;
    } cases[] = {
        {"<g id=\"image-0-slot-0\"><rect x=\"0\"", "probe.svg: does not parse"},
        {kBox + kLayer + "<g id=\"image-0-slot-9\"/>\n", "the id 'image-0-slot-9' names no image or slot"},
        {kBox + kLayer + "<g id=\"image-x-slot-0\"/>\n", "the id 'image-x-slot-0' names no image or slot"},
        {kBox + kLayer + "<g id=\"image-0-layer\"/>\n", "the id 'image-0-layer' names no image or slot"},
        {kBox + kLayer + "<g id=\"image-3-slot-0\"/>\n", "the id 'image-3-slot-0' names no image (no image-3-box)"},
        {kBox, "the image 'image-0-box' has no layer"},
    };
    for (const auto& entry : cases) {
        svg(entry.body);
        const std::string message = fault();
        EXPECT_NE(message.find(m_folder + "/probe.svg"), std::string::npos) << message;
        EXPECT_NE(message.find(entry.expected), std::string::npos) << message;
    }
}

TEST_F(ImageSetSource, manifestStatementsAboutMissingImagesFailWithTheLine)
{
    svg(kBox + kLayer);
    for (const char* text : {"margin 4 6\n", "frame 0\n", "strip 2 8 from 0 to 90 rotate 1\n"}) {
        manifest(text);
        EXPECT_NE(fault().find("set.txt"), std::string::npos) << text;
    }
    manifest("range Only 0\n");
    EXPECT_NE(fault().find("set.txt:1: cannot read 'range Only 0'"), std::string::npos);
}

TEST_F(ImageSetSource, eachScaleIsRenderedFromTheVectorIntoWholePixels)
{
    svg(kBox + kLayer);
    CImageSet set;
    CImageSetSource source;
    std::string message;
    ASSERT_TRUE(source.build(m_folder, set, message)) << message;
    const CImageLayer& layer = *set.image(0)->layers[0];
    EXPECT_EQ(layer.bytesPerPixel, 2);
    // Width and height share one list because the box is square, 10 by 10 units; the last size is
    // twice that.
    const int sizes[] = {8, 10, 13, 15, 20};
    int i = 0;
    for (auto variant = layer.variants.begin(); variant; ++variant, ++i) {
        EXPECT_EQ(variant.key(), CImageSetSource::kScales[i]);
        EXPECT_EQ(variant.value().geometry.fullWidth, sizes[i]);
        EXPECT_EQ(variant.value().geometry.codedHeight, sizes[i]);
    }
    // A loop that ended early would pass its checks, so the number of variants is compared as
    // well.
    EXPECT_EQ(i, 5);
}

// The built-in skin's knob strip, rendered twice: the same bytes.
TEST(SkinRenders, areTheSameBytesEveryTime)
{
    CDataBlock stored[2];
    // Each turn has its own set and source, so nothing is carried from the first render to the
    // second.
    for (CDataBlock& block : stored) {
        CImageSet set;
        CImageSetSource source;
        std::string message;
        ASSERT_TRUE(source.build(std::string(ZUL_GFX_FOLDER) + "/Imagesets/knob", set, message)) << message;
        CError* error = set.saveToBlock(block);
        ASSERT_EQ(error, nullptr);
    }
    // Two empty blocks would compare equal, and memcmp may read only as far as both blocks reach.
    ASSERT_GT(stored[0].size(), 0);
    ASSERT_EQ(stored[0].size(), stored[1].size());
    EXPECT_EQ(std::memcmp(stored[0].data(), stored[1].data(), static_cast<size_t>(stored[0].size())), 0);
}

} // namespace
} // namespace zul
