#pragma once

#include "Audio/VizCollector/VizCollectorCreators.h"
#include "Core/Object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace zul::test {

// The collector's tag, registered once per test program.
inline void registerVizCollectorClasses()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kVizCollectorCreators)), "");
    }
}

// The shared definition every enable parameter is defined from, with the
// given converter.
inline CodeNode enableDefinitionNode(const std::string& converter)
{
    return {"audio:param",
            "param-enable-viz",
            {{"element-size", "1"},
             {"data-type", "float"},
             {"min-values", "0"},
             {"max-values", "1"},
             {"def-values", "0"},
             {"is-global", "true"},
             {"converter", converter}},
            {}};
}

} // namespace zul::test
