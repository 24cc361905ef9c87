/*
 * Opens one real instance and reads parameter ranges, defaults and shown texts through bridges
 * made in its editor. Two tables drive the checks: numeric rows compare minimum, maximum and
 * listed defaults, text rows compare the formatted value. A new bridge is built for each row, and
 * the instance must be open before the first one because the bridge is added under its "ui" and
 * names its interface client.
 */
#include "UI/Params/Base/UIParamsTestSupport.h"

#include "Core/CDataBlock.h"
#include "UI/Params/Base/EditorOnInstance.h"
#include "UI/Params/CParamBridgeAudio.h"

#include <string>

namespace zul::uiparams_test {
namespace {

// The parameters only the editor reads (the spectra the container shows,
// the static spectrum slots, the EQ areas) exist on an instance with their
// ranges and defaults.
class EditorParamsOnInstance : public UIParamsTest {
protected:
    CParamBridgeAudio* bridgeTo(EditorOnInstance& instance, const std::string& param)
    {
        // The counter rises before use, giving bridge-1, bridge-2 and so on. Names can't come from
        // the parameter, since specstatic-params.shift is looked up in both tables.
        const std::string name = "bridge-" + std::to_string(++m_bridges);
        return built<CParamBridgeAudio>(
            instance.ui, "ui:param-bridge", name.c_str(),
            {{"interface-client", "ui.interface-client"}, {"param", "plugin.modMain.modTavelEQ." + param}});
    }

    int m_bridges = 0;
};

TEST_F(EditorParamsOnInstance, spectrumAndAreaParametersHaveTheirRangesAndDefaults)
{
    EditorOnInstance instance;
    ASSERT_EQ(instance.open(), "");
    const struct {
        const char* name;
        double min;
        double max;
        // One expected default per element, starting at element 0: {5, 6, 7} expects 5, 6 and 7
        // for elements 0, 1 and 2. Elements past the list are not checked.
        std::vector<double> defaults;
    } floats[] = {
        {"spec-import-slot", 0, 48, {0, 0, 0}},
        {"spec-import-color", 0, 16, {0, 1, 2, 3, 4}},
        {"spec-underlay-group", 0, 8, {0}},
        {"specstatic-params.shift", -60, 60, {0}},
        {"specstatic-params.color", 0, 15, {5, 6, 7}},
        {"specstatic-params.enable", 0, 1, {1, 1, 1}},
        {"eqareas-params.count", 0, 64, {0}},
        {"eqareas-params.color", 0, 15, {0}},
        {"eqareas-params.lowfreq", 20, 96000, {100}},
        {"eqareas-params.highfreq", 20, 96000, {1000}},
        {"eqareas-params.height", 1, 11, {3}},
        {"eqareas-params.vertpos", 0, 11, {0}},
        {"eqareas-params.enable", 0, 1, {1}},
    };
    for (const auto& row : floats) {
        CParamBridgeAudio* bridge = bridgeTo(instance, row.name);
        // A null or inactive bridge ends the whole test at this row, while a wrong number below is
        // only recorded and the remaining rows still run.
        ASSERT_NE(bridge, nullptr) << row.name;
        ASSERT_TRUE(bridge->isActive()) << row.name;
        EXPECT_EQ(bridge->getMinValue(0), row.min) << row.name;
        EXPECT_EQ(bridge->getMaxValue(0), row.max) << row.name;
        for (int element = 0; element < int(row.defaults.size()); ++element)
            EXPECT_EQ(bridge->getDefaultValue(element, 0), row.defaults[size_t(element)]) << row.name << element;
    }
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"specstatic-params.name", "Unnamed Spectrum"}, {"specstatic-params.shift", "0.00"},
        {"specstatic-params.mode-name", "Default"},     {"eqareas-params.title", "Area"},
        {"eqareas-params.mode-name", "Default"},
    };
    for (const auto& row : texts) {
        CParamBridgeAudio* bridge = bridgeTo(instance, row.name);
        ASSERT_NE(bridge, nullptr) << row.name;
        ASSERT_TRUE(bridge->isActive()) << row.name;
        CString shown;
        // The text is compared as shown, with its formatting: the shift's default of 0 has to read
        // 0.00.
        bridge->getValueText(0, 0, 0, shown, 0);
        EXPECT_STREQ(shown.chars8(), row.text) << row.name;
    }
    CParamBridgeAudio* data = bridgeTo(instance, "specstatic-params.data");
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->isActive());
    // The data parameter has neither range nor text to compare; its default is an item of size
    // zero.
    EXPECT_EQ(data->getDataItem(0, 0, 0).size(), 0);
    // The destructor calls close() once more, which then finds a null editor and an empty wrapper
    // pointer.
    instance.close();
}

} // namespace
} // namespace zul::uiparams_test
