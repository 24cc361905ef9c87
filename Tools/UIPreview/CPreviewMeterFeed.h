#pragma once

#include "Core/CObject.h"

namespace zul {

// Tag preview:meter-feed: hands the listeners of a level meter on the page
// ("meter") meter items as the visualisation exchange would, so that the
// meter shows levels without an instance. "levels" and "peaks" hold one dB
// value per channel (space-separated); with "steps" above 1 each channel
// first rises from "from" dB to its level in that many items, 50 ms apart,
// which a meter in density mode shows as where the level has been. The
// first render pass of the window "ui.window" gets one item per channel at
// "from" dB, so that the meter knows its channels when it is laid out; the
// rest go in at the second (histograms start afresh when the lamp count
// changes).
class CPreviewMeterFeed : public CObject {
public:
    static void declareMembers(CClassInfo* info);

    CError* initChilds() override;
    virtual CError* onRender();

private:
    void feed(bool priming);

    int m_passes = 0;
};

} // namespace zul
