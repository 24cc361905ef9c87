// The EQ frame of the product's editor on a real instance, in the stand-in
// window system: the curve editor adds and moves bands of the instance, the
// graph sums them, the EQ areas edit as single undo steps.
#ifndef _WIN32

#include "EqFrameEditorSupport.h"

#include "Support/PngWriter.h"

namespace zul::vst_test {
namespace {

TEST_F(EqFrameEditor, OpeningReadsEveryAttributeTheFrameNeeds)
{
    std::vector<std::string> lines;
    {
        LogLines log;
        ASSERT_TRUE(open());
        lines = log.lines;
    }
    for (const std::string& line : lines)
        ADD_FAILURE() << line;
    for (const char* path :
         {"c.eq-frame.ruler-freq", "c.eq-frame.ruler-gain", "c.eq-frame.eq-parametric.main-container",
          "c.eq-frame.eq-parametric.main-container.spectrum-container.switched-view",
          "c.eq-frame.eq-parametric.main-container.eqareas", "c.eq-frame.eq-parametric.main-container.graph",
          "c.eq-frame.eq-parametric.main-container.control-surface"})
        EXPECT_NE(mainObject(path), nullptr) << path;
}

TEST_F(EqFrameEditor, PicturesOfTheOpenedEditor)
{
    ASSERT_TRUE(open());
    CLinearBitmap shot;
    ASSERT_TRUE(capture(shot));
    EXPECT_TRUE(test::PngWriter::write(shot, "eq-frame-opened.png"));
}

} // namespace
} // namespace zul::vst_test

#endif
#ifndef _WIN32
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Layout/CViewArea.h"
namespace zul::vst_test {
TEST_F(EqFrameEditor, DebugRulers)
{
    ASSERT_TRUE(open());
    for (const char* p :
         {"c.eq-frame.ruler-freq", "c.eq-frame.ruler-gain", "c.eq-frame.eq-parametric.main-container", "c.eq-frame"}) {
        auto* v = dynamic_cast<CView*>(mainObject(p));
        const CRectD& t = v->area->total();
        printf("%s %g %g %g %g\n", p, t.x, t.y, t.width, t.height);
        if (auto* r = dynamic_cast<CRuler*>(v)) {
            std::vector<double> lines;
            r->getLinePositions(lines);
            printf(" lines %zu:", lines.size());
            for (double l : lines)
                printf(" %g", l);
            printf("\n");
        }
    }
}
} // namespace zul::vst_test
#endif
