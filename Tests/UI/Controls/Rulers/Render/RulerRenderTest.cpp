/*
 * Paints the rulers' output into a bitmap in software and checks single pixels of it. render
 * builds the window through the fixture, loads the hairline images for the scale, fills the
 * background and the graph, then adds label outlines and hairlines from the data the rulers
 * computed in layout. The test reads the pixels back through valueAt, once at scale 1.0 and once
 * at 1.25. Bitmap and images live in the fixture, so render has to come before any reading.
 */
#include "Core/CResourceIndex.h"
#include "Graphics/BitmapTestSupport.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/EmbeddedDataSet.h"
#include "RulerTestSupport.h"
#include "Support/PngWriter.h"
#include "skinResources.h"

#include <cmath>

#ifndef _WIN32

namespace zul::rulers_test {
namespace {

// The three greys differ from each other and from the 255 expected of a hairline, so one pixel
// value tells what was drawn there last.
constexpr uint8_t kBackground = 0;
constexpr uint8_t kGraph = 40;
constexpr uint8_t kLabelBox = 90;

// Each field is rounded by itself, so the right edge is the rounded x plus the rounded width, not
// the rounded sum.
CRectI rectOf(const CRectD& r)
{
    return test::rect(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                      static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height)));
}

// The graph with a left dB ruler and a bottom log-Hz ruler, drawn with the
// skin's hairline images at the window's UI scale.
class RulerRender : public RulerTest {
protected:
    // The table has to be registered before render loads the image set from it.
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }

    // An ASSERT in here or in drawHairlines leaves only that function, so the caller has to ask
    // HasFatalFailure afterwards.
    void render(double scale)
    {
        const std::vector<CodeNode> hertz{
            node("ui:min-max", "hz", {{"min", "20"}, {"max", "20000"}, {"is-log", "1"}, {"scale-power", "1"}}),
            node("ui:ruler", "freq",
                 {{"placement", "bottom"},
                  {"ruled-view", "^.graph"},
                  {"min-max", "^.hz"},
                  {"label-tag", "ruler-label"},
                  {"ruler-size", "20"},
                  {"label-size", "30"},
                  {"label-format", "%.0f"},
                  {"is-show-labels", "1"},
                  {"is-show-hairlines", "1"}}),
        };
        // The range and the bottom ruler go in as additional children of the window, next to the
        // graph and the left ruler, so their "^." paths reach the same siblings.
        ASSERT_EQ(buildRuler("left", {}, 60, 20, 320, 300, {}, hertz, scale), "");
        ASSERT_NE(ruler("freq"), nullptr);
        images = std::make_unique<CImageSet>(scale);
        ASSERT_EQ(linesOf(loadEmbeddedDataSet(*images, CString("../../../Gfx/Imagesets/ruler.is"))),
                  std::vector<std::string>{});
        const CRectD& window = m_main->area->total();
        ASSERT_EQ(bitmap.resize(static_cast<int32_t>(window.width), static_cast<int32_t>(window.height)), nullptr);
        test::fill(bitmap, kBackground, 255);
        const CRectI all = test::rect(0, 0, bitmap.width(), bitmap.height());
        CColor graph = test::identityColor();
        // The graph goes in before the hairlines, so a mark that reached into it would show as 255
        // over the graph's grey.
        bitmap.fillRect(rectOf(m_graph->area->total()), graph, kGraph, 1.0);
        for (CRuler* each : {ruler("ruler"), ruler("freq")}) {
            drawLabelBoxes(*each);
            drawHairlines(*each, all);
        }
    }

    void drawLabelBoxes(CRuler& ruler)
    {
        const CColor grey = test::identityColor();
        // Views belong to labels by index. There can be more views than labels, so the loop counts
        // labels, and a slot can be null or its view hidden.
        for (size_t i = 0; i < ruler.scale.labels.size(); ++i) {
            CView* label = ruler.labelViews[i];
            if (!label || label->ownOpacity < 0.5)
                continue;
            const CRectI box = rectOf(label->area->total());
            // Only the top and bottom edges are drawn, each one pixel high, which leaves the
            // inside of the box as it was.
            bitmap.fillRect(test::rect(box.x, box.y, box.width, 1), grey, kLabelBox, 1.0);
            bitmap.fillRect(test::rect(box.x, box.y + box.height - 1, box.width, 1), grey, kLabelBox, 1.0);
        }
    }

    // As the ruler draws them: the outward image of each level and side.
    void drawHairlines(CRuler& ruler, const CRectI& clip)
    {
        const int side = ruler.area->placement() == CViewArea::kBottom ? 1 : 2;
        for (const auto& [level, points] : ruler.hairlines) {
            // Eight images per level and two per side, the odd one being the outward one: level 2
            // of the left ruler takes 2 * 8 + 2 * 2 + 1 = 21, level 0 of the bottom ruler takes 3.
            const CImage* image = images->image(level * 8 + side * 2 + 1);
            ASSERT_NE(image, nullptr) << level;
            for (const CPointI& point : points)
                for (const CImageLayer* layer : image->layers)
                    bitmap.drawImageLayer(*layer, point.x, point.y, clip, test::identityColor(), 1.0);
        }
    }

    int valueAt(int x, int y) const { return test::valueAt(bitmap, x, y); }

    std::unique_ptr<CImageSet> images;
    CLinearBitmap bitmap;
};

