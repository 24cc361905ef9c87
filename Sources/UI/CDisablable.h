#pragma once

namespace zul {

class CError;

// The part of a view that an update handler in registry mode drives: a view
// owner is disabled while one of its registered parameters is missing or
// inactive, so that it never offers an edit that would go nowhere.
class CDisablable {
public:
    virtual ~CDisablable() = default;
    virtual CError* setDisabled(bool disabled) = 0;
};

} // namespace zul
