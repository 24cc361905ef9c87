#pragma once

#include "UI/Views/CView.h"

namespace zul {

// The base of every view that shows or edits text. The window layer knows
// text views only by this class: a right press on one leaves the key focus
// where it is, and only text views auto-click. The text classes, which sit
// above the window layer, derive from it; it adds nothing to a view.
class CTextView : public CView {};

} // namespace zul
