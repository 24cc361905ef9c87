#pragma once

// The editor tree of the spectrum view tests, on the view tests' window
// without a window: a visualisation exchange "ui.viz-exchange" that no
// client feeds (the tests hand it items), a colour swatch "ui.swatch"
// naming "Spectrum A" (a colour of the window's palette), a group selector
// "ui.groups", the level range "ui.gain" (-100..0 dB) and the frequency range
// "ui.freq" (20 Hz..20 kHz, logarithmic), bridges the tests set values and
// data items of, and the templates of the view's timer and parameters.

#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Params/Base/TestBridges.h"
#include "UI/Params/CVizExchange.h"
#include "ViewsTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace zul::spectrum_test {

using views_test::node;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// A bridge with a value per element and a data item per element.
class CDataBridge : public uiparams_test::CListBridge {
public:
    const CDataBlock& getDataItem(int, int element, int) override;
    void setDataItem(int, int element, int, const CDataBlock& data) override;
    // Sets element 0 and tells the parameters.
    void setValue(double value);
    std::map<int, CDataBlock> items;
    int dataWrites = 0;
};

class SpectrumViewTest : public views_test::ViewsTest {
protected:
    void SetUp() override;

    // A root view 400 x 100 holding the spectrum view "ui.root.spectrum"
    // with the attributes given (and "min-max", "min-max-freq",
    // "color-swatch", "color-index" 0, "group-selector" "ui.groups"), its
    // three lists and its extra children; the error's first line.
    std::string makeSpectrum(Attrs attrs, std::vector<CodeNode> children = {});
    // The same for several views under the root.
    static CodeNode spectrumNode(const char* name, Attrs attrs, std::vector<CodeNode> children = {});
    std::string makeRoot(std::vector<CodeNode> views);
    CSpectrum* spectrum(const char* name = "spectrum") const;
    CDataBridge* bridge(const char* name) const;
    // The items of one of the lists of a view (the view "spectrum" unless told).
    void setList(const char* list, const std::vector<std::string>& items, CSpectrum* view = nullptr);
    // An item of n bins of one power (block 2 (n - 1) at 48 kHz).
    static CAudioVizDataSpectrum* item(int32_t channel, int32_t group, int32_t slot, double power = 1.0,
                                       int32_t bins = 1025);
    // Hands the item to the exchange's listeners under the name and frees it.
    void deliver(const char* vizName, CAudioVizDataSpectrum* spectrumItem);
    std::vector<int> presentFlags() const;

    CVizExchange* exchange = nullptr;
};

} // namespace zul::spectrum_test
