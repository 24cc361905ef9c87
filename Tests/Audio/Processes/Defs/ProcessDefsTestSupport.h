#pragma once

#include "Audio/Params/Converters/AudioTestSupport.h"
#include "Audio/Processes/ProcessCreators.h"

#include <string>
#include <vector>

namespace zul {

using Attrs = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// Once per test program, after the audio library's classes.
inline void registerProcessClasses()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kProcessCreators)), "");
    }
}

// The audio fixture with the process library's classes registered too.
class ProcessDefsTest : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        registerProcessClasses();
    }

    // The "attr not found" lines logged so far, in order.
    Lines missingAttrLines() const
    {
        Lines lines;
        for (const std::string& line : m_log)
            if (line.rfind("attr not found: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

} // namespace zul
