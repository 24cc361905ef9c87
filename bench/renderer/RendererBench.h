#pragma once

// What the renderer's benchmarks share beyond the window benchmarks' helpers.

#include "WindowBench.h"

namespace zul::bench {

// The closing line of the mouse-move benchmark (MouseMoveBench.cpp).
void printMouseMoveFigures();

} // namespace zul::bench
