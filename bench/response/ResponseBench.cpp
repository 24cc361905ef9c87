// The filter response's band computations: one band of 1, 2 and 8 sections
// at 1000 and 2000 grid points, full refreshes of 8, 16 and 32 bands, and
// the update of one band among 32 (that band and the total). Against each,
// the same sections designed by the same generator and evaluated directly
// in complex numbers with a sine and a cosine per fine point, as a plain
// frequency-response routine would, reduced by the same seven-point rule.
// Both run in alternating batches (BatchTimer); the closing tables give us
// per band and the ratio of the response to the direct evaluation.
#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Params/AudioCreators.h"
#include "Core/CLog.h"
#include "UI/Controls/Meters/CSampleRateMonitor.h"
#include "UI/Controls/Meters/MetersCreators.h"
#include "UI/Controls/Response/CFilterResponse.h"
#include "UI/Controls/Response/ResponseCreators.h"
#include "UI/Params/Base/TestBridges.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/UIParamsCreators.h"

#include "BatchTimer.h"
#include "RatioReporter.h"
#include "WindowBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zul;

namespace {

void quietLog(const CString&, void*) {}

const double kBenchPi = 3.14159265358979323846;
const double kRate = 44100.0;

const CCreatorRecord kBenchCreators[] = {
    ZUL_CREATOR("bench:list-bridge", uiparams_test::CListBridge),
    ZUL_CREATOR_TABLE_END,
};

// The equalizer's generators of one, two and eight sections (types 1, 9
// and 15 of the product's array), as its shared tree describes them.
void addGenerators(CObject& ui)
{
    CObject* flt = bench::add(ui, "core:object", "flt", {});
    bench::finish(bench::add(*flt, "audio:fltgen-halden", "peak", {{"type", "1"}}));
    bench::finish(bench::add(*flt, "audio:fltgen-rbj", "lp2",
                             {{"type", "0"}, {"is-q", "false"}, {"is-type2", "true"}, {"is-inverted", "false"}}));
    CObject* lp4 = bench::add(*flt, "audio:fltgen-serial", "lp4", {});
    for (const char* item : {"item1", "item2"})
        bench::finish(bench::add(*lp4, "audio:fltgen-serial-item", item, {{"fltgen", "^^lp2"}, {"adjust", ""}}));
    bench::finish(lp4);
    CObject* peak8 = bench::add(*flt, "audio:fltgen-serial", "peak8", {});
    for (int k = 1; k <= 8; ++k)
        bench::finish(bench::add(*peak8, "audio:fltgen-serial-item", ("item" + std::to_string(k)).c_str(),
                                 {{"fltgen", "^^peak"}, {"adjust", std::to_string(k) + ",1.0,1.0"}}));
    bench::finish(peak8);
    bench::finish(flt);
    CObject* gens = bench::add(ui, "audio:fltgen-array", "gens", {});
    const char* paths[] = {"ui.flt.peak", "ui.flt.lp4", "ui.flt.peak8"};
    for (int i = 0; i < 3; ++i)
        bench::finish(bench::add(*gens, "audio:fltgen-array-item", ("item" + std::to_string(i)).c_str(),
                                 {{"index", std::to_string(i + 1)}, {"fltgen", paths[i]}}));
    bench::finish(gens);
}

// An editor with the generators, a monitor at 44.1 kHz, list bridges for
// the band parameters and a response of `bands` bands of one type.
struct Editor {
    std::unique_ptr<bench::EditorTree> tree = std::make_unique<bench::EditorTree>();
    CFilterResponse* response = nullptr;
    CUIParam* gain = nullptr;
    CAudioFilterGenArray* gens = nullptr;
    std::vector<std::vector<double>> bandParams;
    int32_t type = 1;

