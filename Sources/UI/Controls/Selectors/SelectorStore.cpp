/*
 * Binds a selector to its shared attribute and writes chosen values there, for selectors that call
 * bindSelectorStore once before their first write.
 */
#include "UI/Controls/Selectors/SelectorStore.h"

#include "Core/CError.h"

namespace zul {

void bindSelectorStore(CTarget<CSharedAttribute*>& store, CObject& selector)
{
    store.bind(&selector, CString("shared-attribute"), CString(), nullptr);
    store.setReportMissing(false);
}

CError* writeSelectorStore(CTarget<CSharedAttribute*>& store, const CString& value)
{
    CSharedAttribute* shared = store.resolve();
    return shared ? shared->storeValue(value) : nullptr;
}

} // namespace zul
