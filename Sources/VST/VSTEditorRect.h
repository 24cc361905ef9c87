/*
 * Describes a rectangle by four 16-bit edges, 8 bytes on both targets, so its width is right minus
 * left and its height bottom minus top.
 */
#pragma once

// The editor's rectangle, answered to effEditGetRect.

#include "VST/VSTBasics.h"

namespace zul::vst {

struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

static_assert(offsetof(ERect, top) == 0);
static_assert(offsetof(ERect, left) == abiOffset(2, 2));
static_assert(offsetof(ERect, bottom) == abiOffset(4, 4));
static_assert(offsetof(ERect, right) == abiOffset(6, 6));
static_assert(sizeof(ERect) == abiOffset(8, 8));

} // namespace zul::vst
