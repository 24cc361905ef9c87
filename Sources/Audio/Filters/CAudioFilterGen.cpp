#include "Audio/Filters/CAudioFilterGen.h"

#include "Audio/Filters/CAudioFilterKernelKeys.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Filters/CTRVEKFilterWorkspace.h"
#include "Core/CError.h"

#include <cmath>

namespace zul {
namespace {

bool allFinite(const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool copyInto(CArray<double>& target, const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!target.add(values[i]))
            return false;
    return true;
}

} // namespace

CError* CAudioFilterGen::readType(int32_t& type, int32_t first, int32_t last, const char* message)
{
    const CString name("type");
    type = getAttrInt(name, -1);
    if (type >= first && type <= last)
        return nullptr;
    type = -1;
    return ZUL_ERROR(fullName(), message, hasAttr(name) ? getAttrStringCopy(name) : CString());
}

const CAudioFilterKernelSet* CAudioFilterGen::kernelSetFor(CTRVEKContext* context, int32_t key)
{
    if (!context)
        return nullptr;
    CAudioFilterKernelSet row;
    if (!CAudioFilterKernelKeys::lookup(key, row))
        return nullptr;
    CTRVEKFilterWorkspace* workspace = CTRVEKFilterWorkspace::obtain(context);
    if (!workspace)
        return nullptr;
    return workspace->getKernelSet(key, row.initKernel, row.updateKernel, row.processKernel, row.stateSize);
}

CAudioFilterStage* CAudioFilterGen::appendStage(CAudioFilterStageList* list, CTRVEKContext* context, int32_t key,
                                                const double* numerator, int numeratorCount, const double* denominator,
                                                int denominatorCount)
{
    if (!allFinite(numerator, numeratorCount) || !allFinite(denominator, denominatorCount))
        return nullptr;
    CAudioFilterStage* stage = CAudioFilterStage::create();
    if (!stage)
        return nullptr;
    if (!copyInto(stage->numerator, numerator, numeratorCount) ||
        !copyInto(stage->denominator, denominator, denominatorCount) || !list->stages.add(stage)) {
        CAudioFilterStage::destroy(stage);
        return nullptr;
    }
    stage->kernelSet = kernelSetFor(context, key);
    return stage;
}

CAudioFilterStage* CAudioFilterGen::appendBiquad(CAudioFilterStageList* list, CTRVEKContext* context, int32_t key,
                                                 double b0, double b1, double b2, double a0, double a1, double a2)
{
    const double numerator[3] = {b0 / a0, b1 / a0, b2 / a0};
    const double denominator[2] = {a1 / a0, a2 / a0};
    return appendStage(list, context, key, numerator, 3, denominator, 2);
}

} // namespace zul
