#pragma once

namespace zul {

// A flag byte that becomes 1 once the process time reaches time; steps are
// cut so that one begins there.
struct CAudioProcessTimedFlag {
    double time;
    bool* flag;
    CAudioProcessTimedFlag* next;
};

} // namespace zul
