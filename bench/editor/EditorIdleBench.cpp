// What open editors cost, on the stand-in window system's virtual clock,
// timed in process CPU time:
// - idle: a second of the host's loop (idle calls at 30 per second,
//   messages pumped after each step, each editor's render timer at 40
//   passes per second) with one and with two editors open against the same
//   loop with none, in the same iterations;
// - opening: the editor's open call (the tree built, laid out and drawn)
//   and its first paint, at UI scales 1.0 and 1.5;
// - running: the window thread's time per render pass while audio plays
//   through the effect (its blocks processed between the passes, untimed),
//   so that the meters and the spectrum move, at both scales;
// each next to one copy of a back buffer of the window's size in the same
// run. The closing tables give the times and their ratios; the heading
// names the processor and the vector code the blends and fills compiled to,
// and the running table how many of the spectra drew filled (the default);
// - blocks: the memory blocks a warm editor's render tick takes on the
//   window thread, and those its audio blocks take, music playing.

#include "ProcessorModel.h"
#include "RatioReporter.h"

#include "Core/BlocksTaken.h"
#include "Core/CApplication.h"
#include "Core/CApplicationHolder.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Graphics/CLinearBitmap.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "Support/ProductApplication.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVST.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VST/VSTOpcodes.h"
#include "editorBenchResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace zul;
using namespace zul::vst;

namespace {

constexpr int kIdleCallsPerSecond = 30;

VstIntPtr ZUL_VSTCALL benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetProductString:
    case audioMasterGetVendorString:
        std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s", "Bench Host");
        return 1;
    case audioMasterSizeWindow:
        return 1;
    default:
        return 0;
    }
}

// The plug-in's application with its data in a folder of its own, two
// effects and a host window.
class Host {
public:
    static Host& instance()
    {
        static Host host;
        return host;
    }
    bool ready() const { return effects[0] && effects[1] && window; }
    AEffect* effects[2] = {};
    WindowHandle window = nullptr;

private:
    Host()
    {
        m_folder = std::filesystem::temp_directory_path() / ("bench-editor-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_folder);
        const CString root(m_folder.string().c_str());
        CLocalData::instance().setRoots(root, CString());
        CGlobalData::instance().setRoots(root, CString());
        m_holder = test::startProductApplication(editorBenchResources);
        delete m_holder->takeError();
        delete CWindowClass::instance().init(CString("Bench Editor "));
        window = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"Host",
                                               CVisibleWindows::kStylePopup, WindowRect{0, 0, 1000, 800}, nullptr);
        for (AEffect*& effect : effects)
            effect = CAudioWrapperVST::createEffect(&benchHost, nullptr);
    }
    std::filesystem::path m_folder;
    std::unique_ptr<CApplicationHolder> m_holder;
};

CWindowRenderer* rendererOf(AEffect* effect)
{
    auto* editor = static_cast<CAudioWrapperVSTEditor*>(CVSTEffectBase::ofRecord(effect)->editor());
    return dynamic_cast<CWindowRenderer*>(editor->renderer());
}

int32_t passesOf(AEffect* effect)
{
    CWindowRenderer* renderer = rendererOf(effect);
    return renderer ? renderer->renderPassCount() : 0;
}

// The spectra the editor's main window shows, and how many of them draw
// filled.
void countSpectra(AEffect* effect, int& shown, int& filled)
{
    shown = filled = 0;
    CWindowRenderer* renderer = rendererOf(effect);
    CSectorMap* map = renderer ? renderer->sectorMap() : nullptr;
    std::vector<const CSpectrum*> seen;
    for (int index = 0; map && index < map->columns() * map->rows(); ++index)
        for (CView* view : map->sectorAt(index)->views) {
            const auto* spectrum = dynamic_cast<const CSpectrum*>(view);
            if (!spectrum || !spectrum->isShownInWindow() ||
                std::find(seen.begin(), seen.end(), spectrum) != seen.end())
                continue;
            seen.push_back(spectrum);
            ++shown;
            filled += spectrum->isFilled() ? 1 : 0;
        }
}

