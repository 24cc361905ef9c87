#pragma once

#include "Core/CObject.h"

#include <cstdint>

namespace zul {

class CAudioFilterGen;

// One slot of a generator array (tag "audio:fltgen-array-item"): the
// generator named by "fltgen" serves the filter index "index". The generator
// must come before the item in the tree, since the item finds it in init.
class CAudioFilterGenArrayItem : public CObject {
public:
    CError* init() override;

    CAudioFilterGen* gen() const { return m_gen; }
    int32_t index() const { return m_index; }

private:
    CAudioFilterGen* m_gen = nullptr;
    int32_t m_index = -1;
};

} // namespace zul
