/*
 * Resolves picture alignment words to -1, 0 or 1 and picks the image range to draw with, keeping
 * no state.
 */
#include "UI/Controls/PictureAlignment.h"

#include "UI/Views/CView.h"

namespace zul {

int32_t pictureAlignment(const CString& text, const char* farWord)
{
    if (text == "center")
        return 0;
    return text == farWord ? 1 : -1;
}

const CString& shownImageRange(const CView& view)
{
    return view.shownLook.imageSetRange.isEmpty() ? view.imageRange : view.shownLook.imageSetRange;
}

} // namespace zul
