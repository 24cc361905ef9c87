#include "EqualizerSettings.h"

#include "InstanceParams.h"
#include "PeerBandSettings.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The filter types of the equalizer's bands: the plain peaking band has its
// filter alone, the peaking band follows its envelope.
constexpr double kStaticPeaking = 4;
constexpr double kDynamicPeaking = 1;
// The oversampling choices: Auto, 1x, 2x, 4x, 8x.
double oversamplingChoice(int factor)
{
    return factor >= 8 ? 4 : factor >= 4 ? 3 : factor >= 2 ? 2 : 1;
}

const std::string kMain = "plugin.modMain.";
const std::string kBands = "plugin.modMain.modTavelEQ.eq-params.";

// The dynamics amount of every band: 1 (100 %) unless ZUL_BENCH_DYN_AMOUNT gives
// another number, so that a band with no dynamics can be timed against a static one.
double benchDynamicsAmount()
{
    const char* text = std::getenv("ZUL_BENCH_DYN_AMOUNT");
    char* end = nullptr;
    const double amount = text ? std::strtod(text, &end) : 1.0;
    return text && end != text && std::isfinite(amount) ? amount : 1.0;
}

} // namespace

bool applySettings(zul::CAudioWrapper& instance, const EqualizerSettings& settings, std::string& error)
{
    std::vector<double> mode, freq, gain, bw, dyn;
    const double amount = benchDynamicsAmount();
    for (int band = 0; band < settings.bands; ++band) {
        const PeerBandSetting s = peerBandSetting(band, settings.bands);
        mode.push_back(settings.dynamic ? kDynamicPeaking : kStaticPeaking);
        freq.push_back(s.frequency);
        gain.push_back(std::pow(10.0, s.gainDb / 20.0));
        bw.push_back(s.widthOctaves);
        dyn.push_back(amount);
    }
    const struct {
        std::string name;
        std::vector<double> values;
    } writes[] = {
        {kBands + "band-count", {double(settings.bands)}},
        {kBands + "mode", mode},
        {kBands + "freq", freq},
        {kBands + "gain", gain},
        {kBands + "bw", bw},
        {kBands + "dyn", dyn},
        {"plugin.modMain.modTavelEQ.spectrum-params.disable", {1}},
        {kMain + "denorm-enable", {settings.denormalNoise ? 1.0 : 0.0}},
        {kMain + "oversampling", {oversamplingChoice(settings.oversampling)}},
    };
    for (const char* global : {"denorm-enable", "lp-oversampling-enable", "host-oversampling-mode"})
        if (!defineInstanceParam(instance, kMain + global, std::string("shared::audio.modMain.") + global)) {
            error = std::string("no definition of ") + global + " in the shared tree";
            return false;
        }
    for (const auto& write : writes)
        if (!setInstanceParam(instance, write.name, 0, write.values)) {
            error = "no parameter " + write.name + " in the instance";
            return false;
        }
    return true;
}
