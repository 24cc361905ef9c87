#pragma once

#include "UI/Views/CView.h"

namespace zul {

// The base of every view that shows or edits text. The window layer knows
// text views only by this class: a right press on one leaves the key focus
// where it is, and only text views auto-click. The text view of the text
// library, which sits above the window layer, derives from it; it adds
// nothing to a view.
class CTextViewBase : public CView {};

} // namespace zul
