#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "SignalPathTest.h"

namespace zul::signal_path {

namespace {

using SignalPathParams = SignalPathTest;

} // namespace

// What each running process reads is the parameter the editor and the host
// set: the band's element of the equalizer's parameters through the band's
// own remaps, the shared meter times, the editor's switch of the analyser
// (known before the analyser runs, so that its bypass state reads it).
TEST_F(SignalPathParams, ProcessParametersReachTheirTargets)
{
    startInstance();
    // The analyser runs, as for an editor that shows it.
    defineLike("modSpectrumHolder.modSpectrum-enable", "lp-oversampling-enable");
    set("modSpectrumHolder.modSpectrum-enable", {1.0});
    setBands({{1.0, 1000.0, 1.0, 1.0, 1.0}, {3.0, 500.0, 1.0, 1.0, 1.0}});
    run(silence(1024));
    const std::string eq = "plugin.modMain.modTavelEQ.";
    const std::string band = eq + "modFilter.mod.";
    const struct {
        std::string from, to;
    } cases[] = {
        {eq + "modFilter.index", eq + "eq-params.mode"},
        {band + "modFilter.freq", eq + "eq-params.freq"},
        {band + "modFilter.modFilter.gain", eq + "eq-params.gain"},
        {band + "modEnv.dyn", eq + "eq-params.dyn"},
        {band + "modEnv.attack", eq + "dyn-params.attack"},
        {band + "modEnv.envattack", eq + "dyn-params.envattack"},
        {band + "modMeterEnv.rms-time", "plugin.modMain.meter-rmstime"},
        {band + "modMeterEnv.peak-time", "plugin.modMain.meter-peaktime"},
        {"plugin.modMain.modBypass.group-solo", "plugin.modMain.io-params.channel-group-solo"},
        {"plugin.modMain.modInRouter.routing", "plugin.modMain.io-params.in-routing"},
        {"plugin.modMain.modOutRouter.routing", "plugin.modMain.io-params.out-routing"},
        {"plugin.modMain.modSpectrumHolder.modSpectrum.disable", eq + "spectrum-params.disable"},
        {"plugin.modMain.modSpectrumHolder.modSpectrum.avgtime", eq + "spectrum-params.avgtime"},
        {"plugin.modMain.modSpectrumHolder.modSpectrum.reset", eq + "spectrum-params.reset"},
    };
    CAudioParamCollector& collector = *wrapper->collector;
    for (const auto& c : cases) {
        CAudioParam* target = collector.getParam(CString(c.to.c_str()));
        EXPECT_EQ(collector.getRemappedParam(CString(c.from.c_str())), target) << c.from;
        // Only a defined parameter passes the values set on it to the process.
        EXPECT_TRUE(target->isDefined()) << c.to;
    }
}

} // namespace zul::signal_path
