#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"

#include <cstdint>

namespace zul {

class CAudioExtParam;

// The host parameters of an instance (audio:ext-param-list), in the order
// their objects were added: a host index is a position in this list. The
// tree owns the entries; the list only points at them.
class CAudioExtParamList : public CObject {
public:
    CError* onAddChild(CObject* child) override;
    // Later entries move up one place.
    void onRemoveChild(CObject* child) override;

    int32_t count() const { return m_params.count(); }
    // Null outside the list.
    CAudioExtParam* at(int32_t index) const
    {
        return index >= 0 && index < m_params.count() ? m_params[index] : nullptr;
    }

private:
    CArray<CAudioExtParam*, 8> m_params;
};

} // namespace zul
