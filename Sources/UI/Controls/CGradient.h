#pragma once

#include "UI/Controls/CPicture.h"
#include "UI/Resources/CGradientImage.h"

namespace zul {

// Tag ui:overlay-gradient: a picture of a vertical glow band that it makes
// itself for its view's height (32 pixels wide, repeated across by the
// picture's tiling), coloured by the view's colour slot. Its image set is
// its own: an "image-set" attribute is ignored.
class CGradient : public CPicture {
public:
    CGradient() = default;
    ~CGradient() override = default;

    CError* init() override;
    CError* attrImageSet(CAttrValue& value) override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;

    CGradientImage gradient;
};

} // namespace zul
