#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

// The text with every character that no file name on Windows may hold
// (control characters and / \ : * ? " < > |) replaced: names proposed from
// what users and other instances typed become names the file system takes.
CString portableFileName(const CString& text, uint32_t replacement);

} // namespace zul
