// What open editors cost while nothing changes: a second of the host's loop
// on the stand-in window system's virtual clock (idle calls at 30 per
// second, messages pumped after each step, each editor's render timer at 40
// passes per second), timed in process CPU time, with one and with two
// editors open against the same loop with none, in the same iterations; the
// closing table gives both times and their ratio.

#include "../fft/RatioReporter.h"

#include "VST/CAudioWrapperVST.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VST/VSTOpcodes.h"
#include "Core/CApplication.h"
#include "Core/CApplicationHolder.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "ProductApplication.h"
#include "UI/CWindowClass.h"
#include "UI/Windows/CWindowRenderer.h"
#include "editorBenchResources.h"

#include <benchmark/benchmark.h>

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

int32_t passesOf(AEffect* effect)
{
    auto* editor = static_cast<CAudioWrapperVSTEditor*>(CVSTEffectBase::ofRecord(effect)->editor());
    auto* renderer = dynamic_cast<CWindowRenderer*>(editor->renderer());
    return renderer ? renderer->renderPassCount() : 0;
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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.addTable("BM_IdleEditors",
                      "Process CPU time per second of the host's loop, n idle editors open against none, same run",
                      {{"loop us", "loop_us", "%12.1f"},
                       {"editors us", "editors_us", "%12.1f"},
                       {"ratio", "ratio", "%12.1f"},
                       {"passes/s", "passes", "%12.1f"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
