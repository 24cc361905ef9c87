#pragma once

#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace zul {

class CClassInfo;

// Tag ui:color-swatch: a numbered list of palette colour names that views
// pick colours by. It holds names, not colours, so every view resolves them
// in its own palette and the swatch follows the colour scheme. Entries are
// children with "is-color" true, an "index" (any integer, gaps allowed; a
// repeated index keeps the later child) and a "color" name.
class CColorSwatch : public CObject {
public:
    using NameMap = CMap<int32_t, CString>;

    static void declareMembers(CClassInfo* info);

    CError* initChilds() override;

    // The colour name of the index; empty when the swatch has none.
    const CString& getColorName(int32_t index) const;
    // The entries in ascending index order.
    const NameMap& colorNames() const { return m_colorNames; }

private:
    CError* addEntry(CObject& child);

    NameMap m_colorNames;
};

} // namespace zul
