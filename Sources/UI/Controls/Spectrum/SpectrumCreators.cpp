/*
 * Maps each spectrum control's tag to the class created for it; the table closes with an end
 * marker, which must stay last.
 */
#include "UI/Controls/Spectrum/SpectrumCreators.h"

#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Controls/Spectrum/CSpectrumContainer.h"
#include "UI/Controls/Spectrum/CSpectrumStaticEditor.h"

namespace zul {

const CCreatorRecord kSpectrumCreators[] = {
    ZUL_CREATOR("ui:spectrum", CSpectrum),
    ZUL_CREATOR("ui:spectrum-container", CSpectrumContainer),
    ZUL_CREATOR("ui:specstatic-editor", CSpectrumStaticEditor),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
