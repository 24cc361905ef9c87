/*
 * Builds a response graph inside an editor's ui and gives tests the values to compare it with. The
 * graph names its brush set, ranges, group selector and colours by path, so buildGraph makes those
 * first and the graph last. It stops at the first step that fails and returns that step's text, or
 * an empty string when all went well. sevenPointRule and rgbAt stand apart from it and keep no
 * state.
 */
#include "ResponseTestSupport.h"

#include "MetersTestSupport.h"

#include "Graphics/CBrush.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CColor.h"
#include "Support/UI/CSwatchView.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Views/CDynamicPalette.h"

#include <algorithm>
#include <memory>

namespace zul::response_test {

double sevenPointRule(const double* fine)
{
    // With 2, 4 and 1.5 among boosts only, 4 is kept; with 0.5 and 0.25 among cuts only, 0.25 is
    // kept, as its deviation is 4. A value of exactly 1 counts as a cut, so next to a boost it
    // leads to the mean. A zero power gives an infinite deviation and is raised to 1e-200 at the
    // end.
    double kept = 1.0, deviation = 1.0, sum = 0.0;
    bool boost = false, cut = false;
    for (int k = 0; k < 7; ++k) {
        sum += fine[k];
        (fine[k] > 1.0 ? boost : cut) = true;
        const double d = fine[k] > 1.0 ? fine[k] : 1.0 / fine[k];
        if (d > deviation) {
            deviation = d;
            kept = fine[k];
        }
    }
    return std::max(boost && cut ? sum / 7.0 : kept, 1e-200);
}

namespace {

// The index here is the slot number passed to graphColor, so the order must match the slots.
const char* const kGraphColorNames[] = {"GraphCurrentLines",  "GraphSummaryLines", "GraphSummaryAltLines",
                                        "GraphWeightedLines", "GraphLines",        "ActionError"};

} // namespace

// Slot 0 is (40, 250, 5) and slot 5 is (240, 100, 105), so no two slots share a channel value.
// Slots past 5 would wrap: red for slot 6 is 280, which becomes 24.
CColor graphColor(int slot)
{
    return solidColor(uint8_t(40 + 40 * slot), uint8_t(250 - 30 * slot), uint8_t(20 * slot + 5));
}

std::string buildGraph(CObject& ui, const std::string& responsePath, double gmin, double gmax,
                       std::vector<std::pair<std::string, std::string>> extra)
{
    using meters_test::node;
    auto* palette = dynamic_cast<CDynamicPalette*>(ui.findChild(CString("palette")));
    if (!palette)
        return "no palette";
    // What setColor hands back belongs to the caller, hence the delete, which also accepts null.
    for (int slot = 0; slot < 6; ++slot)
        delete palette->setColor(CString(kGraphColorNames[slot]), graphColor(slot));
    CObject* made = nullptr;
    std::string error = uiparams_test::firstLine(buildCodeNode(ui, node("brushset", "graph-brushes"), &made));
    auto* brushes = dynamic_cast<CBrushSetObject*>(made);
    // The creation may succeed and still give another type, which needs a text of its own.
    if (!error.empty() || !brushes)
        return error.empty() ? "no brush set" : error;
    auto set = std::make_unique<CBrushSet>();
    auto* brush = new CBrush;
    brush->width = 1.0;
    // A stamp of one fully opaque byte, so the brush is a single pixel.
    brush->stampSize = 1;
    brush->stampCenter = 0.5;
    brush->subpixelBits = 0;
    const uint8_t full = 255;
    brush->stampStorage.assign(&full, 1);
    set->brushes.add(brush);
    brushes->adoptDataSet(std::move(set));
    const std::vector<CodeNode> parts = {
        node("ui:min-max", "freq-range", {{"min", "20"}, {"max", "20000"}, {"is-log", "1"}, {"scale-power", "1"}}),
        node("ui:min-max", "gain-range",
             {{"min", std::to_string(gmin)}, {"max", std::to_string(gmax)}, {"scale-power", "1"}}),
        node("ui:param-group-selector", "groups"),
    };
    for (const CodeNode& part : parts)
        if (error = uiparams_test::firstLine(buildCodeNode(ui, part)); !error.empty())
            return error;
    CObject* root = ui.findChild(CString("root"));
    if (!root)
        return "no root view";
    meters_test::Attrs attrs = {{"placement", "overlay"},
                                {"width", "full"},
                                {"height", "full"},
                                {"brush-set", "ui.graph-brushes"},
                                {"group-selector", "ui.groups"},
                                {"filter-response", responsePath},
                                {"min-max-freq", "ui.freq-range"},
                                {"min-max-gain", "ui.gain-range"},
                                {"current-color", "/GraphCurrentLines"},
                                {"summary-color", "/GraphSummaryLines"},
                                {"summary-alt-color", "/GraphSummaryAltLines"},
                                {"weighted-color", "/GraphWeightedLines"},
                                {"line-color", "/GraphLines"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    // Built below the root view, not below ui like the parts above, which gives the path
    // "ui.root.graph".
    return uiparams_test::firstLine(buildCodeNode(*root, node("ui:graph", "graph", attrs)));
}

// The bytes lie blue, green, red in memory: 5, 250, 40 gives 0x28FA05.
uint32_t rgbAt(const CLinearBitmap& image, int x, int y)
{
    const uint8_t* p = image.pixelAt(x, y);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace zul::response_test
