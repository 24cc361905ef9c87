#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CView;

// The alignment words of pictures ("pic-alignment-h", "pic-alignment-v"):
// "center" gives 0, the far side's word ("right", "bottom") 1, any other
// text -1 (left or top). Only the exact words select.
int32_t pictureAlignment(const CString& text, const char* farWord);

// The image range that a view's shown look draws with: the look's own, else
// the view's "image-set-range".
const CString& shownImageRange(const CView& view);

} // namespace zul
