// A panel of 40 frames and buttons (20 of each, nine pieces of a synthetic
// image set) in a 640 x 256 window, ten tiles, repainted whole; the
// reference, timed in the same run, draws the same layers at the same
// positions and cut to the same pieces straight into one bitmap, with the
// same centre fills. The closing line prints the time per tile of each and
// their ratio.
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CPalette.h"
#include "RunTimeReporter.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Controls/Buttons/ButtonsCreators.h"
#include "UI/Controls/Buttons/CButton.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Resources/ResourcesCreators.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Views/ViewsCreators.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zul;

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Five columns by two rows of 128-pixel tiles make the ten in kTiles. The three constants have to
// change together, because kTiles is only a divisor in the closing line and is not checked against
// the window.
constexpr int kWidth = 640;
constexpr int kHeight = 256;
constexpr int kTiles = 10;

// Gives the headless renderer the tag under which Panel builds it as "window". The table has to
// finish with the end marker, since it is passed to registerTable without a length.
const CCreatorRecord kBenchCreators[] = {
    ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
    ZUL_CREATOR_TABLE_END,
};

// Runs one object through its whole start: created under the parent, given its attributes, then
// init, createChilds and initChilds. The first step to fail stops all later ones, its error is
// logged, and the caller gets null instead of a half-built object.
CObject* build(CObject& parent, const char* tag, const std::string& name, const Attrs& attrs)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name.c_str()), false);
    for (const auto& [key, value] : attrs) {
        // The test also guards child, which may still be null when addChild failed.
        if (!error)
            error = child->setAttrString(CString(key.c_str()), CString(value.c_str()), false);
    }
    if (!error)
        error = child->init();
    // Children are made only after the object's own init has succeeded, and initialised only after
    // they were made.
    if (!error)
        error = child->createChilds();
    if (!error)
        error = child->initChilds();
    CError::logAndDelete(error);
    return error ? nullptr : child;
}

// Shade s gives red s.
CColor shadeRamp()
{
    CColor ramp;
    // Only red follows the shade, while green and blue stay fixed, so a wrong shade in the picture
    // shows up as a change in red alone.
    for (int i = 0; i < CColor::kShades; ++i) {
        ramp.red[i] = uint8_t(i);
        ramp.green[i] = 90;
        ramp.blue[i] = 60;
    }
    return ramp;
}

// Makes an image with one layer of a single shade. The buffer has four bytes per pixel, all 255,
// and only the first byte of each pixel is replaced by the shade. The caller receives a raw
// pointer and has to hand it on, as the constructor does with setImage.
CImage* rectangle(int32_t width, int32_t height, uint8_t shade)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = shade;
    // The source only points into the local vector, so encode has to run before this function
    // returns and the vector is freed.
    CImageLayer::Source source;
    source.pixels = pixels.data();
    source.width = width;
    source.rows = height;
    auto* layer = new CImageLayer;
    layer->encode(1.0, 0, source, 2, false);
    auto* image = new CImage;
    image->layers.add(layer);
    return image;
}

// The shared skin, the editor's window and its panel.
struct Panel {
    // Two separate trees: shared holds the palette and the image set, root holds the window and
    // its views. The renderer, rootView and frames pointers below lead into root's tree and are
    // gone once that is destroyed, so nothing deletes them on their own.
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CHeadlessRenderer* renderer = nullptr;
    CView* rootView = nullptr;
    // Holds both kinds of view, plain frames and buttons, in the order they were built. A view
    // that could not be built or is not a CFrame is left out, so the "views" counter falls below
    // 40 when something went wrong.
    std::vector<CFrame*> frames;

