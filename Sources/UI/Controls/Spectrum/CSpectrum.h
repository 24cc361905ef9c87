#pragma once

#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Core/CTargetListened.h"
#include "UI/Controls/Spectrum/CCurveDirtyColumns.h"
#include "UI/Controls/Spectrum/SpectrumCurve.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CParamGroupSelector.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Params/CValueList.h"
#include "UI/Params/CVizListener.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CColor;
class CColorSwatch;
class CDataBlock;
class CTimer;
class CUIParam;
class CVizExchange;

// Tag ui:spectrum: one spectrum curve over the equalizer graph. A live view
// subscribes to the editor's visualisation exchange under "viz-name" and
// keeps the latest spectrum of every channel: the instance's own
// ("export-slot" -1, the channels of the selected group, matched by their
// letters in ".audio-channel-list") or those another instance exports to a
// slot. A static view ("is-static") holds one snapshot, set from a snapshot
// parameter or a "csf" file. The held spectra are combined, smoothed and
// tilted into one point per visible column at the next render pass after a
// change, and drawn as a line, over a translucent fill while
// "ui-param-filled-display" is on. "freeze" holds the data as it is.
class CSpectrum : public CView, public CUIParamUpdateHandler, public CVizListener {
public:
    // Imported spectra are held by their channel index; an index beyond
    // this is no channel of an instance and is refused.
    static constexpr int32_t kMaxHeldSpectra = 64;

    CSpectrum() = default;
    ~CSpectrum() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    void removeFromParent() override;
    void draw() override;
    bool prepareDraw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;

    void performRegisterUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    void clearVizData() override;
    void handleVizData(const CString& vizName, CAudioVizData* item) override;

    virtual CError* attrColorIndex(CAttrValue& value);
    virtual CError* attrGainShift(CAttrValue& value);
    virtual CError* onAudioChannelListUpdate();
    virtual CError* onAudioChannelNamesUpdate();
    virtual CError* onAudioGroupNameUpdate();
    virtual CError* onFreeze(CAttrMap& attrs);
    virtual CError* onGroupChange();
    virtual CError* onMinMaxUpdate();
    virtual CError* onMinMaxFreqUpdate();
    virtual CError* onUpdateTimer();
    // The renderer's "render": the curve of the spectra that arrived since the last pass.
    virtual CError* onRenderPass();

    // The curve from the held spectra; runs in prepareDraw after a change.
    void computeCurve();
    CSpectrumVisibleRange getVisibleRange();

    // ---- static spectra

    // The single held spectrum from the snapshot in component 0 of the
    // element's data item (no item or an empty one: nothing to show).
    CError* loadStaticData(CUIParam& param, int32_t element);
    // The spectrum the last curve was combined from, as the element's
    // snapshot; nothing before the first combination.
    CError* storeSnapshot(CUIParam& param, int32_t element);
    // A static view's held spectrum, else null.
    CAudioVizDataSpectrum* getStaticItem();
    // A "csf" file's snapshot, checked, into the element's data item.
    CError* loadStaticFile(const CString& path, CUIParam& param, int32_t element);
    // The held static spectrum as a "csf" file.
    CError* saveStaticFile(const CString& path);
    void invalidateStatic();

    // ---- state

