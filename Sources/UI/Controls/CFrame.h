#pragma once

#include "UI/Views/CView.h"

namespace zul {

// Tags ui:frame and ui:shadow: a view drawn as a frame of nine image pieces.
// So far it reads its two frame attributes and keeps them; the pieces are
// not cut or drawn yet, so a frame shows what a plain view shows. It is the
// base of the window drag frame and of the views derived from it.
class CFrame : public CView {
public:
    CFrame() = default;

    CError* init() override;

    // "has-borders" and "is-fixed-frame", read once at initialisation; a
    // later change of either attribute has no effect.
    bool hasBorders = true;
    bool isFixedFrame = false;
};

} // namespace zul
