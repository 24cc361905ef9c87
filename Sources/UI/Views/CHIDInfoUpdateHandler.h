#pragma once

namespace zul {

// What must hear when the program moves the pointer: the drags in progress,
// listed in the window pointer record, so that the jump is not read as a
// step of the drag.
class CHIDInfoUpdateHandler {
public:
    virtual ~CHIDInfoUpdateHandler() = default;
    virtual void handleHIDInfoUpdate() = 0;
};

} // namespace zul
