#pragma once

#include <cstdint>

namespace zul::test {

// The envelope's settings in parameter order: invert, attack, release, dyn, envattack, envrelease.
struct EnvelopeSettings {
    int invert;
    double attack, release, dyn, envAttack, envRelease;
};

// A stretch of noise at two levels under one set of settings, optionally after a clear.
struct EnvelopeSegment {
    int32_t length;
    double levelA, levelB;
    EnvelopeSettings settings;
    bool clearFirst;
};

// Input A and B are level x the next values of a 32-bit linear congruential
// generator (x 1664525 + 1013904223, the top 24 bits as a fraction), A first.
struct EnvelopeScenario {
    const char* name;
    double sampleRate;
    uint32_t seed;
    const EnvelopeSegment* segments;
    int32_t segmentCount;
    const double* output;
    int32_t sampleCount;
};

class EnvelopeNoise {
public:
    explicit EnvelopeNoise(uint32_t seed) : m_state(seed) {}
    double next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) * (1.0 / 16777216.0);
    }

private:
    uint32_t m_state;
};

} // namespace zul::test