    Editor(int32_t bands, int32_t bandType) : type(bandType)
    {
        CObject& ui = *tree->ui;
        addGenerators(ui);
        gens = dynamic_cast<CAudioFilterGenArray*>(ui.findObject(CString("ui.gens")));
        CObject* made = bench::add(ui, "ui:sample-rate-monitor", "monitor", {});
        bench::finish(made);
        if (auto* monitor = dynamic_cast<CSampleRateMonitor*>(made)) {
            monitor->hostSampleRate = kRate;
            monitor->processingSampleRate = kRate;
        }
        const char* names[] = {"freq", "gain", "bw", "type"};
        std::vector<uiparams_test::CListBridge*> bridges;
        for (const char* name : names) {
            made = bench::add(ui, "bench:list-bridge", name, {});
            bench::finish(made);
            bridges.push_back(dynamic_cast<uiparams_test::CListBridge*>(made));
        }
        for (int32_t b = 0; b < bands; ++b) {
            // Type 15 puts eight harmonics above the band: keep them low.
            const double freq = (type == 3 ? 40.0 : 60.0) * std::pow(1.18, b);
            bandParams.push_back({freq, b % 2 ? 2.0 : 0.5, 1.0});
            for (int p = 0; p < 3; ++p)
                bridges[size_t(p)]->values.push_back(bandParams.back()[size_t(p)]);
            bridges[3]->values.push_back(double(type));
        }
        CObject* owner = bench::add(
            ui, "ui:filter-response", "response",
            {{"sample-rate-monitor", "ui.monitor"}, {"gen-array", "ui.gens"}, {"filter-count", std::to_string(bands)}});
        bench::finish(bench::add(*owner, "ui:ui-param", "filter-type-param", {{"bridge", "ui.type"}}));
        const char* params[] = {"freq", "gain", "bw"};
        for (int p = 0; p < 3; ++p)
            bench::finish(bench::add(*owner, "ui:ui-param", params[p],
                                     {{"bridge", std::string("ui.") + params[p]}, {"index", std::to_string(p)}}));
        bench::finish(owner);
        response = dynamic_cast<CFilterResponse*>(owner);
        gain = response ? dynamic_cast<CUIParam*>(response->findChild(CString("gain"))) : nullptr;
    }

    bool ready() const { return response && gain && gens && response->bandCount() == int32_t(bandParams.size()); }
};

// The reference: the band designed, then every fine point with its own
// sine and cosine, every section through complex numbers.
double directBand(const CAudioFilterGen& gen, const std::vector<double>& params, int32_t points, double* out)
{
    CAudioFilterStageList sections;
    gen.build(&sections, kRate, params.data(), int32_t(params.size()), nullptr);
    const double w0 = 2.0 * kBenchPi * 20.0 / kRate;
    const double r = std::exp(std::log(20000.0 / 20.0) / (points - 1));
    const double s = std::pow(r, 1.0 / 7.0);
    double w = w0 / (s * s * s);
    double checksum = 0.0;
    for (int32_t i = 0; i < points; ++i) {
        double kept = 1.0, deviation = 1.0, sum = 0.0;
        bool boost = false, cut = false;
        for (int k = 0; k < 7; ++k, w *= s) {
            const std::complex<double> z1(std::cos(w), -std::sin(w));
            double p = 1.0;
            for (int st = 0; st < sections.count(); ++st) {
                const CAudioFilterStage& stage = *sections.at(st);
                std::complex<double> num = 0.0, den = 1.0, zk = 1.0;
                for (int c = 0; c < stage.numerator.count(); ++c, zk *= z1)
                    num += stage.numerator[c] * zk;
                zk = z1;
                for (int c = 0; c < stage.denominator.count(); ++c, zk *= z1)
                    den += stage.denominator[c] * zk;
                p *= std::norm(num) / std::norm(den);
            }
            sum += p;
            (p > 1.0 ? boost : cut) = true;
            const double d = p > 1.0 ? p : 1.0 / p;
            if (d > deviation) {
                deviation = d;
                kept = p;
            }
        }
        out[i] = 10.0 * std::log10(boost && cut ? sum / 7.0 : kept);
        checksum += out[i];
    }
    return checksum;
}

// Times the response against the direct evaluation in alternating batches
// and sets the counters of the closing tables.
void timeAgainstDirect(benchmark::State& state, std::function<void()> response, std::function<void()> direct,
                       double divisor)
{
    BatchTimer timer;
    timer.add(std::move(response), divisor);
    timer.add(std::move(direct), divisor);
    for (auto _ : state)
        timer.round();
    state.counters["response_us"] = timer.median(0) * 1e-3;
    state.counters["direct_us"] = timer.median(1) * 1e-3;
    state.counters["ratio"] = timer.medianRatio(0, 1);
}

// The editor built and its range set to `points` columns; false (the run
// skipped) when it could not be built.
bool readyEditor(benchmark::State& state, Editor& editor, int32_t points)
{
    if (!editor.ready()) {
        state.SkipWithError("the response was not built");
        return false;
    }
    editor.response->setRange(20.0, 20000.0, points);
    return true;
}

// Arguments: points, sections (1, 2 or 8).
void BM_OneBand(benchmark::State& state)
{
    const int32_t points = int32_t(state.range(0));
    const int32_t sections = int32_t(state.range(1));
    const int32_t type = sections == 1 ? 1 : sections == 2 ? 2 : 3;
    Editor editor(1, type);
    if (!readyEditor(state, editor, points))
        return;
    std::vector<double> out(static_cast<size_t>(points));
    const int32_t calls = 20;
    double sink = 0.0;
    auto response = [&] {
        for (int32_t i = 0; i < calls; ++i) {
            editor.response->updateParamState(editor.gain, 0, 1);
            sink += (*editor.response->getBandResponse(0))[points / 2];
        }
    };
    const CAudioFilterGen* gen = editor.gens->getGen(type);
    auto direct = [&] {
        for (int32_t i = 0; i < calls; ++i)
            sink += directBand(*gen, editor.bandParams[0], points, out.data());
    };
    timeAgainstDirect(state, response, direct, calls);
    benchmark::DoNotOptimize(sink);
    state.SetLabel(std::to_string(sections) + (sections == 1 ? " section" : " sections"));
}
BENCHMARK(BM_OneBand)
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 8})
    ->Args({2000, 1})
    ->Args({2000, 2})
    ->Args({2000, 8})
    ->Iterations(15);

