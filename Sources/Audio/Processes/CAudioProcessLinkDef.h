#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

// One explicit link of a composite's sub-graph (audio:process-link): from an
// output port of a child, or from the composite's input ("*"), to an input
// port of a child, or to the composite's output ("*"); active under its state
// id and left out while any of its bypass states is active. Names of absent
// children are accepted here; the composite gives them their effect.
class CAudioProcessLinkDef : public CObject {
public:
    CError* init() override;

    int32_t stateId() const { return m_stateId; }
    const CArray<int32_t>& bypassStateIds() const { return m_bypassStateIds; }
    const CString& srcName() const { return m_srcName; }
    int32_t srcPort() const { return m_srcPort; }
    const CString& dstName() const { return m_dstName; }
    int32_t dstPort() const { return m_dstPort; }

private:
    // "name" or "name/port": false when the port is not a number of 0 or
    // more (portError) or the name is empty.
    static bool splitEnd(const CString& text, CString& name, int32_t& port, bool& portError);
    CError* readEnd(const char* attrName, CString& name, int32_t& port);
    CError* readStateId();
    void readBypassStateIds();

    int32_t m_stateId = -1;
    CArray<int32_t> m_bypassStateIds;
    CString m_srcName;
    int32_t m_srcPort = 0;
    CString m_dstName;
    int32_t m_dstPort = 0;
};

} // namespace zul
