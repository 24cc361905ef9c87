#pragma once

#include "Audio/Filters/CAudioFilterGen.h"
#include "Core/CArray.h"

namespace zul {

// A half-band low-pass of two chains of second-order allpass sections (tag
// "audio:fltgen-hbf"): H(z) = 0.5 (A(z) + z^-1 B(z)), each chain the product
// of (c + z^-2) / (1 + c z^-2) over its coefficient list ("a" and "b", 1 to 8
// values each, as many in both). The filter is fixed by the lists: a build
// ignores the sample rate and the parameters and always appends one stage.
class CAudioFilterHBFGen : public CAudioFilterGen {
public:
    // The kernels exist for 1 ... 8 coefficients per chain; a longer list
    // would select the kernel set of another kind of section.
    static constexpr int kMaxCoefficients = 8;

    CError* init() override;
    void build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
               CTRVEKContext* context) const override;

    const CArray<double>& coeffsA() const { return m_coeffsA; }
    const CArray<double>& coeffsB() const { return m_coeffsB; }

private:
    CError* readList(const char* attrName, CArray<double>& values);

    CArray<double> m_coeffsA;
    CArray<double> m_coeffsB;
};

} // namespace zul
