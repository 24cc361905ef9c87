#pragma once

#include "Audio/Params/AudioCreators.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Core/Object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace zul {

// The object-test fixture with the audio classes registered: objects built
// from descriptions in code, a shared root, and the captured log lines.
class AudioTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kAudioCreators)), "");
        }
    }

    // Builds node completely under parent (the shared root by default) and
    // returns it as T; a build error fails the test.
    template <class T> T* build(const CodeNode& node, CObject* parent = nullptr)
    {
        CObject* built = nullptr;
        CError* error = buildCodeNode(parent ? *parent : *m_shared, node, &built);
        EXPECT_EQ(messageOf(error), "") << node.tag << " " << node.name;
        T* typed = dynamic_cast<T*>(built);
        EXPECT_NE(typed, nullptr) << node.tag << " " << node.name;
        return typed;
    }

    // The message of the error that building node reports ("" for none).
    std::string buildMessage(const CodeNode& node, CObject* parent = nullptr)
    {
        return messageOf(buildCodeNode(parent ? *parent : *m_shared, node));
    }

    bool logged(const std::string& line) const
    {
        for (const std::string& entry : m_log)
            if (entry == line)
                return true;
        return false;
    }
};

// A one-element float record with this range, for calling converters.
inline CAudioParamInfo rangeInfo(double min, double max)
{
    CAudioParamInfo info;
    info.elementSize = 1;
    info.minValues.add(min);
    info.maxValues.add(max);
    return info;
}

} // namespace zul
