#pragma once

#include "UI/Controls/CPicture.h"
#include "UI/Resources/CGradientImage.h"

namespace zul {

// Tag ui:overlay-global-light: a picture of a soft light anchored to the
// window rather than to its view, its centre at ("pos-x" x window width,
// "pos-y" x window height), so that one light seems to fall across every
// panel; a view further from the window's origin sees it shifted by a
// quarter of that distance.
class CGlobalTexture : public CPicture {
public:
    CGlobalTexture() = default;
    ~CGlobalTexture() override = default;

    CError* init() override;

    CGlobalLightPlacement light;

protected:
    void placePicture() override;
};

} // namespace zul
