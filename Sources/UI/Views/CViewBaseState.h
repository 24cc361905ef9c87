#pragma once

#include "UI/Views/CViewBasePlacement.h"
#include "UI/Views/CViewLook.h"

namespace zul {

// The visual-state part of every view. So far it reads the colour state and
// image range a view starts with; states, commands and morphing come with
// the state machinery, whose messages answer here with success meanwhile.
class CViewBaseState : public CViewBasePlacement {
public:
    CError* init() override;
    CError* initChilds() override;

    virtual CError* onSetState(CAttrMap& attrs);
    virtual CError* onTimer();
    virtual CError* onUnsetState(CAttrMap& attrs);

    // Applies the view's state definitions; none exist yet.
    CError* applyStates() { return nullptr; }

    // The full name of the window renderer named by the root view's
    // "window", whose "render" event drives the view's animations.
    CString rendererName();

    // The look fade that painting shows: the shown look at weight
    // 1 - lookFade, the target look at weight lookFade.
    bool isLookFading = false;
    double lookFade = 0.0;
    CViewLook shownLook;
    CViewLook targetLook;
    CViewLook queuedLook;
};

} // namespace zul
