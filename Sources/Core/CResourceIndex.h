#pragma once

#include "Core/CEmbeddedResource.h"

#include <cstdint>

namespace zul {

class CString;

// The process-wide index of embedded resources by exact, case-sensitive name.
// Filled once at start-up, before any reader exists, and only read afterwards,
// so lookups take no lock. The bytes stay in the library's constant data.
class CResourceIndex {
public:
    struct Entry {
        const uint8_t* data;
        int32_t size;
    };

    // Indexes every entry of table in order; a name met again replaces the
    // earlier entry. False when memory ran out (entries indexed so far stay).
    static bool addTable(const CEmbeddedResource* table);
    static bool find(const CString& name, Entry& entry);
    // Forgets every entry (library unload, tests).
    static void clear();
    static int count();
};

} // namespace zul
