#pragma once

#include "Core/CTarget.h"
#include "UI/Controls/Buttons/CButton.h"

namespace zul {

class CGlobalSettings;
class CScrollerBar;

// Tag ui:scroller-pan: a button that pans the content of up to two scroller
// bars ("scroller-h", "scroller-v"). It passes its presses, moves and
// releases on to them marked "is-pan" and afterwards, unless the settings'
// tablet mode is on, puts the pointer back where the press happened. A
// double click switches the bars' snapshots instead. It answers exactly the
// names of a button.
class CScrollerPan : public CButton {
public:
    CScrollerPan() = default;
    ~CScrollerPan() override = default;

    CError* init() override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMousePressR(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* onMouseReleaseR(CAttrMap& attrs) override;

    double pressX = 0.0;
    double pressY = 0.0;
    CTarget<CGlobalSettings*> globalSettings;
    CTarget<CScrollerBar*> horizontalScroller;
    CTarget<CScrollerBar*> verticalScroller;

private:
    using BarHandler = CError* (CScrollerBar::*)(CAttrMap&);
    // The event, marked as a pan, to each bar that is found.
    CError* passToBars(CAttrMap& attrs, BarHandler handler);
    // Keeps the first error of a chain of steps; later ones are logged.
    static void keepFirstError(CError*& first, CError* error);
    void notePressPoint();
    void returnPointer();
};

} // namespace zul
