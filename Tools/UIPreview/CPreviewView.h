#pragma once

#include "UI/Support/CSwatchView.h"

namespace zul {

// The preview's "ui:view": a swatch whose root instance lays its window out
// at the UI scale named by "preview-ui-scale" (1 when absent), as the editor
// does at the scale the start-up reads, so a page can show a larger scale.
class CPreviewView : public CSwatchView {
public:
    CError* init() override;
};

} // namespace zul
