#pragma once

// The scalar types and calling convention of the VST 2.4 binary interface,
// as hosts on 32-bit and 64-bit x86 Windows expect them: 32-bit integers,
// pointer-sized integers for values that may carry addresses, and cdecl for
// every function that crosses the boundary.

#include <cstddef>
#include <cstdint>

#if defined(__i386__)
#define ZUL_VSTCALL __attribute__((cdecl))
#else
#define ZUL_VSTCALL
#endif

namespace zul::vst {

using VstInt16 = int16_t;
using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

// The interface version this library speaks.
constexpr VstInt32 kVstVersion = 2400;

// The layout checks below give the offset on 32-bit x86 or on x86_64,
// whichever is being built.
constexpr bool kIs64Bit = sizeof(void*) == 8;
constexpr size_t abiOffset(size_t x86, size_t x86_64)
{
    return kIs64Bit ? x86_64 : x86;
}

static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "the interface exists for 32-bit and 64-bit x86 only");
static_assert(sizeof(VstIntPtr) == sizeof(void*));
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

} // namespace zul::vst
