#pragma once

// Frames, pictures and buttons in the headless window of the view tests:
// the palette "test" whose colour "Panel" gives every shade s the red value
// s (green 100, blue 50), so that a pixel's red byte tells which image drew
// it, image sets made of plain rectangles, a recorder of the commands that
// buttons run ("ui.recorder") and the mouse messages as the window sends
// them.

#include "Core/Object/ObjectTestSupport.h"
#include "UI/Params/CDynListObject.h"
#include "ViewsTestSupport.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zul::buttons_test {

using views_test::node;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// One image of a synthetic set: a width x height rectangle, one layer in
// colour slot 0, each pixel of the shade that shadeAt gives (default: shade
// throughout).
struct ImageShape {
    int32_t index;
    int32_t width;
    int32_t height;
    int32_t shade;
    std::function<int32_t(int32_t x, int32_t y)> shadeAt = nullptr;
};

// The shade of image i of the nine-piece set "shared::nine": 100 + 10 i.
constexpr int32_t nineShade(int32_t image)
{
    return 100 + 10 * image;
}

// Tag test:item-list: a dynamic list whose items the test sets.
class CTestItemList : public CDynListObject {
public:
    CError* getListItems(int32_t listId, CStringList& out) override;
    CError* setItems(std::vector<std::string> newItems);
    std::vector<std::string> items;
};

// Tag test:plugin-control: what the A/B button asks to swap the states,
// answering "on-ab"; with fail set it refuses.
class CTestPluginControl : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onAB();
    int swaps = 0;
    bool fail = false;
};

// Registers a creator table the first time it is named.
void registerOnce(const CCreatorRecord* table);

class ControlsViewTest : public views_test::ViewsTest {
protected:
    void SetUp() override;
    // The creators of the controls, the buttons, the UI parameters and the
    // test classes, registered once.
    static void registerControlClasses();
    void addRecorder();

    // Adds the image set "shared::<name>", with the named ranges given as
    // name and first image.
    void addImageSet(const char* name, const std::vector<ImageShape>& images,
                     const std::vector<std::pair<const char*, int32_t>>& ranges = {});
    // The nine pieces: corners 10 x 8 (6), 4 x 8 (7), 10 x 6 (4), 4 x 6 (5),
    // edges 6 x 8 (3, top), 6 x 6 (0, bottom), 10 x 5 (1, left), 4 x 5
    // (2, right); image i has shade nineShade(i).
    static std::vector<ImageShape> ninePieces();
    // The root view "ui.root" (palette "test", w x h) holding children.
    std::string buildRoot(std::vector<CodeNode> children, int width = 256, int height = 128);
    // One render pass; the window's picture after it.
    void render();
    // Red byte of the window pixel (the shade that drew it; 0 where nothing
    // did).
    int red(int x, int y) const;
    // The red bytes of a row from x over count pixels.
    std::vector<int> reds(int x, int y, int count) const;

    // Mouse messages as the window's routing sends them.
    static CError* mouse(CView& view, const char* name, std::vector<std::pair<const char*, int>> attrs = {});
    // What the recorder saw: the "what" of each recorded event.
    std::vector<std::string> recorded() const;
    void clearRecorded();

    // A command on event of the view that records what.
    static CodeNode recordOn(const char* event, const char* what);

    views_test::CEventRecorder* recorder = nullptr;
    CLinearBitmap window;
};

} // namespace zul::buttons_test
