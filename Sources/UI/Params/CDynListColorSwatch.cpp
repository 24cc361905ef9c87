/*
 * Turns each named colour of the swatch bound in init into an image button item. A missing swatch
 * gives an empty list, not an error.
 */
#include "UI/Params/CDynListColorSwatch.h"

#include "Core/CError.h"
#include "UI/Resources/CColorSwatch.h"

namespace zul {

CDynListColorSwatch::~CDynListColorSwatch() = default;

CError* CDynListColorSwatch::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_colorSwatch.bind(this, CString("color-swatch"), CString(), nullptr);
    m_colorSwatch.setReportMissing(true);
    return nullptr;
}

CError* CDynListColorSwatch::getListItems(int32_t listId, CStringList& out)
{
    // Resolved on every call: the swatch may be built after the list.
    const CColorSwatch* swatch = m_colorSwatch.resolve();
    if (!swatch)
        return nullptr;
    int32_t position = 0;
    for (auto entry = swatch->colorNames().begin(); entry; ++entry) {
        // Swatch keys 0, 2 and 5 are recorded as the values of positions 0, 1 and 2.
        recordItem(listId, position++, entry.key());
        CString item("[IMG=is.button#Color:");
        item.append(entry.value());
        item.append("]");
        out.add(item);
    }
    return nullptr;
}

} // namespace zul
