#include "SignalPathTest.h"
#include "signalPathTestResources.h"

#include "Core/CEmbeddedResource.h"

#include <cmath>
#include <complex>
#include <locale>
#include <sstream>

namespace zul::signal_path {

namespace {

std::string referenceText()
{
    for (const CEmbeddedResource* entry = signalPathTestResources; entry->record; ++entry) {
        if (std::string("ResponseReference.txt") != entry->name)
            continue;
        const uint8_t* r = entry->record;
        const uint32_t size = r[0] | (r[1] << 8) | (r[2] << 16) | (static_cast<uint32_t>(r[3]) << 24);
        return std::string(reinterpret_cast<const char*>(r + 4), size);
    }
    return std::string();
}

// The rows of the table that start with kind, as numbers.
std::vector<std::vector<double>> rows(const std::string& kind)
{
    std::vector<std::vector<double>> result;
    std::istringstream lines(referenceText());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string first;
        if (!(fields >> first) || first != kind)
            continue;
        std::vector<double> row;
        for (double value; fields >> value;)
            row.push_back(value);
        result.push_back(row);
    }
    return result;
}

// |H(f)| of an impulse response.
double magnitudeAt(const Samples& h, double f, double rate)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar(1.0, -2.0 * kPi * f * double(n) / rate);
    return std::abs(sum);
}

using EqualizerResponse = SignalPathTest;

} // namespace

// The impulse response of a six-band setting (high-pass, peaking, notch, a
// harmonic peaking series, peaking, 24 dB low-pass) measured at the table's
// frequencies matches the response computed independently from the designs.
TEST_F(EqualizerResponse, AMultiBandSettingMatchesTheReference)
{
    std::vector<Band> bands;
    for (const std::vector<double>& row : rows("band")) {
        ASSERT_EQ(row.size(), 4u);
        bands.push_back({row[0], row[1], dbToFactor(row[2]), row[3], 1.0});
    }
    const std::vector<std::vector<double>> response = rows("response");
    ASSERT_EQ(bands.size(), 6u);
    ASSERT_GE(response.size(), 20u);
    startInstance();
    setBands(bands);
    run(silence(4096));
    const Samples h = run(impulse(32768));
    for (const std::vector<double>& row : response) {
        ASSERT_EQ(row.size(), 3u);
        const double measured = magnitudeAt(h, row[0], sampleRate);
        EXPECT_NEAR(measured, row[1], 1e-7 * row[1] + 1e-9) << row[0] << " Hz";
    }
}

} // namespace zul::signal_path
