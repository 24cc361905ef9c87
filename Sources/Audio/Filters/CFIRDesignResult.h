#pragma once

#include "Core/Allocator.h"

namespace zul {

// One design remembered by a basis: the gains it was made for and its taps,
// both in one block after the record.
struct CFIRDesignResult : CBlockAllocated {
    double* curve = nullptr; // pointCount gains
    double* taps = nullptr;  // rowLength - 1 taps
    CFIRDesignResult* next = nullptr;
};

} // namespace zul
