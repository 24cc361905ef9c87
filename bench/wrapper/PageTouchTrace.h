#pragma once

// Records every access a stretch of code makes to the process's writable
// data (the heap, anonymous mappings, the program's own globals; not the
// stack, not the shared libraries'): each such page is taken away (no access),
// the fault an access raises is recorded (address, instruction), the page
// given back for one instruction stepped with the trap flag, then taken away
// again. Deterministic and exact where callgrind counts only lines and pages:
// bench/wrapper/pagemap joins the records with the heap's blocks and the
// program's symbols to name what owns each touched page. Linux x86_64 only;
// one thread (the one that starts it) is traced.

#include <cstdio>

class PageTouchTrace {
public:
    // Takes the pages away; false when it cannot (another trace runs, the
    // maps cannot be read).
    static bool start();
    // Gives every page back.
    static void stop();
    // The accesses recorded since start, then the heap's blocks holding them
    // and the program's load address, as bench/wrapper/pagemap reads them.
    static void write(FILE* out);
};
