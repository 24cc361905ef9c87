#pragma once

// The one stand-in for the audio side of a parameter bridge that test
// programs and benchmarks build on: every call of the interface answers as
// an inert bridge would (one active element of one component at 0, no
// texts, writes ignored). A fake overrides only the calls its tests read or
// write, so what it stands for is what it says. No test framework here:
// benchmarks use it too.

#include "Audio/Params/CAudioParamInfo.h"
#include "Core/CDataBlock.h"
#include "UI/Params/CParamBridge.h"

namespace zul::test {

class CFakeParamBridge : public CParamBridge {
public:
    double normToValue(double normalized, int) override { return normalized; }
    CString& normToText(CString& out, double, int, int) override { return out; }
    double valueToNorm(double value, int) override { return value; }
    CString& valueToText(CString& out, double, int, int) override { return out; }
    void copyGroup(int, int, int) override {}
    void commitChange() override {}
    void getNormalizedValues(int group, int element, double* out) override { getValues(group, element, out); }
    double getDefaultNormalized(int, int) override { return 0.0; }
    double getDefaultValue(int, int) override { return 0.0; }
    int getDefaultTextStyle() override { return 0; }
    CString& getDefaultText(CString& out, int, int, int) override { return out; }
    int getElementCount(int) override { return 1; }
    int getComponentCount() override { return 1; }
    bool isChanged() override { return false; }
    double getMaxValue(int) override { return 1.0; }
    double getMinValue(int) override { return 0.0; }
    const CAudioParamInfo& getParamInfo() override { return info; }
    void getValues(int, int, double* out) override { out[0] = 0.0; }
    void getValueText(int, int, int, CString& out, int) override { out = CString(); }
    const CDataBlock& getDataItem(int, int, int) override { return m_emptyData; }
    bool isActive() override { return true; }
    bool isDiscrete() override { return false; }
    bool isSingleGroup() override { return true; }
    void reset(int, int, int, bool, bool) override {}
    void setNormalizedValue(int, int, CUIParamValue) override {}
    void setNormalizedValues(int, int, int, const CUIParamValue*, bool) override {}
    void setValue(int, int, CUIParamValue) override {}
    void setValueText(int, int, int, const CString&) override {}
    void setDataItem(int, int, int, const CDataBlock&) override {}
    void attachTransaction(int) override {}
    void beginChange(int, bool, int, const CArray<int>*) override {}

    CAudioParamInfo info;

private:
    CDataBlock m_emptyData{};
};

} // namespace zul::test
