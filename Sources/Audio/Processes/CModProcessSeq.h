#pragma once

#include "Audio/Processes/CAudioProcessBase.h"
#include "Core/CArray.h"
#include "Core/CNamedObject.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zul {

// Runs an ordered chain of child processes in series. It is transparent: its
// input port 0 feeds the first child, each child feeds the next, and the last
// one serves the sequence's own connections; with no child the input passes
// straight through to them. The chain is changed between processing passes,
// on the thread that drives the graph; a child that cannot be made leaves the
// chain as it was.
class CModProcessSeq : public CAudioProcessBase {
public:
    using Entry = CNamedObject<CAudioProcessBase>;

    CModProcessSeq();
    ~CModProcessSeq() override;

    void reset() override;
    void processBlock() override;
    void collectHotLines(CAudioProcessHotLines& lines) const override;
    void disconnectAll() override;
    // With no child the input passes straight through. A kind whose chain
    // only its events change allows its composite to wire around it.
    bool passesInputThrough() const override { return m_chain.isEmpty(); }

    int32_t chainLength() const { return m_chain.count(); }
    CAudioProcessBase* chainChild(int32_t position) const { return m_chain[position]->object(); }
    const CString& chainName(int32_t position) const { return m_chain[position]->name(); }
    // The number the next numbered child's name ends with; it never decreases.
    int32_t childCounter() const { return m_counter; }

protected:
    // Numbered children's names end with the running counter.
    void setNumbering(bool on) { m_numbering = on; }

    // Makes a child of definition at position (0..chainLength) under this
    // process's path, '.', name and, when numbering, the counter (which
    // advances whether or not the child can be made), and wires it in. A
    // child that cannot be made is logged and nothing is inserted: false.
    bool insertChild(int32_t position, const char* name, CAudioProcessDefBase& definition);
    // Wires the child at position out, joins its neighbours and deletes it.
    void removeChildAt(int32_t position);

private:
    CString ownName() const;
    CString childName(const char* name);
    void wireIn(int32_t position);
    // Every child steps in turn; each asks for the next one's first cache lines before it steps.
    void runChain();
    // m_runOrder from the chain, after every change of it.
    void noteChain();

    // What a step reads, at a cache line of its own: the children in chain
    // order, without a load of each child's entry (false when they could not
    // be listed: the entries say).
    alignas(kCacheLine) CArray<CAudioProcessBase*, 4> m_runOrder;
    bool m_runOrderValid = true;
    CPtrArray<Entry> m_chain;
    bool m_numbering = false;
    int32_t m_counter = 0;
};

} // namespace zul
