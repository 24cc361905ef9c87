#pragma once

// The instances the wrapper benchmarks time: ours, built as the plug-in is and
// resumed for stereo at 44.1 kHz, and the peer's, each with its own state,
// and the stereo noise they process.

#include "BatchTimer.h"
#include "CBenchVSTHost.h"
#include "EqualizerSettings.h"
#include "PeerEqualizer.h"

#include "Audio/Processes/CAudioProcess.h"
#include "Core/CApplication.h"
#include "Core/CApplicationHolder.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CString.h"
#include "Product/ProductCreators.h"
#include "VST/CAudioWrapperVST.h"
#include "VST/VSTOpcodes.h"
#include "benchResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace wrapper_bench {

using namespace zul;
using namespace zul::vst;

inline VstIntPtr ZUL_VSTCALL benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetProductString:
    case audioMasterGetVendorString:
        std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s", "Bench Host");
        return 1;
    default:
        return 0;
    }
}

// The plug-in's application, started once as its first entry call would,
// with its application data in a folder of its own.
class Application {
public:
    static bool start(std::string& error)
    {
        static Application app;
        error = app.m_error;
        return app.m_error.empty();
    }

private:
    Application()
    {
        m_folder = std::filesystem::temp_directory_path() / ("bench-wrapper-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_folder);
        const CString root(m_folder.string().c_str());
        CLocalData::instance().setRoots(root, CString());
        CGlobalData::instance().setRoots(root, CString());
        CApplicationParts parts;
        parts.creatorTables = kProductCreatorTables;
        parts.resources = benchResources;
        CApplication::setParts(parts);
        m_holder = std::make_unique<CApplicationHolder>();
        if (CError* e = m_holder->takeError()) {
            CString text;
            CError::extractText(e, text, false);
            for (int i = 0; i < text.length(); ++i)
                m_error += static_cast<char>(text.at(i));
        }
    }
    ~Application()
    {
        m_holder.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path m_folder;
    std::unique_ptr<CApplicationHolder> m_holder;
    std::string m_error;
};

// Stereo noise and an output of one block.
struct Signal {
    explicit Signal(int frames, float level = 0.5f, unsigned seed = 7)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> noise(-level, level);
        for (int c = 0; c < 2; ++c) {
            in[c].resize(frames);
            out[c].resize(frames);
            for (float& x : in[c])
                x = noise(random);
        }
    }
    void silence()
    {
        for (auto& channel : in)
            std::fill(channel.begin(), channel.end(), 0.0f);
    }
    float** inputs()
    {
        pin[0] = in[0].data();
        pin[1] = in[1].data();
        return pin;
    }
    float** outputs()
    {
        pout[0] = out[0].data();
        pout[1] = out[1].data();
        return pout;
    }
    std::vector<float> in[2], out[2];
    float* pin[2];
    float* pout[2];
};

// One instance of ours, resumed for stereo at 44.1 kHz.
class Ours {
public:
    ~Ours()
    {
        if (m_effect)
            m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
    }
    bool open(const EqualizerSettings& settings, int block, std::string& error)
    {
        if (!Application::start(error))
            return false;
        m_effect = CAudioWrapperVST::createEffect(&benchHost, nullptr);
        if (!m_effect) {
            error = "the effect was not created";
            return false;
        }
        m_object = static_cast<CAudioWrapperVST*>(vst::CVSTEffectBase::ofRecord(m_effect));
        if (!applySettings(*m_object, settings, error))
            return false;
        dispatch(effSetSampleRate, 0, static_cast<float>(kPeerSampleRate));
        dispatch(effSetBlockSize, block);
        dispatch(effSetProcessPrecision, kVstProcessPrecision32);
        dispatch(effMainsChanged, 1);
        return true;
    }
    // The rate the equalizer's bands run at, as the upsampler announced it;
    // 0 before the first block or without an equalizer.
    double bandRate() const
    {
        const auto* main = dynamic_cast<const CAudioProcess*>(m_object->mainProcess);
        const CAudioProcessBase* eq = main ? main->childProcess(CString("modTavelEQ")) : nullptr;
        return eq ? eq->inputSampleRate() : 0.0;
    }
    // The lines its blocks ask for first where they are cold.
    const CAudioProcessHotLines& hotLines() const { return m_object->hotLines(); }
    // The host's call through the effect record (its floating-point guard included).
    void call(Signal& s, int frames) { m_effect->processReplacing(m_effect, s.inputs(), s.outputs(), frames); }
    // The instance wrapper's processing beneath the call.
    void process(Signal& s, int frames)
    {
        m_object->processBlock(reinterpret_cast<const void* const*>(s.inputs()),
                               reinterpret_cast<void* const*>(s.outputs()), frames);
    }

private:
    void dispatch(VstInt32 opcode, VstIntPtr value = 0, float opt = 0.0f)
    {
        m_effect->dispatcher(m_effect, opcode, 0, value, nullptr, opt);
    }
    AEffect* m_effect = nullptr;
    CAudioWrapperVST* m_object = nullptr;
};

class Peer {
public:
    bool open(int bands, int block, std::string& error)
    {
        if (!m_host.load(peerLibrary(bands))) {
            error = "peer not installed (scripts/setup bench): " + m_host.error();
            return false;
        }
        if (!setPeerBands(m_host, bands, error)) {
            error = "peer refused " + error;
            return false;
        }
        m_host.start(kPeerSampleRate, block);
        return true;
    }
    void process(Signal& s, int frames) { m_host.process(s.inputs(), s.outputs(), frames); }

private:
    CBenchVSTHost m_host;
};

// After one block: whether the bands run at the oversampled rate (a setting
// that did not reach them would time 1x twice); false with the rate found.
inline bool reachesBandRate(Ours& ours, int oversampling, int block, std::string& error)
{
    Signal probe(block);
    ours.process(probe, block);
    const double expected = kPeerSampleRate * oversampling;
    if (ours.bandRate() == expected)
        return true;
    error = "the bands run at " + std::to_string(ours.bandRate()) + " Hz, not " + std::to_string(expected);
    return false;
}

// The counters of a race of ours (contender 0) against the peer (1), per call of block frames.
inline void setRatioCounters(benchmark::State& state, const BatchTimer& timer, int block)
{
    const double ours = timer.median(0), peer = timer.median(1);
    state.counters["ours_us"] = ours / 1000;
    state.counters["peer_us"] = peer / 1000;
    state.counters["ratio"] = timer.medianRatio(0, 1);
    state.counters["ratio_q1"] = timer.ratioQuantile(0, 1, 0.25);
    state.counters["ratio_q3"] = timer.ratioQuantile(0, 1, 0.75);
    state.counters["ours_xrt"] = block / kPeerSampleRate / (ours * 1e-9);
}

} // namespace wrapper_bench
