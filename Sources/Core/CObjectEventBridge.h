#pragma once

#include "Core/CCheckedObject.h"

namespace zul {

class CAttrMap;
class CError;

// Takes an event's attribute map and delivers it later, on the thread the
// bridge belongs to. The bridge copies the map: the caller may change or
// free its own as soon as postEvent returns.
class CObjectEventBridge : public CCheckedObject {
public:
    virtual ~CObjectEventBridge() = default;
    virtual CError* postEvent(const CAttrMap& attrs) = 0;
};

} // namespace zul
