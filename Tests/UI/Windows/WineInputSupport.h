#pragma once

// Input for the tests with real windows under wine: keys typed as the user
// types them, through SendInput, so that they take the system's whole road.
#ifdef _WIN32
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace zul::test {

// Each key is a virtual key and whether it goes down (true) or up.
void sendKeys(std::initializer_list<std::pair<uint16_t, bool>> keys);

} // namespace zul::test
#endif
