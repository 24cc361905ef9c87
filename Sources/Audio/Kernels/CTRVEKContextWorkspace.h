#pragma once

namespace zul {

// Base of the shared work areas a kernel context keeps by integer key (filter
// work area, real-FFT pool). The context owns them and deletes them through
// this destructor when it is destroyed or when a key is given a new workspace.
class CTRVEKContextWorkspace {
public:
    CTRVEKContextWorkspace() = default;
    CTRVEKContextWorkspace(const CTRVEKContextWorkspace&) = delete;
    CTRVEKContextWorkspace& operator=(const CTRVEKContextWorkspace&) = delete;
    virtual ~CTRVEKContextWorkspace() = default;
};

} // namespace zul
