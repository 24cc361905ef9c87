#pragma once

#include "UI/Text/CTextView.h"

namespace zul {

// A one-line label whose text may be wider than the view: while the
// pointer is over it the text slides to follow the pointer's x with an eased
// motion (50 steps a second from the "timer-tag" timer), and slides back
// when the pointer leaves; the children ".auto-scroll-arrow-left" and
// "-right" take the state "show" while text lies beyond their edge, and the
// text is clipped beside them. Views derived from it give it a creator and
// call registerMembers.
class CTextViewAutoScroll : public CTextView {
public:
    static constexpr double kTimerFps = 50;
    // Window pixels at UI scale 1 that the text clip leaves beside a shown
    // arrow.
    static constexpr double kLeftInset = 11;
    static constexpr double kRightInset = 12;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    CError* onMouseEnter() override;
    CError* onMouseExit() override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    CError* updateCompactSize() override;
    virtual CError* onAutoScrollTimer();

    // One step of the motion.
    CError* stepAutoScroll();
    // Measures how much wider than the view the text is.
    CError* updateOverflow();

    CView* leftArrow = nullptr;
    CView* rightArrow = nullptr;
    uint8_t isLeftArrowShown = 0;
    uint8_t isRightArrowShown = 0;
    uint8_t isStopRequested = 0;
    double overflow = 0;
    double level = 0;
    double target = 0;
    CObject* timer = nullptr;

private:
    CError* showArrow(CView* arrow, uint8_t& shown, bool wanted, bool morph, bool& changed);
    void layOutTextClip();
    CError* resetFittingText();
};

} // namespace zul
