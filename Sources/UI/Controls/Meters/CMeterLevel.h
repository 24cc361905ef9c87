#pragma once

namespace zul {

// One channel slot's result as a level meter listener gives it: the level in
// dB (20·log10(|v| + 1e-20), so silence reads -400), or the linear value
// when the owner asks for raw data. isNonNegative tells that the linear
// value was above -1e-9 (always, for raw data); only signed measures such as
// a correlation fall below.
struct CMeterLevel {
    bool isNonNegative = true;
    double level = -400.0;

    // The level of a linear value: dB, or the value itself for raw data.
    static CMeterLevel of(double linear, bool rawData);
    // What a slot without data shows: 0.0 in dB, for raw data too.
    static CMeterLevel empty() { return CMeterLevel{true, -400.0}; }
    // 20·log10(|v| + 1e-20), computed through the natural logarithm.
    static double toDecibels(double linear);
};

} // namespace zul
