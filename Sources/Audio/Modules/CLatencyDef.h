#pragma once

#include "Audio/Modules/CLatencyPlan.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CString;

// A table of latency targets by sample rate, "rate=latency;rate=latency;...",
// kept in the order of its text. A rate finds the first entry whose rate is
// at least the rate rounded to an integer, so an unsorted table is read as
// written.
class CLatencyDef {
public:
    struct Entry {
        int32_t sampleRate;
        int32_t latency;
    };

    // Replaces the table with the entries of text. A piece without both
    // parts, with a part that is no integer, a rate not above 0 or a
    // negative latency is skipped without a message.
    void parseLatencies(const CString& text);

    // The target for sampleRate; false when no entry's rate reaches it.
    bool findTarget(double sampleRate, int32_t* latency) const;

    // The delay that brings a path of inputLatency at sampleRate to the
    // table's target. The output latency is always the real one: the
    // input latency where no delay can reach the target.
    CLatencyPlan plan(double sampleRate, int32_t inputLatency) const;

    int32_t entryCount() const { return m_entries.count(); }
    const Entry& entry(int32_t index) const { return m_entries[index]; }

private:
    CArray<Entry, 8> m_entries;
};

} // namespace zul