// The widest vector extension the build lets the compiler use for the
// blends' and fills' loops.
const char* vectorCode()
{
#if defined(__AVX512F__)
    return "AVX-512";
#elif defined(__AVX2__)
    return "AVX2";
#elif defined(__AVX__)
    return "AVX";
#elif defined(__SSE4_1__)
    return "SSE4.1";
#elif defined(__SSE2__)
    return "SSE2";
#else
    return "scalar";
#endif
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One second of the host's loop; its process CPU time.
double hostSecond(Host& host)
{
    const double start = processCpuSeconds();
    for (int step = 0; step < kIdleCallsPerSecond; ++step) {
        CStandInTimerDriver::advance(step % 3 == 2 ? 34 : 33);
        CWindowSystem::pumpMessages();
        for (AEffect* effect : host.effects)
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    return processCpuSeconds() - start;
}

// Each iteration: a second of the loop with every editor closed (the
// reference), then one with the first n editors open; opening and closing
// are not timed.
void BM_IdleEditors(benchmark::State& state)
{
    Host& host = Host::instance();
    if (!host.ready()) {
        state.SkipWithError("the application, the effects or the host window did not start");
        return;
    }
    const auto open = static_cast<int>(state.range(0));
    double loopSeconds = 0, editorSeconds = 0;
    int64_t passes = 0;
    for (auto _ : state) {
        loopSeconds += hostSecond(host);
        for (int i = 0; i < open; ++i)
            host.effects[i]->dispatcher(host.effects[i], effEditOpen, 0, 0, host.window, 0.0f);
        const int32_t before = passesOf(host.effects[0]);
        editorSeconds += hostSecond(host);
        passes += passesOf(host.effects[0]) - before;
        for (int i = 0; i < open; ++i)
            host.effects[i]->dispatcher(host.effects[i], effEditClose, 0, 0, nullptr, 0.0f);
    }
    const double n = double(state.iterations());
    state.counters["loop_us"] = loopSeconds / n * 1e6;
    state.counters["editors_us"] = editorSeconds / n * 1e6;
    state.counters["ratio"] = loopSeconds > 0 ? editorSeconds / loopSeconds : 0.0;
    state.counters["passes"] = double(passes) / n;
}

BENCHMARK(BM_IdleEditors)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The editor's window at the scale given in hundredths; false when it did
// not open.
bool openAtScale(Host& host, int64_t hundredths)
{
    CApplicationHolder::applyUIScale(CString(std::to_string(double(hundredths) / 100.0).c_str()));
    return host.effects[0]->dispatcher(host.effects[0], effEditOpen, 0, 0, host.window, 0.0f) == 1;
}

void closeEditor(Host& host)
{
    host.effects[0]->dispatcher(host.effects[0], effEditClose, 0, 0, nullptr, 0.0f);
    CApplicationHolder::applyUIScale(CString("1.0"));
}

// One copy of a back buffer of the main window's size at the scale, in
// microseconds of process CPU time (the mean of a few). Between buffers
// already written once when warm: the first writes of new pages cost the
// system more than the copy, and a window's back buffer is written every
// frame.
double backBufferCopyMicros(int64_t hundredths, bool warm = false)
{
    constexpr int kCopies = 20;
    CLinearBitmap back, front;
    const auto width = int32_t(770 * hundredths / 100), height = int32_t(630 * hundredths / 100);
    delete back.resize(width, height);
    delete front.resize(width, height);
    if (warm) {
        std::fill(back.pixels(), back.pixels() + size_t(back.stride()) * size_t(height), uint8_t(1));
        front.copyFrom(back);
    }
    const double start = processCpuSeconds();
    for (int i = 0; i < kCopies; ++i) {
        front.copyFrom(back);
        benchmark::DoNotOptimize(front.pixelAt(0, 0));
    }
    return (processCpuSeconds() - start) / kCopies * 1e6;
}

void BM_OpenEditor(benchmark::State& state)
{
    Host& host = Host::instance();
    if (!host.ready()) {
        state.SkipWithError("the application, the effects or the host window did not start");
        return;
    }
    double openSeconds = 0, copyMicros = 0, blocks = 0;
    for (auto _ : state) {
        const uint32_t blocksBefore = blocksTaken();
        const double start = processCpuSeconds();
        if (!openAtScale(host, state.range(0))) {
            state.SkipWithError("the editor did not open");
            return;
        }
        CWindowSystem::pumpMessages();
        openSeconds += processCpuSeconds() - start;
        blocks += double(blocksTaken() - blocksBefore);
        closeEditor(host);
        copyMicros += backBufferCopyMicros(state.range(0));
    }
    const double n = double(state.iterations());
    state.counters["open_us"] = openSeconds / n * 1e6;
    state.counters["copy_us"] = copyMicros / n;
    state.counters["ratio"] = copyMicros > 0 ? openSeconds * 1e6 / copyMicros : 0.0;
    state.counters["blocks"] = blocks / n;
}

BENCHMARK(BM_OpenEditor)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

// A music-like signal: pink-ish noise (white noise through a one-pole low
// pass) swelling over two seconds, and a bass tone.
class BenchSignal {
public:
    void fill(float* left, float* right, int frames)
    {
        for (int i = 0; i < frames; ++i, ++m_frame) {
            m_seed = m_seed * 1664525u + 1013904223u;
            const double white = double(m_seed >> 8) / double(1u << 24) * 2.0 - 1.0;
            m_low = 0.95 * m_low + 0.05 * white;
            const double t = double(m_frame) / 44100.0;
            const double gain = 0.05 + 0.25 * (0.5 + 0.5 * std::sin(3.14159265358979 * t));
            const double tone = 0.3 * std::sin(2.0 * 3.14159265358979 * 55.0 * t);
            left[i] = float(gain * (4.0 * m_low + 0.3 * white + tone));
            right[i] = float(gain * (3.0 * m_low + 0.3 * white + tone));
        }
    }

private:
    uint32_t m_seed = 22222;
    double m_low = 0;
    int64_t m_frame = 0;
};

// The host's first effect started at 44.1 kHz in blocks of `block` frames,
// its editor open at the benchmark's scale; null, with the benchmark marked
// as skipped, where that cannot be had.
AEffect* startPlayingEditor(benchmark::State& state, Host& host, int block)
{
    if (!host.ready()) {
        state.SkipWithError("the application, the effects or the host window did not start");
        return nullptr;
    }
    AEffect* effect = host.effects[0];
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, block, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    if (!openAtScale(host, state.range(0))) {
        state.SkipWithError("the editor did not open");
        return nullptr;
    }
    return effect;
}

// Each iteration: a second of the loop with the editor open and the audio
// playing, 40 render ticks of 25 ms, each after the audio blocks due by
// then; only the window thread's part is timed.
void BM_RunningEditor(benchmark::State& state)
{
    constexpr int kBlock = 512;
    Host& host = Host::instance();
    AEffect* effect = startPlayingEditor(state, host, kBlock);
    if (!effect)
        return;
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
        in[c].assign(kBlock, 0.0f);
        out[c].assign(kBlock, 0.0f);
    }
    BenchSignal signal;
    int64_t framesPlayed = 0, ticks = 0, passes = 0;
    double uiSeconds = 0, copyMicros = 0;
    for (auto _ : state) {
        for (int tick = 0; tick < 40; ++tick, ++ticks) {
            for (; framesPlayed < (ticks + 1) * 44100 / 40; framesPlayed += kBlock) {
                signal.fill(in[0].data(), in[1].data(), kBlock);
                float* ins[2] = {in[0].data(), in[1].data()};
                float* outs[2] = {out[0].data(), out[1].data()};
                effect->processReplacing(effect, ins, outs, kBlock);
            }
            const int32_t before = passesOf(effect);
            const double start = processCpuSeconds();
            CStandInTimerDriver::advance(25);
            CWindowSystem::pumpMessages();
            if (tick % 4 == 0)
                effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
            uiSeconds += processCpuSeconds() - start;
            passes += passesOf(effect) - before;
        }
        copyMicros += backBufferCopyMicros(state.range(0), true);
    }
    int spectra = 0, filled = 0;
    countSpectra(effect, spectra, filled);
    closeEditor(host);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    const double n = double(state.iterations());
    const double frameMicros = passes > 0 ? uiSeconds * 1e6 / double(passes) : 0.0;
    state.counters["frame_us"] = frameMicros;
    state.counters["copy_us"] = copyMicros / n;
    state.counters["ratio"] = copyMicros > 0 ? frameMicros / (copyMicros / n) : 0.0;
    state.counters["passes"] = double(passes) / n;
    state.counters["core_pct"] = uiSeconds / n * 100.0;
    state.counters["spectra"] = spectra;
    state.counters["filled"] = filled;
    if (filled < spectra || spectra == 0)
        state.SkipWithError("the spectrum does not draw filled, as a new instance's editor does");
}

BENCHMARK(BM_RunningEditor)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

// Memory blocks (the framework's pools and large blocks alike) that a warm
// editor takes per 25 ms render tick on the window thread, and that the
// audio blocks of the tick take, music playing; after two seconds of warming.
void BM_EditorBlocksPerTick(benchmark::State& state)
{
    constexpr int kBlock = 512, kWarmTicks = 80, kTicks = 40;
    Host& host = Host::instance();
    AEffect* effect = startPlayingEditor(state, host, kBlock);
    if (!effect)
        return;
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
        in[c].assign(kBlock, 0.0f);
        out[c].assign(kBlock, 0.0f);
    }
    BenchSignal signal;
    int64_t framesPlayed = 0, ticks = 0;
    double windowBlocks = 0, audioBlocks = 0, measured = 0;
    auto tick = [&](bool count) {
        uint32_t before = blocksTaken();
        for (; framesPlayed < (ticks + 1) * 44100 / 40; framesPlayed += kBlock) {
            signal.fill(in[0].data(), in[1].data(), kBlock);
            float* ins[2] = {in[0].data(), in[1].data()};
            float* outs[2] = {out[0].data(), out[1].data()};
            effect->processReplacing(effect, ins, outs, kBlock);
        }
        const uint32_t audio = blocksTaken() - before;
        before = blocksTaken();
        CStandInTimerDriver::advance(25);
        CWindowSystem::pumpMessages();
        if (ticks % 4 == 0)
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        const uint32_t window = blocksTaken() - before;
        ++ticks;
        if (count) {
            audioBlocks += audio;
            windowBlocks += window;
            ++measured;
        }
    };
    for (int i = 0; i < kWarmTicks; ++i)
        tick(false);
    for (auto _ : state)
        for (int i = 0; i < kTicks; ++i)
            tick(true);
    closeEditor(host);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    state.counters["window_blocks"] = measured > 0 ? windowBlocks / measured : 0.0;
    state.counters["audio_blocks"] = measured > 0 ? audioBlocks / measured : 0.0;
}

