#pragma once

#include "Audio/Processes/CAudioProcessBase.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

struct CAudioProcessParamRef;

// Runs one child process at a time, made from the alternative of its
// definition that the index parameter (allocation 0) chooses. It is
// transparent: its input port 0 feeds the child and the child serves the
// switch's connections; without a child the input passes straight through.
// A change of the rounded index replaces the child at the start of a step;
// nothing is crossfaded, and the old child's state goes with it.
class CModProcessSwitch : public CAudioProcessBase {
public:
    // The index before any event: no child has been made.
    static constexpr int32_t kNoIndex = -99999;

    CModProcessSwitch();
    ~CModProcessSwitch() override;

    void reset() override;
    void prepare() override;
    void processBlock() override;
    void disconnectAll() override;
    void bindParams() override;

    CAudioProcessBase* child() const { return m_child; }
    int32_t currentIndex() const { return m_currentIndex; }
    const CString& childPath() const { return m_childPath; }

private:
    void dropChild();
    void makeChild(int32_t index);

    const CAudioProcessParamRef* m_indexView = nullptr;
    uint32_t m_indexChangeFlags = 0;
    int32_t m_currentIndex = kNoIndex;
    CString m_childPath;
    CAudioProcessBase* m_child = nullptr;
};

} // namespace zul
