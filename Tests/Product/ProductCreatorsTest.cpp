#include "Product/ProductCreators.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CObject.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

namespace zul {
namespace {

// Every tag a description may name, with the class its objects are of.
const std::pair<const char*, const char*> kTagClasses[] = {
    {"audio:audio-env", "CAudioEnv"},
    {"audio:cctable", "CAudioCCTable"},
    {"audio:cvt-bw", "CAudioParamConverterBW"},
    {"audio:cvt-enum", "CAudioParamConverterEnum"},
    {"audio:cvt-freq", "CAudioParamConverterFreq"},
    {"audio:cvt-gain", "CAudioParamConverterGain"},
    {"audio:cvt-percent", "CAudioParamConverterPercent"},
    {"audio:cvt-preset", "CAudioParamConverterPreset"},
    {"audio:cvt-ratio", "CAudioParamConverterRatio"},
    {"audio:cvt-real", "CAudioParamConverterReal"},
    {"audio:cvt-text", "CAudioParamConverterText"},
    {"audio:cvt-time", "CAudioParamConverterTime"},
    {"audio:ext-param", "CAudioExtParam"},
    {"audio:ext-param-list", "CAudioExtParamList"},
    {"audio:fltgen-array", "CAudioFilterGenArray"},
    {"audio:fltgen-array-item", "CAudioFilterGenArrayItem"},
    {"audio:fltgen-bypass", "CAudioFilterBypassGen"},
    {"audio:fltgen-firlp", "CAudioFilterFIRLPGen"},
    {"audio:fltgen-halden", "CAudioFilterHaldenGen"},
    {"audio:fltgen-hbf", "CAudioFilterHBFGen"},
    {"audio:fltgen-lphp1", "CAudioFilterLPHP1Gen"},
    {"audio:fltgen-rbj", "CAudioFilterRBJGen"},
    {"audio:fltgen-serial", "CAudioFilterSerialGen"},
    {"audio:fltgen-serial-item", "CAudioFilterSerialGenItem"},
    {"audio:interface-base", "CAudioInterfaceBase"},
    {"audio:interface-base-connector-vst", "CAudioInterfaceBaseConnectorVST"},
    {"audio:interface-client", "CAudioInterfaceClient"},
    {"audio:interface-client-connector-vst", "CAudioInterfaceClientConnectorVST"},
    {"audio:modAbs", "CModAbsDef"},
    {"audio:modBypass", "CModBypassDef"},
    {"audio:modDecimator", "CModDecimatorDef"},
    {"audio:modDenorm", "CModDenormDef"},
    {"audio:modFilterFIR", "CModFilterFIRDef"},
    {"audio:modFilterIIR", "CModFilterIIRDef"},
    {"audio:modGain", "CModGainDef"},
    {"audio:modGlowvane", "CModGlowvaneDef"},
    {"audio:modInterpolator", "CModInterpolatorDef"},
    {"audio:modLatencyUniformer", "CModLatencyUniformerDef"},
    {"audio:modLeveler", "CModLevelerDef"},
    {"audio:modMSCoder", "CModMSCoderDef"},
    {"audio:modMeter", "CModMeterDef"},
    {"audio:modMute", "CModMuteDef"},
    {"audio:modNode", "CModNodeDef"},
    {"audio:modOutput", "CModOutputDef"},
    {"audio:modProcessSwitch", "CModProcessSwitchDef"},
    {"audio:modResampler", "CModResamplerDef"},
    {"audio:modRouter", "CModRouterDef"},
    {"audio:modSignalMix", "CModSignalMixDef"},
    {"audio:modSpectrum", "CModSpectrumDef"},
    {"audio:modTavelEnvEQ", "CModTavelEnvEQDef"},
    {"audio:param", "CAudioParamDef"},
    {"audio:param-alloc", "CAudioParamAllocDef"},
    {"audio:param-collector", "CAudioParamCollector"},
    {"audio:param-registry", "CAudioParamRegistry"},
    {"audio:param-remap", "CAudioParamRemapDef"},
    {"audio:param-scope", "CAudioParamScopeDef"},
    {"audio:process-bypass-state", "CAudioProcessBypassStateDef"},
    {"audio:process-def", "CAudioProcessDef"},
    {"audio:process-link", "CAudioProcessLinkDef"},
    {"audio:trvek-context", "CTRVEKContextObject"},
    {"audio:viz-collector", "CAudioVizCollector"},
    {"brushset", "CBrushSetObject"},
    {"core:attr-doubler", "CAttrDoubler"},
    {"core:object", "CObject"},
    {"core:shared-attribute", "CSharedAttribute"},
    {"core:timer", "CTimer"},
    {"font", "CFontObject"},
    {"imageset", "CImageSetObject"},
    {"palette", "CPaletteObject"},
    {"ui:button-ab", "CButtonAB"},
    {"ui:button-base", "CButton"},
    {"ui:color-swatch", "CColorSwatch"},
    {"ui:control-array", "CControlArray"},
    {"ui:control-surface", "CControlSurface"},
    {"ui:control-surface-layer", "CControlSurfaceLayer"},
    {"ui:dynamic-palette", "CDynamicPalette"},
    {"ui:dynlist-audio-export-slots", "CDynListAudioExportSlots"},
    {"ui:dynlist-color-swatch", "CDynListColorSwatch"},
    {"ui:dynlist-presets", "CDynListPresets"},
    {"ui:dynlist-value-list", "CDynListValueList"},
    {"ui:eqareas", "CEQAreas"},
    {"ui:filter-response", "CFilterResponse"},
    {"ui:frame", "CFrame"},
    {"ui:global-settings", "CGlobalSettings"},
    {"ui:graph", "CGraph"},
    {"ui:graph-log-lines", "CGraphLogLines"},
    {"ui:graph-sample-rate", "CGraphSampleRate"},
    {"ui:group-label", "CGroupLabel"},
    {"ui:history", "CHistory"},
    {"ui:knob", "CKnob"},
    {"ui:knob-labels", "CKnobLabels"},
    {"ui:knob-multichange-item", "CView"},
    {"ui:last-check-date", "CLastCheckDate"},
    {"ui:level-meter", "CLevelMeter"},
    {"ui:level-meter-base", "CLevelMeterBase"},
    {"ui:level-meter-listener", "CLevelMeterListener"},
    {"ui:min-max", "CMinMax"},
    {"ui:overlay-global-light", "CGlobalTexture"},
    {"ui:overlay-gradient", "CGradient"},
    {"ui:param-bridge", "CParamBridgeAudio"},
    {"ui:param-group-controller", "CParamGroupController"},
    {"ui:param-group-selector", "CParamGroupSelector"},
    {"ui:picture", "CPicture"},
    {"ui:plugin-control", "CPluginControl"},
    {"ui:preset-manager", "CPresetManager"},
    {"ui:quick-preset-selector", "CQuickPresetSelector"},
    {"ui:readout", "CReadOut"},
    {"ui:ruler", "CRuler"},
    {"ui:sample-rate-monitor", "CSampleRateMonitor"},
    {"ui:scroller-bar", "CScrollerBar"},
    {"ui:scroller-pan", "CScrollerPan"},
    {"ui:selector-group", "CSelectorGroup"},
    {"ui:selector-palette", "CSelectorPalette"},
    {"ui:selector-scale", "CSelectorScale"},
    {"ui:selector-shared-attr", "CSelectorSharedAttr"},
    {"ui:shadow", "CFrame"},
    {"ui:specstatic-editor", "CSpectrumStaticEditor"},
    {"ui:spectrum", "CSpectrum"},
    {"ui:spectrum-container", "CSpectrumContainer"},
    {"ui:state-data", "CObject"},
    {"ui:state-switch", "CStateSwitch"},
    {"ui:style", "CStyle"},
    {"ui:textview", "CTextView"},
    {"ui:textview-p", "CObject"},
    {"ui:ui-event-bridge", "CStdEventBridge"},
    {"ui:ui-param", "CUIParam"},
    {"ui:ui-param-controller", "CUIParamController"},
    {"ui:ui-param-converter", "CUIParamConverter"},
    {"ui:url-opener", "CURLOpener"},
    {"ui:value-list", "CValueListAudio"},
    {"ui:value-list-manual", "CValueList"},
    {"ui:view", "CView"},
    {"ui:view-color-slot", "CViewColorSlot"},
    {"ui:view-command", "CViewCommand"},
    {"ui:view-state", "CViewState"},
    {"ui:viz-exchange", "CVizExchange"},
    {"ui:win-error-message", "CWinErrorMessage"},
    {"ui:win-resize-handle", "CWinResizeHandle"},
    {"ui:window-closer", "CWindowCloser"},
    {"ui:window-drag", "CWinDrag"},
    {"ui:window-opener", "CWindowOpener"},
    {"ui:window-renderer", "CWindowRenderer"},
    {"ui:window-resizer", "CWindowResizer"},
    {"ui:window-shared-data", "CWindowSharedData"},
};

// The base names of the product's headers (see CMakeLists.txt).
const char* const kHeaderNames[] = {
#include "productHeaderNames.inc"
};

std::string classOf(const CObject& object)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(object).name();
    std::free(name);
    const std::string prefix = "zul::";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

std::map<std::string, const CCreatorRecord*> productRecords()
{
    std::map<std::string, const CCreatorRecord*> records;
    for (const CCreatorRecord* const* table = kProductCreatorTables; *table; ++table)
        for (const CCreatorRecord* record = *table; record->create; ++record)
            EXPECT_TRUE(records.emplace(record->tag, record).second) << record->tag << " registered twice";
    return records;
}

// A tag makes an object of the class that the tag list names for it.
TEST(ProductCreators, EveryRegisteredTagMakesItsClass)
{
    std::map<std::string, std::string> classes(std::begin(kTagClasses), std::end(kTagClasses));
    for (const auto& [tag, record] : productRecords()) {
        const auto listed = classes.find(tag);
        ASSERT_NE(listed, classes.end()) << tag << " is not a tag of the product";
        CClassInfo info;
        record->declareMembers(&info);
        CObject* object = record->create(&info);
        ASSERT_NE(object, nullptr) << tag;
        EXPECT_EQ(classOf(*object), listed->second) << tag;
        delete object;
    }
}

// A class that is built (its header exists) is registered under every tag
// that names it, so that descriptions using the tag make it and not a plain
// object.
TEST(ProductCreators, EveryBuiltClassIsRegisteredUnderItsTags)
{
    const std::set<std::string> headers(std::begin(kHeaderNames), std::end(kHeaderNames));
    ASSERT_TRUE(headers.count("CObject")) << "the header list is empty";
    const auto records = productRecords();
    int built = 0;
    for (const auto& [tag, className] : kTagClasses) {
        if (!headers.count(className))
            continue;
        ++built;
        EXPECT_TRUE(records.count(tag)) << tag << " (" << className << ") is not registered";
    }
    EXPECT_GT(built, 0);
}

// The tables register as the application registers them: no tag twice.
TEST(ProductCreators, TheTablesRegister)
{
    for (const CCreatorRecord* const* table = kProductCreatorTables; *table; ++table) {
        CError* error = CCreatorRegistry::registerTable(*table);
        EXPECT_EQ(error, nullptr);
        delete error;
    }
    EXPECT_NE(CCreatorRegistry::find(CString("core:timer")), nullptr);
    EXPECT_NE(CCreatorRegistry::find(CString("ui:ui-event-bridge")), nullptr);
    EXPECT_NE(CCreatorRegistry::find(CString("audio:trvek-context")), nullptr);
    CCreatorRegistry::clear();
}

} // namespace
} // namespace zul
