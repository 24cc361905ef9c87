#include "UIPreview/CPreviewView.h"

#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"

namespace zul {

// The scale is set before the children are built, so that every size they
// read from their attributes is scaled.
CError* CPreviewView::init()
{
    if (CError* error = CSwatchView::init())
        return error;
    const double scale = getAttrDouble(CString("preview-ui-scale"), 0.0);
    if (area && !parentPlacement && scale > 0)
        area->store().setUIScale(scale);
    return nullptr;
}

} // namespace zul
