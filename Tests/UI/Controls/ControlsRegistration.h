#pragma once

// The controls' creator table, registered once per test program: the
// resizer's and the drag frame's fixtures both need it, and a second
// registration of the same tags is an error.

#include "Core/CCreatorRegistry.h"
#include "UI/Controls/ControlsCreators.h"

#include <gtest/gtest.h>

namespace zul::controls_test {

inline void registerControlsCreatorsOnce()
{
    static const bool registered = [] {
        CError* error = CCreatorRegistry::registerTable(kControlsCreators);
        EXPECT_EQ(error, nullptr);
        delete error;
        return true;
    }();
    (void)registered;
}

} // namespace zul::controls_test
