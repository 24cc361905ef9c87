#pragma once

#include "VST/VSTEffect.h"

#include <string>
#include <vector>

// A minimal VST 2.4 host for benchmarks: loads one effect from a shared
// library, sets its parameters by their display values (so no knowledge of
// the effect's internal value mapping is needed), and runs its replacing
// process call on stereo blocks.
class CBenchVSTHost {
public:
    CBenchVSTHost() = default;
    CBenchVSTHost(const CBenchVSTHost&) = delete;
    CBenchVSTHost& operator=(const CBenchVSTHost&) = delete;
    ~CBenchVSTHost();

    // False with a reason in error() when the library or its effect is unusable.
    bool load(const std::string& path);
    const std::string& error() const { return m_error; }
    zul::vst::AEffect* effect() const { return m_effect; }

    // The index of the parameter of that name, or -1.
    int findParam(const std::string& name) const;
    std::string paramDisplay(int index) const;
    // Finds by bisection the normalized value whose display reads the
    // target number (the display must grow with the value); false when the
    // parameter is unknown or the target lies outside its range.
    bool setParamNumber(const std::string& name, double target);
    // Scans the normalized range for a value whose display starts with the text.
    bool setParamChoice(const std::string& name, const std::string& text);

    void start(double sampleRate, int blockSize);
    void process(float** inputs, float** outputs, int frames);

private:
    zul::vst::VstIntPtr dispatch(int opcode, int index = 0, zul::vst::VstIntPtr value = 0, void* ptr = nullptr,
                                 float opt = 0.0f) const;
    double displayNumber(int index, float value) const;

    void* m_library = nullptr;
    zul::vst::AEffect* m_effect = nullptr;
    bool m_started = false;
    std::string m_error;
};
