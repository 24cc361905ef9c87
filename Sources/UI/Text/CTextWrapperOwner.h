#pragma once

namespace zul {

struct CRectD;

// What a text wrapper needs of the view that shows it: every change of what
// it shows goes there. Text views implement it; tests record it.
class CTextWrapperOwner {
public:
    // A rectangle of the text to draw again (the view first brings its clip
    // rectangles up to date).
    virtual void invalidateTextRect(const CRectD& rect) = 0;
    // The whole view to draw again.
    virtual void invalidateWholeText() = 0;
    // The view's layout area to recompute its clips (a marker came or went).
    virtual void queueTextClipUpdate() = 0;

protected:
    ~CTextWrapperOwner() = default;
};

} // namespace zul
