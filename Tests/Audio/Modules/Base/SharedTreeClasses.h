#pragma once

#include "Audio/Modules/ModuleCreators.h"
#include "Audio/Processes/Defs/ProcessDefsTestSupport.h"

namespace zul {

// The classes of the shared tree's process and module definitions, once per
// test program, after the audio library's classes: what a test that builds
// the product's shared tree registers besides them.
inline void registerSharedTreeClasses()
{
    registerProcessClasses();
    static bool registered = false;
    if (!registered) {
        registered = true;
        EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kModuleCreators)), "");
    }
}

} // namespace zul
