#pragma once

namespace zul {

struct CTRVEKSaturationState;

// The saturation's parameter values as its module reads them (each member
// starts at what is used when the parameter has no value), and how they go
// into the block that the saturation kernels run on.
struct CModGlowvaneSettings {
    double ratioA = 1.0;
    double ratioB = 1.0;
    double kneeA = 1.0;
    double kneeB = 1.0;
    double biasI = 0.0;
    double biasV = 0.0;
    double gainI = 1.0;
    double gainV = 1.0;
    double autoGainPoint = 1.0;
    double feedFrequency = 1000.0;
    double feedInvert = 0.0;
    double type = 0.0;
    double makeupGain = 1.0;

    // Type 1: the blend follows the fast part of the side input, scaled by the makeup gain.
    bool feedsForward() const { return type >= 0.5; }
    bool invertsFeed() const { return feedInvert > 0.5; }

    // Writes the settings of the block; TRVEK_glowvanei derives the rest.
    //
    // Type 1 takes the fast part of the side input as the input minus a
    // smoothed copy of it. Inverting the smoother's coefficient would put its
    // pole outside the unit circle and the copy would grow without bound, so
    // for type 1 the inverted feed inverts the fast part instead: the same
    // stable smoother, the blend moved the other way.
    void writeBlock(CTRVEKSaturationState& block) const;
};

} // namespace zul