// Argument: bands (peaking, one section each) at 1000 points; every band
// marked dirty (a change of every element), then the total.
void BM_FullRefresh(benchmark::State& state)
{
    const int32_t bands = int32_t(state.range(0));
    const int32_t points = 1000;
    Editor editor(bands, 1);
    if (!readyEditor(state, editor, points))
        return;
    std::vector<double> out(static_cast<size_t>(points));
    double sink = 0.0;
    auto response = [&] {
        editor.response->updateParamState(editor.gain, 0, 0);
        sink += (*editor.response->getTotalResponse())[points / 2];
    };
    const CAudioFilterGen* gen = editor.gens->getGen(1);
    auto direct = [&] {
        for (int32_t b = 0; b < bands; ++b)
            sink += directBand(*gen, editor.bandParams[size_t(b)], points, out.data());
    };
    timeAgainstDirect(state, response, direct, bands);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_FullRefresh)->Arg(8)->Arg(16)->Arg(32)->Iterations(15);

// Argument: bands at 1000 points; one band's change recomputes that band and
// the total. Against: that one band evaluated directly.
void BM_OneBandUpdate(benchmark::State& state)
{
    const int32_t bands = int32_t(state.range(0));
    const int32_t points = 1000;
    Editor editor(bands, 1);
    if (!readyEditor(state, editor, points))
        return;
    editor.response->getTotalResponse();
    std::vector<double> out(static_cast<size_t>(points));
    const int32_t calls = 20;
    double sink = 0.0;
    auto response = [&] {
        for (int32_t i = 0; i < calls; ++i) {
            editor.response->updateParamState(editor.gain, bands / 2, 1);
            sink += (*editor.response->getTotalResponse())[points / 2];
        }
    };
    const CAudioFilterGen* gen = editor.gens->getGen(1);
    auto direct = [&] {
        for (int32_t i = 0; i < calls; ++i)
            sink += directBand(*gen, editor.bandParams[size_t(bands / 2)], points, out.data());
    };
    timeAgainstDirect(state, response, direct, calls);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_OneBandUpdate)->Arg(8)->Arg(32)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    CLog::setObserver(quietLog, nullptr);
    bench::registerWindowClasses(kBenchCreators);
    for (const CCreatorRecord* table : {kAudioCreators, kUIParamsCreators, kMetersCreators, kResponseCreators})
        CError::logAndDelete(CCreatorRegistry::registerTable(table));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    const std::vector<RatioReporter::Column> columns = {
        {"response us", "response_us", "%12.1f"}, {"direct us", "direct_us", "%12.1f"}, {"ratio", "ratio", "%12.3f"}};
    reporter.addTable("BM_OneBand", "one band (points, sections): us per band", columns, true);
    reporter.addTable("BM_FullRefresh", "full refresh at 1000 points (bands): us per band", columns);
    reporter.addTable("BM_OneBandUpdate", "one band's update among (bands) at 1000 points: us per update", columns);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