    Panel()
    {
        // Every benchmark run constructs a new Panel, but the creator tables belong to the
        // process, so they are registered by the first one only.
        static bool registered = false;
        if (!registered) {
            registered = true;
            for (const CCreatorRecord* table : {kCoreCreators, kViewsCreators, kResourcesCreators, kUIParamsCreators,
                                                kControlsCreators, kButtonsCreators, kBenchCreators})
                CError::logAndDelete(CCreatorRegistry::registerTable(table));
        }
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        // Comes before the window is built, because the frames name their image set as
        // "shared::nine" and that path starts at this root.
        CObject::setSharedRoot(shared);
        CObject* pal = build(*shared, "core:object", "pal", {});
        auto palette = std::make_unique<CPalette>();
        palette->setColor(CString("Panel"), shadeRamp());
        palette->updateDefaultColor();
        // The palette is filled first and then moved into its resource object, which owns it from
        // here on.
        dynamic_cast<CPaletteObject*>(build(*pal, "palette", "bench", {}))->adoptDataSet(std::move(palette));
        auto set = std::make_unique<CImageSet>(1.0);
        const int32_t sizes[8][2] = {{6, 6}, {10, 5}, {4, 5}, {6, 8}, {10, 6}, {4, 6}, {10, 8}, {4, 8}};
        // Each piece gets its own size and its own shade, from 100 for image 0 up to 170 for image
        // 7, so the eight are told apart in the picture.
        for (int32_t i = 0; i < 8; ++i)
            set->setImage(i, rectangle(sizes[i][0], sizes[i][1], uint8_t(100 + 10 * i)));
        dynamic_cast<CImageSetObject*>(build(*shared, "imageset", "nine", {}))->adoptDataSet(std::move(set));

        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        // The window's objects all hang below "ui", which is why the root view can name its window
        // as "ui.window".
        CObject* ui = build(*root, "ui:ui-event-bridge", "ui", {});
        auto* data = dynamic_cast<CWindowSharedData*>(build(*ui, "ui:window-shared-data", "window-shared-data", {}));
        renderer = dynamic_cast<CHeadlessRenderer*>(build(*ui, "test:headless-renderer", "window", {}));
        build(*ui, "ui:dynamic-palette", "palette", {});
        // The shared data learns the renderer by its full path, so the renderer has to be in the
        // tree already. Both exist before the root view that refers to them is built.
        data->registerRenderer(renderer->fullName());
        rootView = dynamic_cast<CView*>(build(*ui, "ui:view", "root",
                                              {{"is-root-view", "1"},
                                               {"window", "ui.window"},
                                               {"palette", "bench"},
                                               {"width", std::to_string(kWidth)},
                                               {"height", std::to_string(kHeight)}}));
        renderer->setRootView(rootView);
        // Eight columns and five rows that do not overlap. View 13, for example, is in column 5
        // and row 1, so it is a button at x = 4 + 5 * 79 = 399 and y = 4 + 50 = 54. The last
        // column ends at 557 + 72 = 629 and the last row at 204 + 44 = 248, both inside the
        // window.
        for (int i = 0; i < 40; ++i) {
            const bool isButton = i % 2 == 1;
            const int x = 4 + (i % 8) * 79;
            const int y = 4 + (i / 8) * 50;
            Attrs attrs{{"placement", "overlay"},
                        {"alignment-h", "left"},
                        {"alignment-v", "top"},
                        {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
                        {"width", "72"},
                        {"height", isButton ? "24" : "44"},
                        {"image-set", "shared::nine"},
                        {"has-borders", "1"}};
            auto* frame = dynamic_cast<CFrame*>(
                build(*rootView, isButton ? "ui:button-base" : "ui:frame", "v" + std::to_string(i), attrs));
            if (frame)
                frames.push_back(frame);
        }
        // The first paint happens here, outside the timed loops. It also comes before
        // BM_PiecesStraight reads the frames' clips and piece positions, which have to be laid out
        // by then.
        CError::logAndDelete(renderer->render());
    }
    // The window goes first, because its views use the image set and palette that live in the
    // shared tree.
    ~Panel()
    {
        root->destroyTree();
        shared->destroyTree();
    }
};

// Filled by the reporter and read by main after the run. The static inside the function makes sure
// that the map exists at the first use, whoever asks first.
std::map<std::string, double>& times()
{
    static std::map<std::string, double> map;
    return map;
}

void BM_PanelRepaint(benchmark::State& state)
{
    Panel panel;
    for (auto _ : state) {
        // Marks the whole root view anew in each pass. Without it only the first pass would have
        // the full panel to paint.
        panel.rootView->invalidate();
        CError::logAndDelete(panel.renderer->render());
        benchmark::DoNotOptimize(panel.renderer->paintedSectors());
    }
    state.counters["views"] = double(panel.frames.size());
}

// The frames' own pieces and positions, drawn without the views.
void BM_PiecesStraight(benchmark::State& state)
{
    // Builds the same panel only to take the image set, clips and positions from it. The views
    // themselves are not painted inside the timed loop.
    Panel panel;
    CLinearBitmap target;
    CError::logAndDelete(target.resize(kWidth, kHeight));
    // One set serves all frames, since each was built with the same "image-set" attribute. With no
    // frames the pointer is null, but then the loop that reads it has no passes either.
    const CImageSet* set = panel.frames.empty() ? nullptr : panel.frames[0]->imageSet;
    const CColor ramp = shadeRamp();
    const CRectI whole{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        target.fillRect(whole, ramp, 0, 1.0);
        for (CFrame* frame : panel.frames) {
            for (int c = 0; c < 3; ++c) {
                for (int r = 0; r < 3; ++r) {
                    // pieceClips holds an index, which clip() turns into the view's clip. c counts
                    // columns and r rows, and the rectangle is cut down to whole pixels.
                    const CRectD& piece = frame->clip(frame->pieceClips[c][r])->rect;
                    const CRectI part{int32_t(piece.x), int32_t(piece.y), int32_t(piece.width), int32_t(piece.height)};
                    const int32_t image = CFrame::kPieceImages[c][r];
                    // A negative index marks a piece without an image, which is filled with shade
                    // 150 instead.
                    if (image < 0) {
                        target.fillRect(part, ramp, 150, 1.0);
                        continue;
                    }
                    const CImageLayer& layer = *set->image(image)->layers[0];
                    const CPointI at = frame->piecePositions[c][r];
                    // Only the middle column repeats across and only the middle row repeats down.
                    // A step of 0 means that the image is drawn once in that direction.
                    const int32_t stepX = c == 1 ? layer.geometry.fullWidth : 0;
                    const int32_t stepY = r == 1 ? layer.geometry.fullHeight : 0;
                    // A step of 0 is replaced by one longer than the part, which ends the loop
                    // after one image. With a part 6 wide and at.x on its left edge, the second x
                    // would be 7 further on and past the end. The added 1 keeps the step above
                    // zero for an empty part too.
                    for (int32_t y = at.y; y < part.y + part.height; y += stepY ? stepY : part.height + 1)
                        for (int32_t x = at.x; x < part.x + part.width; x += stepX ? stepX : part.width + 1)
                            target.drawImageLayer(layer, x, y, part, ramp, 1.0);
                }
            }
        }
        benchmark::DoNotOptimize(target.pixels());
    }
}

BENCHMARK(BM_PanelRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PiecesStraight)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv before the benchmarks run, among them the filter
    // that can leave one of the two out.
    benchmark::Initialize(&argc, argv);
    RunTimeReporter reporter(nullptr, &times());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys are the benchmark function names, so renaming a function means changing them here
    // as well. A benchmark that did not run reads as 0, because operator[] inserts an empty entry.
    const double panel = times()["BM_PanelRepaint"];
    const double straight = times()["BM_PiecesStraight"];
    // Without a reference time there is nothing to divide by, so the line is left out.
    if (straight > 0)
        std::printf("40 frames and buttons: %.2f us per tile through the views, %.2f us per tile straight: %.2f x\n",
                    panel / kTiles, straight / kTiles, panel / straight);
    benchmark::Shutdown();
    return 0;
}
