#pragma once

namespace zul {

// The empty, non-polymorphic base of most framework classes.
class CCheckedObject {};

} // namespace zul
