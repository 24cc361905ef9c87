#include "Audio/Filters/CAudioFilterLPHP1Gen.h"

#include "Audio/Filters/CAudioFilterKernelKeys.h"
#include "Core/CError.h"

#include <cmath>

namespace zul {
namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

CError* CAudioFilterLPHP1Gen::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(readType(m_type, kLowPass, kHighPass,
                                   "@zulstr_CAudioFilterLPHP1Gen_init_InvalidType Invalid filter type '%1' specified."),
                          fullName());
}

double CAudioFilterLPHP1Gen::smoothingFactor(double f, double sampleRate)
{
    const double c = std::cos(kTwoPi * f / sampleRate);
    const double b = 2.0 - c;
    return 1.0 - b + std::sqrt(b * b - 1.0);
}

void CAudioFilterLPHP1Gen::build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
                                 CTRVEKContext* context) const
{
    if (m_type < 0 || paramCount < 1)
        return;
    const double F = smoothingFactor(params[0], sampleRate);
    const double denominator[1] = {F - 1.0};
    if (m_type == kLowPass) {
        const double numerator[2] = {F, 0.0};
        appendStage(list, context, CAudioFilterKernelKeys::kLowPass1, numerator, 2, denominator, 1);
    } else {
        const double numerator[2] = {1.0 - F, F - 1.0};
        appendStage(list, context, CAudioFilterKernelKeys::kHighPass1, numerator, 2, denominator, 1);
    }
}

} // namespace zul
