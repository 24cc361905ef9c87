#pragma once

#include "Core/CObject.h"

#include <cstdint>

namespace zul {

class CAudioFilterStage;
class CAudioFilterStageList;
class CTRVEKContext;
struct CAudioFilterKernelSet;

// A filter generator: a shared-tree object that designs one kind of filter on
// demand. The same object serves every instance and editor at once, so a
// build only reads the generator; everything it makes goes into the caller's
// stage list and, for the kernel sets, the caller's kernel context.
//
// Parameter vector, in every generator and every caller: element 0 the
// frequency in Hz, 1 the gain as a linear amplitude ratio, 2 the bandwidth in
// octaves. Each generator reads what it needs and checks the count.
class CAudioFilterGen : public CObject {
public:
    // Appends one stage per filter section, in signal order, and never touches
    // the stages already in the list; may add to its latency. With a context
    // each new stage gets its kernel set from the context's filter workspace;
    // without one (the response view) only the coefficients are filled. Input
    // a generator cannot design for appends nothing: there is no error.
    // Submits no job and takes no buffer slot.
    virtual void build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
                       CTRVEKContext* context) const = 0;

protected:
    // Reads the int attribute "type" (-1 when absent, which is logged) into
    // type; a value outside first ... last leaves type at -1 and fails with
    // message, whose %1 is the attribute's text.
    CError* readType(int32_t& type, int32_t first, int32_t last, const char* message);

    // The context's kernel set for key (made on first use); null without a
    // context, for an unknown key, or when memory ran out.
    static const CAudioFilterKernelSet* kernelSetFor(CTRVEKContext* context, int32_t key);

    // Appends a stage with these coefficients (already divided by a0) and, with
    // a context, the kernel set of key. A section with a coefficient that is not
    // finite is never appended: a NaN or infinity in a running filter's state
    // would silence it for good. Returns the stage, or null when nothing was
    // appended.
    static CAudioFilterStage* appendStage(CAudioFilterStageList* list, CTRVEKContext* context, int32_t key,
                                          const double* numerator, int numeratorCount, const double* denominator,
                                          int denominatorCount);

    // A biquad from its unnormalised coefficients: b0, b1, b2 and a1, a2 are
    // divided by a0, then appended as above.
    static CAudioFilterStage* appendBiquad(CAudioFilterStageList* list, CTRVEKContext* context, int32_t key, double b0,
                                           double b1, double b2, double a0, double a1, double a2);
};

} // namespace zul
