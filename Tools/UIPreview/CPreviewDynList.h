#pragma once

#include "UI/Params/CDynListObject.h"

namespace zul {

// Tag preview:dynlist: a dynamic list described on the page, so that a
// pop-up list shows items with sub-lists without the editor's models.
// "items" holds the item texts separated by "|" (colour-swatch items are
// "[IMG=is.button#Color:<Name>]"); "sub-list-items" the space-separated
// positions whose items open a sub-list (each its own empty list).
class CPreviewDynList : public CDynListObject {
public:
    CPreviewDynList() = default;

    int32_t getChildListId(int32_t listId, int32_t position) override;
    CError* getListItems(int32_t listId, CStringList& out) override;
};

} // namespace zul
