#pragma once

namespace zul {

struct CTRVEKEnvelopeState;

// The envelope's parameter values as its module reads them (each member
// starts at what is used when the parameter has no value).
struct CModTavelEnvEQSettings {
    double invert = 0.0;
    double attack = 0.005;
    double release = 0.1;
    double dyn = 1.0;
    double envAttack = 0.001;
    double envRelease = 0.01;

    // Writes the settings of a new record; the envelope kernels fill in the rest.
    void writeRecord(CTRVEKEnvelopeState& record) const;
};

} // namespace zul
