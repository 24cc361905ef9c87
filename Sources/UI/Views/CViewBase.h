#pragma once

#include "UI/Views/CViewBaseCtlEvents.h"

namespace zul {

// The join of the view's base parts; adds nothing of its own.
class CViewBase : public CViewBaseCtlEvents {};

} // namespace zul
