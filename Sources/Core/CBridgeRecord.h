#pragma once

#include <cstdint>

namespace zul {

// What a bridge base hands to its bridges with a notification. It is built on
// the stack by the notifying code and valid only during the call. Bases with
// more to say derive their own record from this one; a bridge that knows its
// base casts back to that record.
struct CBridgeRecord {
    CBridgeRecord(const void* sender, int32_t channel) : sender(sender), channel(channel) {}

    // The object that caused the change, opaque to the framework: a bridge
    // may compare it with its owner to ignore its own changes.
    const void* sender;
    int32_t channel;
};

} // namespace zul
