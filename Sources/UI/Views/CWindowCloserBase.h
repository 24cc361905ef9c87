#pragma once

#include "Core/CObject.h"

#include <cstdint>

namespace zul {

// What the window shared data needs of the editor's window closer: a queue
// of root views to ask before a window closes, filled in the order they are
// to be asked and then started. The window layer's closer derives from it.
class CWindowCloserBase : public CObject {
public:
    // A new queue for closing the renderer of that full name; its id.
    virtual int32_t createQueue(const CString& target) = 0;
    virtual void addQueueWindow(int32_t queue, const CString& rootView) = 0;
    virtual CError* startQueue(int32_t queue) = 0;
};

} // namespace zul
