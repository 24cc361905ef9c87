#pragma once

#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/Controls/Meters/CLevelMeterListenerOwner.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Params/CValueFormat.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CUIParam;
class CValueList;

// Tag ui:level-meter-base: the view that owns level meter listeners and
// exports what they collect: one text per channel slot of its first listener
// into the value list "out-value-list", and the signed root mean square over
// the complete channels as the attributes "sum-peak" and "sum-value", all
// formatted by "out-format" (one floating conversion; texts are empty
// without it and for levels below -300 dB). It reads per-channel thresholds
// from the value texts of its UI parameter "ui-param-threshold", takes every
// audio group while "ui-param-show-all-channels" is on, sizes its listeners
// by the element count of "ui-param-corr-freqs", and stops or resumes them
// on "freeze". By itself it draws nothing; the level meter view derives from
// it.
class CLevelMeterBase : public CView, public CLevelMeterListenerOwner, public CUIParamUpdateHandler {
public:
    // Texts are formatted into this many bytes.
    static constexpr int32_t kTextBufferSize = 32;
    // Levels below are exported as the empty text.
    static constexpr double kLowestExported = -300.0;

    CLevelMeterBase();
    ~CLevelMeterBase() override;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;
    CError* initChilds() override;
    void removeFromParent() override;

    virtual CError* attrAcceptSingleBand(CAttrValue& value);
    virtual CError* onFreeze(CAttrMap& attrs);

    CError* updateLevels() override;
    void updateThresholds() override;
    bool isInverted() const override { return inverted; }
    bool isMultibandDisplay() const override { return multibandDisplay; }
    bool isRawData() const override { return rawData; }
    bool isZeroBase() const override { return zeroBase; }

    void performRegisterUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    // A threshold text as a number: an optional '-', digits, optionally ','
    // or '.' and more digits, nothing else; false (and 0.0) otherwise. Long
    // digit runs saturate instead of overflowing.
    static bool parseThreshold(const CString& text, double& value);
    // The exported text of a level: empty below -300 dB or without a format.
    CString exportText(double level) const;

    bool inverted = false;
    bool multibandDisplay = false;
    bool hasThresholdBridge = false;
    bool zeroBase = false;
    int32_t completeChannelCount = 0;
    CMap<int32_t, double> thresholds;
    bool sumPeakValid = true;
    double sumPeak = -400.0;
    bool sumValueValid = true;
    double sumValue = -400.0;
    CUIParam* corrFreqsParam = nullptr;
    CTarget<CObject*> freezeSource;
    bool exportPeaks = false;
    bool rawData = false;
    CValueFormat outFormat;
    CTarget<CValueList*> outValueList;
    CUIParam* showAllChannelsParam = nullptr;
    CUIParam* thresholdParam = nullptr;

private:
    CError* exportChannelTexts(CLevelMeterListener& first);
    void updateSums(CLevelMeterListener& first);
    CError* setSumAttribute(const char* name, double level);
    CError* sizeListeners();

    bool m_hasOutValueList = false;
    bool m_hasFreezeSource = false;
};

} // namespace zul
