#pragma once

#include "Core/CMap.h"
#include "Core/CString.h"

namespace zul {

// CString to CString, ordered by CString::compare (8-bit and 16-bit keys
// with the same characters are the same key).
using CStringMap = CMap<CString, CString>;

} // namespace zul
