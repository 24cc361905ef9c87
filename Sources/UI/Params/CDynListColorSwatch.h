#pragma once

#include "Core/CTarget.h"
#include "UI/Params/CDynListObject.h"

namespace zul {

class CColorSwatch;

// Tag ui:dynlist-color-swatch: the colours of a colour swatch as a dynamic
// list, so that a pop-up shows a row of coloured buttons (a group colour, for
// example). Each item is the button image "Color" of the image set
// "is.button" with the colour as its extra text; its value is the colour's
// index in the swatch, so a swatch with gaps has positions and values that
// differ. A swatch is fixed once built, so the list never tells of changes.
class CDynListColorSwatch : public CDynListObject {
public:
    CDynListColorSwatch() = default;
    ~CDynListColorSwatch() override;

    CError* init() override;
    CError* getListItems(int32_t listId, CStringList& out) override;

private:
    CTarget<CColorSwatch*> m_colorSwatch;
};

} // namespace zul
