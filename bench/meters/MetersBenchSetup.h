#pragma once

// What the meter benchmarks share: the classes they build, registered once
// with the log silenced, and the closing tables of the lamp meter's frames.

#include "Core/CCreatorRegistry.h"

class RatioReporter;

namespace zul::bench {

// The framework's and the window's classes, the UI parameters, meters and
// rulers, and benchTable; the first call only.
void setUpMeters(const CCreatorRecord* benchTable);
void addLampMeterTables(::RatioReporter& reporter);

} // namespace zul::bench
