#pragma once

#include "UI/Views/CView.h"

namespace zul {

// A view that fills its main clip with the colour of its first colour slot
// (the base colour, "Panel" unless "color" says otherwise, in the colour
// state painted): enough to see placement, opacity, states and look fades
// of a described tree before its real view classes exist.
class CSwatchView : public CView {
public:
    void draw() override;
};

} // namespace zul