    int32_t heldCount() const { return m_heldSpectra.count(); }
    bool isHeldPresent(int32_t index) const { return m_heldValid[index] != 0; }
    const CAudioVizDataSpectrum* heldSpectrum(int32_t index) const { return m_heldSpectra[index]; }
    double heldTime(int32_t index) const { return m_heldTimes[index]; }
    const CSpectrumCurvePoints& curve() const { return m_curve; }
    const CSpectrumCurveWork& curveWork() const { return m_work; }
    const CString& groupName() const { return m_groupName; }
    const CString& channelNames() const { return m_channelNames; }
    const CColor* color() const { return m_color; }
    CColorSwatch* colorSwatch();
    double gainShift() const { return m_gainShift; }
    double slope() const { return m_slope; }
    int32_t smoothing() const { return m_smoothing; }
    bool isFilled() const { return m_isFilled; }
    bool isFrozen() const { return m_isFrozen; }
    bool isStatic() const { return m_isStatic; }
    bool isCurveDirty() const { return m_isCurveDirty; }
    CTimer* updateTimer() const { return m_updateTimer; }
    // Curves computed so far (for tests and diagnostics).
    int64_t curveComputations() const { return m_curveComputations; }

private:
    CError* initLive();
    CError* createParamChild(const char* name, const CString& templateName, const char* bridgeAttr,
                             const char* selectorAttr);
    void bindTargets();
    // Grows or cuts the three held arrays to count entries; new ones hold an
    // empty spectrum and no data.
    void resizeHeld(int32_t count);
    int32_t channelListCount();
    // The held entry for an item, or -1 when the view does not take it.
    int32_t ownTarget(const CAudioVizDataSpectrum& item);
    int32_t importTarget(const CAudioVizDataSpectrum& item);
    void markChanged();
    void markSpectrumArrived();
    // Subscribes onRenderPass to the window's render passes unless the view
    // animates or has no window; whether it is subscribed.
    bool hookRenderPass();
    bool isRenderPassHooked();
    void invalidateCurveChange(const CSpectrumCurvePoints& before, const CSpectrumCurvePoints& after);
    double strokeReach() const;
    void releaseFreezeButton();
    CSpectrumCurveInput curveInput();
    // The snapshot image of a held or combined spectrum.
    CError* snapshotImage(const CAudioVizDataSpectrum& spectrum, bool isLinear, CDataBlock& image);

    CTargetListened<CValueList*> m_channelList;
    CTargetListened<CValueList*> m_channelNamesList;
    CTargetListened<CValueList*> m_groupNameList;
    CString m_channelNames;
    CTarget<CColorSwatch*> m_colorSwatch;
    double m_inactiveTimeout = 0.0;
    CArray<uint8_t, 32> m_heldValid;
    int32_t m_exportSlot = 0;
    int32_t m_exportGroup = 0;
    // Found again by its full name on every use, so a button that is gone
    // is never touched.
    CTarget<CView*> m_freezeButton;
    double m_gainShift = 0.0;
    const CColor* m_color = nullptr;
    CString m_groupName;
    CSpectrumCurvePoints m_curve;
    // The curve of the newest spectrum, before it is known to draw differently.
    CSpectrumCurvePoints m_nextCurve;
    // The columns of the curve shown (m_shownColumns) and of the next one.
    CCurveDirtyColumns m_curveColumns[2];
    int32_t m_shownColumns = 0;
    bool m_isShownColumnsKnown = false;
    double m_shownColumnsReach = 0.0;
    bool m_isClearPending = false;
    bool m_isFilled = false;
    bool m_isFrozen = false;
    bool m_isStatic = false;
    CArray<double, 4> m_heldTimes;
    CTargetListened<CMinMax*> m_gainRange;
    CTargetListened<CMinMax*> m_freqRange;
    bool m_isSizeChanged = true;
    bool m_isCurveDirty = true;
    CTargetListened<CParamGroupSelector*> m_groupSelector;
    double m_slope = 0.0;
    int32_t m_smoothing = 0;
    CSpectrumCurveWork m_work;
    CPtrArray<CAudioVizDataSpectrum> m_heldSpectra;
    CUIParam* m_filledParam = nullptr;
    CUIParam* m_slopeParam = nullptr;
    CUIParam* m_smoothingParam = nullptr;
    CTimer* m_updateTimer = nullptr;
    CTarget<CVizExchange*> m_vizExchange;
    CString m_vizName;
    // Spectra arrived since the last render pass; the window whose passes
    // compute their curve.
    bool m_isArrivalPending = false;
    bool m_isRendererKnown = false;
    CString m_rendererName;
    int64_t m_curveComputations = 0;
};

} // namespace zul
