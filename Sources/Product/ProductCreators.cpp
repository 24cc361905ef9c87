#include "Product/ProductCreators.h"

#include "Audio/Interface/InterfaceCreators.h"
#include "Audio/InterfaceClient/InterfaceClientCreators.h"
#include "Audio/Kernels/CTRVEKKernelCreators.h"
#include "Audio/Modules/ModuleCreators.h"
#include "Audio/Params/AudioCreators.h"
#include "Audio/Processes/ProcessCreators.h"
#include "Audio/VizCollector/VizCollectorCreators.h"
#include "Audio/Wrapper/WrapperCreators.h"
#include "Core/CCoreCreators.h"
#include "UI/Controls/Buttons/ButtonsCreators.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Controls/CurveEditor/CurveEditorCreators.h"
#include "UI/Controls/History/HistoryCreators.h"
#include "UI/Controls/Knobs/KnobsCreators.h"
#include "UI/Controls/Meters/MetersCreators.h"
#include "UI/Controls/Response/ResponseCreators.h"
#include "UI/Controls/Rulers/RulersCreators.h"
#include "UI/Controls/Scrollers/ScrollersCreators.h"
#include "UI/Controls/Selectors/SelectorsCreators.h"
#include "UI/Controls/Spectrum/SpectrumCreators.h"
#include "UI/Controls/Values/ValuesCreators.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Presets/PresetsCreators.h"
#include "UI/Resources/ResourcesCreators.h"
#include "UI/Text/TextCreators.h"
#include "UI/UICreators.h"
#include "UI/Views/StateSwitch/StateSwitchCreators.h"
#include "UI/Views/ViewsCreators.h"
#include "UI/Windows/WindowsCreators.h"

namespace zul {

const CCreatorRecord* const kProductCreatorTables[] = {
    kCoreCreators, kAudioCreators, kTRVEKCreators, kProcessCreators, kModuleCreators, kVizCollectorCreators,
    kWrapperCreators,
    // The editors' interface.
    kInterfaceCreators, kInterfaceClientCreators,
    // The editor's resources, views and parameter layer.
    kResourcesCreators, kViewsCreators, kUIParamsCreators, kStateSwitchCreators, kControlsCreators,
    // The text views, the controls (a table per family) and the preset views.
    kButtonsCreators, kCurveEditorCreators, kHistoryCreators, kKnobsCreators, kMetersCreators, kPresetsCreators,
    kResponseCreators, kRulersCreators, kScrollersCreators, kSelectorsCreators, kSpectrumCreators, kTextCreators,
    kValuesCreators,
    // The window layer and the editor's windows.
    kUICreators, kWindowsCreators, nullptr};

} // namespace zul
