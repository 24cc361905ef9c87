#pragma once

#include "RatioReporter.h"

// The closing tables of each benchmark file of this program.
void addRebuildTable(RatioReporter& reporter);
void addRoutingTables(RatioReporter& reporter);
