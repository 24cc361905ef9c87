#pragma once

#include "Core/CSharedAttribute.h"
#include "Core/CTarget.h"

namespace zul {

class CError;

// The store of the palette, scale and shared-attribute selectors: the
// shared attribute named by the selector's "shared-attribute", resolved
// anew at each write; a missing one is no error and stores nothing.
void bindSelectorStore(CTarget<CSharedAttribute*>& store, CObject& selector);
CError* writeSelectorStore(CTarget<CSharedAttribute*>& store, const CString& value);

} // namespace zul