TEST_F(RulerRender, LeftDbAndBottomLogHzRulersAt1And125)
{
    std::vector<std::string> texts[2];
    const double scales[] = {1.0, 1.25};
    for (int run = 0; run < 2; ++run) {
        const double scale = scales[run];
        SCOPED_TRACE(scale);
        // The second run needs a new window under the same names, so the fixture is taken down and
        // set up again; the framework's own TearDown then ends the second one.
        if (run > 0) {
            TearDown();
            SetUp();
        }
        render(scale);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(test::PngWriter::write(bitmap, run == 0 ? "ruler-1.0.png" : "ruler-1.25.png"));
        // The zero line of the dB ruler: an end-level mark of 7 pixels at
        // 1.0 (9 at 1.25) out from the graph's left edge, which the mark
        // leaves to the graph.
        const std::vector<CPointI>& ends = ruler("ruler")->hairlines[2];
        ASSERT_EQ(ends.size(), 3u);
        // Level 2 holds the maximum, the minimum and zero in this order.
        const CPointI zero = ends[2];
        // Rounded to the nearest pixel: 7 * 1.25 + 0.5 = 9.25 gives 9.
        const int endLength = static_cast<int>(std::floor(7 * scale + 0.5));
        for (int x = zero.x - endLength; x < zero.x; ++x)
            EXPECT_EQ(valueAt(x, zero.y), 255) << x;
        // One pixel beyond the mark must be background, which pins its length and not just its
        // presence.
        EXPECT_EQ(valueAt(zero.x - endLength - 1, zero.y), kBackground);
        EXPECT_EQ(valueAt(zero.x + 1, zero.y), kGraph) << "outward marks stay off the graph";
        // The Hz ruler's 20 kHz end: a logarithmic line, 3 pixels (4) down
        // from the pixel below the graph, its point. Both marks lie wholly
        // outside the graph.
        const std::vector<CPointI>& hertz = ruler("freq")->hairlines[0];
        ASSERT_FALSE(hertz.empty());
        const CPointI top = hertz[0];
        // 3 * 1.25 + 0.5 = 4.25 gives 4.
        const int minorLength = static_cast<int>(std::floor(3 * scale + 0.5));
        for (int y = top.y; y < top.y + minorLength; ++y)
            EXPECT_EQ(valueAt(top.x, y), 255) << y;
        EXPECT_NE(valueAt(top.x, top.y + minorLength), 255);
        for (const CRulerLabel& label : ruler("ruler")->scale.labels)
            texts[run].push_back(textOf(label.text));
        EXPECT_EQ(textOf(ruler("freq")->scale.labels[0].text), "20k");
    }
    EXPECT_EQ(texts[0], texts[1]) << "the dB labels read the same at both scales";
}

} // namespace
} // namespace zul::rulers_test

#endif
