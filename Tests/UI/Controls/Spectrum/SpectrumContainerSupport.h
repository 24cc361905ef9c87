#pragma once

// A spectrum container "ui.root.box" on the spectrum view tests' tree: its
// eight parameters on bridges that keep what is written to them, three
// static slots, the extra visualisation "spec-sec", an underlay on
// "ui.groups" and a legend "ui.legend".

#include "SpectrumViewSupport.h"
#include "UI/Controls/Spectrum/CSpectrumContainer.h"

#include <string>
#include <vector>

namespace zul::spectrum_test {

// A list bridge that keeps the values and data items the parameters write
// and tells them.
class CStoringBridge : public CDataBridge {
public:
    void setValue(int, int element, CUIParamValue value) override;
    void setValueText(int, int element, int, const CString& text) override;
    void setDataItem(int group, int element, int component, const CDataBlock& data) override;
    void reset(int group, int element, int component, bool, bool) override;
    int valueWrites = 0;
    int resets = 0;
};

// The underlay group comes before the colours: their first value needs it.
extern const char* const kContainerParams[8][2];

class SpectrumContainer : public SpectrumViewTest {
protected:
    void SetUp() override;
    // The container with its attributes replaced or added by extra, and
    // every parameter but the one named leftOut; the error's first line.
    std::string makeContainer(Attrs extra = {}, const std::string& leftOut = "", std::vector<CodeNode> siblings = {});
    CStoringBridge* store(const char* name) const;
    // New values for one bridge, told to the parameters.
    void set(const char* name, std::vector<double> values);
    static std::string zIndexOf(CSpectrum* view);

    CSpectrumContainer* box = nullptr;
};

} // namespace zul::spectrum_test
