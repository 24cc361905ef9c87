/*
 * Asks the open plug-in for a view's rectangle by its path, turns fractions of it into screen
 * points for gestures, and limits the comparison of two captures to it.
 */
#include "EditorViews.h"

#include "VST/VSTOpcodes.h"
#include "VST/VSTViewRectQuery.h"

#include <algorithm>
#include <cmath>

namespace testhost {

using namespace zul::vst;

bool findView(AEffect* effect, const std::string& path, ViewRect& found)
{
    VstViewRectQuery query = {};
    query.path = path.c_str();
    if (effect->dispatcher(effect, effVendorSpecific, kVendorEditorIndex, kVendorViewRectValue, &query, 0.0f) != 1)
        return false;
    found = {query.left, query.top, query.width, query.height, static_cast<HWND>(query.window)};
    // A view without area counts as not found, although found has been overwritten by then.
    return found.width > 0 && found.height > 0;
}

POINT screenPoint(const ViewRect& view, double fx, double fy)
{
    // With left 100 and width 50, fx 0.5 gives 125; 1.0 gives 150, one past the last column.
    POINT point = {view.left + static_cast<LONG>(std::lround(view.width * fx)),
                   view.top + static_cast<LONG>(std::lround(view.height * fy))};
    ClientToScreen(view.window, &point);
    return point;
}

long differingPixels(const Capture& a, const Capture& b, const ViewRect& view)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    long count = 0;
    const int right = std::min(a.width, view.left + view.width), bottom = std::min(a.height, view.top + view.height);
    for (int y = std::max(0, view.top); y < bottom; ++y)
        for (int x = std::max(0, view.left); x < right; ++x) {
            const size_t i = static_cast<size_t>(y) * a.width + x;
            // The mask leaves out the top byte, so only the lower three bytes decide.
            count += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
        }
    return count;
}

ViewRect wholeOf(const Capture& capture, HWND window)
{
    return {0, 0, capture.width, capture.height, window};
}

} // namespace testhost
