#pragma once

#include <cstdint>

namespace zul {

class CAudioProcessChild;

// A link that a composite wants, or wanted at its last rebuild, kept in the
// list of its destination (a child, or the composite's own output).
struct CAudioProcessChildLink {
    // Null: the composite's own input.
    CAudioProcessChild* source;
    // An output port of the source child, or an input port of the composite.
    int32_t sourcePort;
    int32_t destinationPort;
    // Rules of the latest rebuild that want the link; applied while above 0.
    int32_t wanted;
    // During a rebuild: the wanted count of the rebuild before.
    int32_t previouslyWanted;
};

} // namespace zul
