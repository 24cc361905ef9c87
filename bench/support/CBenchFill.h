#pragma once

#include "Graphics/CColor.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul::bench {

// A view of the window benchmarks that fills its clip with one colour.
class CBenchFill : public CView {
public:
    void draw() override
    {
        CColor color;
        for (int i = 0; i < CColor::kShades; ++i) {
            color.red[i] = uint8_t(40 + zIndex % 200);
            color.green[i] = 90;
            color.blue[i] = 160;
        }
        fillClip(0, color, 255);
    }
};

} // namespace zul::bench