BENCHMARK(BM_EditorBlocksPerTick)->Arg(100)->Arg(150)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("processor: %s\nblends and fills: loops compiled for %s\n", processorModel().c_str(), vectorCode());
    benchmark::AddCustomContext("processor", processorModel());
    RatioReporter reporter;
    reporter.addTable("BM_IdleEditors",
                      "Process CPU time per second of the host's loop, n idle editors open against none, same run",
                      {{"loop us", "loop_us", "%12.1f"},
                       {"editors us", "editors_us", "%12.1f"},
                       {"ratio", "ratio", "%12.1f"},
                       {"passes/s", "passes", "%12.1f"}});
    reporter.addTable(
        "BM_OpenEditor",
        "Process CPU time of the editor's open call and first paint, against one copy of a back "
        "buffer of the window's size, by UI scale in hundredths, same run; blocks are the memory blocks the "
        "opening takes",
        {{"open us", "open_us", "%12.1f"},
         {"copy us", "copy_us", "%12.1f"},
         {"ratio", "ratio", "%12.1f"},
         {"blocks", "blocks", "%12.0f"}});
    reporter.addTable("BM_RunningEditor",
                      "The window thread's process CPU time per render pass with audio playing (meters and "
                      "spectrum running), against one copy of a back buffer of the window's size (buffers written "
                      "before), by UI scale in "
                      "hundredths, same run; core % is the window thread's share of one core",
                      {{"frame us", "frame_us", "%12.1f"},
                       {"copy us", "copy_us", "%12.1f"},
                       {"ratio", "ratio", "%12.2f"},
                       {"passes/s", "passes", "%12.1f"},
                       {"core %", "core_pct", "%12.2f"},
                       {"filled", "filled", "%8.0f"},
                       {"spectra", "spectra", "%8.0f"}});
    reporter.addTable("BM_EditorBlocksPerTick",
                      "Memory blocks taken per 25 ms render tick of a warm editor with music playing: on the window "
                      "thread, and by the tick's audio blocks, by UI scale in hundredths",
                      {{"window", "window_blocks", "%12.2f"}, {"audio", "audio_blocks", "%12.2f"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
