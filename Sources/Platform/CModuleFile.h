#pragma once

namespace zul {

// The file a loaded module was loaded from.
class CModuleFile {
public:
    // The module's file name as zero-terminated 16-bit units (module null: the
    // module that holds this code). Returns its length in units, or -1 when
    // the system call fails or the name does not fit capacity with its zero.
    static int fileName(void* module, char16_t* buffer, int capacity);
};

} // namespace zul
