#pragma once

#include "Core/CObject.h"

namespace zul {

class CView;

// Tag ui:view-color-slot: names one image-layer colour slot of its parent
// view ("slot-index", "color"), in the table the view uses, borrowed or not.
class CViewColorSlot : public CObject {
public:
    CError* init() override;

    CView* view = nullptr;
};

} // namespace zul
