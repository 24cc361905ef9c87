#include "UI/Controls/Spectrum/CSpectrum.h"

#include "UI/Controls/Spectrum/CSpectrumData.h"
#include "UI/Controls/Spectrum/CSpectrumFile.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CTimer.h"
#include "Core/ParamRounding.h"
#include "Graphics/CBrush.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CParamGroupSelector.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"
#include "UI/Params/CValueListAudio.h"
#include "UI/Params/CVizExchange.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CViewClip.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// Whether each point of one curve lies in the pixel column of the other's.
bool standInSameColumns(const CSpectrumCurvePoints& a, const CSpectrumCurvePoints& b)
{
    if (a.count() != b.count())
        return false;
    for (int32_t i = 0; i < a.count(); ++i) {
        if (std::floor(a[i].x) != std::floor(b[i].x))
            return false;
    }
    return true;
}

// The rows either curve reaches in the column.
bool bothExtent(const CCurveDirtyColumns& a, const CCurveDirtyColumns& b, int32_t column, double& top, double& bottom)
{
    double otherTop = 0.0, otherBottom = 0.0;
    const bool inA = a.extent(column, top, bottom);
    if (!b.extent(column, otherTop, otherBottom))
        return inA;
    if (!inA) {
        top = otherTop;
        bottom = otherBottom;
        return true;
    }
    top = std::min(top, otherTop);
    bottom = std::max(bottom, otherBottom);
    return true;
}

constexpr double kEpsilon = 2.220446049250313e-16;
// Below this a timeout makes no timer and spectra never age.
constexpr double kShortestTimeout = 0.01;
constexpr double kFillOpacity = 0.45;
// How far a one-pixel line's pixels reach from its points.
constexpr double kPolylineReach = 2.0;
// A curve changes in a part per 16-pixel column of the window: the parts
// of a view up to 2,032 pixels wide, past which it redraws whole.
constexpr int32_t kCurvePendingRectRoom = 127;
// Own channels are matched by the letters the channel lists give them.
constexpr int32_t kLetteredChannels = 52;

const CString& emptyText()
{
    return CString::emptyString();
}

} // namespace

void CSpectrum::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CSpectrum, "color-index", attrColorIndex);
    ZUL_ATTR_HANDLER(info, CSpectrum, "gain-shift", attrGainShift);
    ZUL_MESSAGE_HANDLER(info, CSpectrum, "audio-channel-list-update", onAudioChannelListUpdate);
    ZUL_MESSAGE_HANDLER(info, CSpectrum, "audio-channel-names-update", onAudioChannelNamesUpdate);
    ZUL_MESSAGE_HANDLER(info, CSpectrum, "audio-group-name-update", onAudioGroupNameUpdate);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSpectrum, "freeze", onFreeze);
    ZUL_MESSAGE_HANDLER(info, CSpectrum, "group-change", onGroupChange);
    ZUL_MESSAGE_HANDLER(info, CSpectrum, "min-max-update", onMinMaxUpdate);
    ZUL_MESSAGE_HANDLER(info, CSpectrum, "min-max-freq-update", onMinMaxFreqUpdate);
    ZUL_MESSAGE_HANDLER(info, CSpectrum, "update-timer", onUpdateTimer);
    ZUL_MESSAGE_HANDLER(info, CSpectrum, "render-pass", onRenderPass);
}

// ---- life cycle

CError* CSpectrum::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    pendingRectRoom = kCurvePendingRectRoom;
    m_isClearPending = m_isFilled = m_isFrozen = false;
    m_isStatic = getAttrBool(CString("is-static"), false);
    m_colorSwatch.bind(this, CString("color-swatch"), emptyText(), nullptr);
    m_colorSwatch.setReportMissing(true);
    m_isSizeChanged = m_isCurveDirty = true;
    m_slope = 0.0;
    m_smoothing = 0;
    m_work.invalidateTilt();
    m_groupSelector.bind(this, CString("group-selector"), emptyText(), nullptr);
    m_groupSelector.setReportMissing(true);
    m_groupSelector.listenEvent(CString("group-change"), CString("group-change"));
    m_groupSelector.resolve();
    m_vizName = getAttrStringCopy(CString("viz-name"));
    if (m_isStatic && !m_vizName.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CSpectrum_init_StaticVizName Visual object name is defined for static "
                                     "spectrum.");
    if (!m_isStatic && m_vizName.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CSpectrum_init_NoVizName Visual object name is not defined.");
    m_exportSlot = getAttrInt(CString("export-slot"), 0);
    m_exportGroup = getAttrInt(CString("export-group"), 0);
    if (!m_isStatic)
        if (CError* error = initLive())
            return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = createParamChild("ui-param-slope", getAttrStringCopy(CString("ui-param-tag")), "slope-bridge",
                                         "slope-group-selector"))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(
        createParamChild("ui-param-smoothing", CString("ui:ui-param"), "smoothing-bridge", "smoothing-group-selector"),
        fullName());
}

CError* CSpectrum::initLive()
{
    m_vizExchange.bindPath(this, CString("ui.viz-exchange"), emptyText(), nullptr);
    m_vizExchange.setReportMissing(true);
    if (CVizExchange* exchange = m_vizExchange.getTarget())
        exchange->addListener(this, m_vizName, m_exportSlot, m_exportGroup, -1);
    m_inactiveTimeout = getAttrDouble(CString("inactive-timeout"), 0.0);
    if (!(m_inactiveTimeout > kShortestTimeout))
        return nullptr;
    CAttrMap attrs;
    if (CAttrValue* interval = attrs.findOrInsert("interval"))
        interval->setDouble(m_inactiveTimeout);
    if (CError* error = createChild(m_updateTimer, getAttrStringCopy(CString("timer-tag")), CString("update-timer"),
                                    true, &attrs, nullptr))
        return error;
    listenObject(m_updateTimer->fullName(), CString("tick"), CString("update-timer"));
    return nullptr;
}

// The slope and smoothing parameters exist only when their bridge is named;
// they register themselves through performRegisterUIParam.
CError* CSpectrum::createParamChild(const char* name, const CString& templateName, const char* bridgeAttr,
                                    const char* selectorAttr)
{
    const CString bridge = getAttrStringCopy(CString(bridgeAttr));
    if (bridge.isEmpty())
        return nullptr;
    CAttrMap attrs;
    if (CAttrValue* value = attrs.findOrInsert("bridge"))
        value->setFromCString(bridge);
    if (CAttrValue* value = attrs.findOrInsert("group-selector"))
        value->setFromCString(getAttrStringCopy(CString(selectorAttr)));
    CUIParam* param = nullptr;
    return createChild(param, templateName, CString(name), true, &attrs, nullptr);
}

CError* CSpectrum::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    CAttrValue colorIndex;
    if (CAttrValue* own = attrs().findValue(CString("color-index")))
        colorIndex = *own;
    if (CError* error = attrColorIndex(colorIndex))
        return ZUL_ERROR_PASS(error, fullName());
    bindTargets();
    CError* error = onAudioChannelListUpdate();
    error = error ? error : onAudioChannelNamesUpdate();
    error = error ? error : onAudioGroupNameUpdate();
    if (error)
        return ZUL_ERROR_PASS(error, fullName());
    clearVizData();
    computeCurve();
    return nullptr;
}

void CSpectrum::bindTargets()
{
    const struct {
        CTargetListened<CValueList*>& target;
        const char* path;
        const char* message;
    } lists[] = {{m_channelList, ".audio-channel-list", "audio-channel-list-update"},
                 {m_channelNamesList, ".audio-channel-names", "audio-channel-names-update"},
                 {m_groupNameList, ".audio-group-name", "audio-group-name-update"}};
    for (const auto& list : lists) {
        list.target.bindPath(this, CString(list.path), emptyText(), nullptr);
        list.target.setReportMissing(true);
        list.target.listenEvent(CString("values-changed"), CString(list.message));
        list.target.resolve();
    }
    const struct {
        CTargetListened<CMinMax*>& target;
        const char* attr;
        const char* message;
    } ranges[] = {{m_gainRange, "min-max", "min-max-update"}, {m_freqRange, "min-max-freq", "min-max-freq-update"}};
    for (const auto& range : ranges) {
        range.target.bind(this, CString(range.attr), emptyText(), nullptr);
        range.target.setReportMissing(true);
        range.target.listenEvent(CString("min-max-update"), CString(range.message));
        range.target.resolve();
    }
}

void CSpectrum::removeFromParent()
{
    if (isRenderPassHooked())
        unlistenObject(m_rendererName, CString("render"));
    releaseFreezeButton();
    if (CVizExchange* exchange = m_vizExchange.resolve())
        exchange->removeListener(this, m_vizName);
    CView::removeFromParent();
}

// ---- drawing

CError* CSpectrum::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return ZUL_ERROR_PASS(error, fullName());
    m_isSizeChanged = true;
    return nullptr;
}

bool CSpectrum::prepareDraw()
{
    if (m_isSizeChanged) {
        m_isSizeChanged = false;
        if (lastTotal.width >= CRectD::kEmptyBelow && lastTotal.height >= CRectD::kEmptyBelow)
            markChanged();
    }
    // Drawn anyway (another change, an animation of the view): what arrived
    // since the last pass is in this computation.
    if (m_isCurveDirty || m_isArrivalPending) {
        m_isCurveDirty = m_isArrivalPending = false;
        computeCurve();
    }
    return m_curve.count() > 0;
}

void CSpectrum::draw()
{
    if (!m_color || m_curve.isEmpty())
        return;
    const CPointList points{m_curve.data(), m_curve.count()};
    if (m_isFilled)
        drawCurve(points, *m_color, 255, kFillOpacity, true, true);
    // The line is stroked with the view's brush, as the response curves are,
    // so that it reads over the grid at every UI scale; without a brush set
    // it stays a one-pixel polyline.
    if (brush)
        strokeCurve(points, 1.0, *m_color, 255, true);
    else
        drawCurve(points, *m_color, 255, 1.0, true, false);
}

void CSpectrum::markChanged()
{
    m_isCurveDirty = true;
    invalidate();
}

// The analyser keeps sending spectra, one per channel and frame, also while
// silence plays, all of them far below the display's floor: what arrived is
// combined once, at the start of the next render pass, and the view is drawn
// again only when the new curve draws other pixels, so an editor at rest
// costs its thread nothing. Before the first layout, with another change
// pending, or while the view animates (and is drawn at every pass anyway),
// the next draw computes the curve as for any change.
void CSpectrum::markSpectrumArrived()
{
    if (m_isCurveDirty || m_isSizeChanged || m_curve.isEmpty() || !hookRenderPass()) {
        markChanged();
        return;
    }
    m_isArrivalPending = true;
}

CError* CSpectrum::onRenderPass()
{
    if (!m_isArrivalPending)
        return nullptr;
    m_isArrivalPending = false;
    if (m_isCurveDirty || m_isSizeChanged || m_curve.isEmpty()) {
        markChanged();
        return nullptr;
    }
    zul::computeCurve(curveInput(), m_work, m_nextCurve);
    ++m_curveComputations;
    // Past the bottom edge by more than a stroke's reach nothing shows.
    const bool same = drawsSameCurve(m_curve, m_nextCurve, lastTotal.y + lastTotal.height + strokeReach());
    if (same)
        m_isShownColumnsKnown = false;
    else
        invalidateCurveChange(m_curve, m_nextCurve);
    m_curve = m_nextCurve;
    return nullptr;
}

// Only the 16-pixel columns the old and the new curve reach, and there only
// the rows between their highest and lowest pixels, are drawn again. Below
// both curves a column's fill blends the same colour over the same pixels
// before and after, so a filled curve changes no more rows than its line,
// unless its points stand in other pixel columns than before: then the
// fill is drawn again down to the clip's bottom.
//
// The columns of the curve shown are those its change was told with last
// time, while they are known: each curve is laid into columns once.
void CSpectrum::invalidateCurveChange(const CSpectrumCurvePoints& before, const CSpectrumCurvePoints& after)
{
    // A pixel more than the stroke reaches, for the rounding of tile edges.
    const double reach = strokeReach() + 1.0;
    CCurveDirtyColumns& shown = m_curveColumns[m_shownColumns];
    CCurveDirtyColumns& next = m_curveColumns[1 - m_shownColumns];
    if (!m_isShownColumnsKnown || m_shownColumnsReach != reach) {
        shown.clear();
        m_isShownColumnsKnown = shown.add(before.data(), before.count(), reach);
    }
    next.clear();
    const bool isNextKnown = next.add(after.data(), after.count(), reach);
    const bool isBothKnown = m_isShownColumnsKnown && isNextKnown;
    m_shownColumns = 1 - m_shownColumns;
    m_isShownColumnsKnown = isNextKnown;
    m_shownColumnsReach = reach;
    if (!isBothKnown) {
        invalidate();
        return;
    }
    const double clipBottom = lastClip.y + lastClip.height;
    const double side = CCurveDirtyColumns::kColumnWidth;
    const bool fillsOtherColumns = m_isFilled && !standInSameColumns(before, after);
    const int32_t first = std::min(shown.firstReached(), next.firstReached());
    const int32_t last = std::max(shown.lastReached(), next.lastReached());
    for (int32_t column = first; column <= last; ++column) {
        double top = 0.0, bottom = 0.0;
        if (!bothExtent(shown, next, column, top, bottom))
            continue;
        if (fillsOtherColumns)
            bottom = std::max(bottom, clipBottom);
        const double left = CCurveDirtyColumns::columnLeft(column);
        invalidateRect(CRectD{left - lastTotal.x, top - lastTotal.y, side, bottom - top});
    }
}

// How far the drawn line's pixels reach from its points: a one-pixel
// polyline's, or half the brush it is stroked with (wider at larger scales)
// and the pixel its edge touches.
double CSpectrum::strokeReach() const
{
    return brush ? std::max(kPolylineReach, std::ceil(brush->width / 2) + 1.0) : kPolylineReach;
}

// The renderer's "render" is also what the view's own animations follow,
// under their handler: while one runs the pass is theirs (and the view is
// drawn at each), and their end takes the subscription away, so it is made
// again by the next spectrum that finds it gone.
bool CSpectrum::hookRenderPass()
{
    if (isMorphing || isLookFading || isGradientAnimated)
        return false;
    if (!m_isRendererKnown) {
        m_rendererName = rendererName();
        m_isRendererKnown = true;
    }
    if (m_rendererName.isEmpty())
        return false;
    if (!isRenderPassHooked())
        listenObject(m_rendererName, CString("render"), CString("render-pass"));
    return isRenderPassHooked();
}

bool CSpectrum::isRenderPassHooked()
{
    const auto* events = m_rendererName.isEmpty() ? nullptr : eventSubscriptions().find(m_rendererName);
    const auto* render = events ? events->value.find(CString("render")) : nullptr;
    const auto* own = render && messageMap() ? messageMap()->find(CString("render-pass")) : nullptr;
    return own && render->value.plain == own->value.plain;
}

CSpectrumCurveInput CSpectrum::curveInput()
{
    CSpectrumCurveInput input;
    input.spectra = m_heldSpectra.begin();
    input.present = m_heldValid.data();
    input.count = m_heldSpectra.count();
    const CMinMax* gain = m_gainRange.getTarget();
    const CMinMax* freq = m_freqRange.getTarget();
    input.hasRanges = gain && freq;
    if (gain) {
        input.gainMin = gain->minimum();
        input.gainMax = gain->maximum();
    }
    if (freq)
        input.axis = CSpectrumFrequencyAxis{freq->minimum(), freq->maximum(), freq->isLog(), freq->scalePower()};
    input.slope = m_slope;
    input.smoothing = m_smoothing;
    input.gainShift = m_gainShift;
    input.total = lastTotal;
    input.clip = lastClip;
    return input;
}

void CSpectrum::computeCurve()
{
    zul::computeCurve(curveInput(), m_work, m_curve);
    m_isShownColumnsKnown = false;
    ++m_curveComputations;
}

CSpectrumVisibleRange CSpectrum::getVisibleRange()
{
    const CSpectrumCurveInput input = curveInput();
    return zul::getVisibleRange(input.total, input.clip, input.axis);
}

// ---- parameters

void CSpectrum::performRegisterUIParam(CUIParam* param)
{
    const CString name = param->getAttrStringCopy(CString("name"));
    if (name == "ui-param-filled-display")
        m_filledParam = param;
    else if (name == "ui-param-slope")
        m_slopeParam = param;
    else if (name == "ui-param-smoothing")
        m_smoothingParam = param;
}

CError* CSpectrum::updateParamState(CUIParam* param, int32_t, int32_t)
{
    if (!param || (param != m_filledParam && param != m_slopeParam && param != m_smoothingParam))
        return nullptr;
    const double value = param->getValue(0, -1)[0];
    if (param == m_filledParam) {
        const bool filled = value > 0.5;
        if (filled != m_isFilled) {
            m_isFilled = filled;
            invalidate();
        }
    } else if (param == m_slopeParam) {
        if (std::fabs(value - m_slope) > kEpsilon) {
            m_slope = value;
            m_work.invalidateTilt();
            markChanged();
        }
    } else if (roundToInt32(value) != m_smoothing) {
        m_smoothing = roundToInt32(value);
        markChanged();
    }
    return nullptr;
}

CColorSwatch* CSpectrum::colorSwatch()
{
    return m_colorSwatch.getTarget();
}

CError* CSpectrum::attrColorIndex(CAttrValue& value)
{
    int32_t index = 0;
    if (!value.readInt(index))
        index = 0;
    const CColorSwatch* swatch = m_colorSwatch.resolve();
    const CString name = swatch ? swatch->getColorName(index) : CString();
    m_color = nullptr;
    if (colorSlotTable && colorSlotTable->rootTable) {
        colorSlotTable->resolveColors();
        m_color = colorSlotTable->lookUp(name, 0.0);
    }
    invalidate();
    return nullptr;
}

CError* CSpectrum::attrGainShift(CAttrValue& value)
{
    double shift = 0.0;
    m_gainShift = value.readDouble(shift) ? shift : 0.0;
    markChanged();
    return nullptr;
}

CError* CSpectrum::onMinMaxUpdate()
{
    markChanged();
    return nullptr;
}

CError* CSpectrum::onMinMaxFreqUpdate()
{
    return onMinMaxUpdate();
}

// ---- the lists of the selected group

CError* CSpectrum::onAudioChannelListUpdate()
{
    clearVizData();
    return nullptr;
}

CError* CSpectrum::onAudioChannelNamesUpdate()
{
    if (m_isStatic)
        return nullptr;
    m_channelNames = CString();
    const CValueList* list = m_channelNamesList.getTarget();
    if (!list)
        return nullptr;
    for (int i = 0; i < list->texts().count(); ++i) {
        if (i > 0)
            m_channelNames.append(",");
        m_channelNames.append(*list->texts()[i]);
    }
    return nullptr;
}

CError* CSpectrum::onAudioGroupNameUpdate()
{
    if (m_isStatic)
        return nullptr;
    const CValueList* list = m_groupNameList.getTarget();
    if (list && list->texts().count() > 0)
        m_groupName = *list->texts()[0];
    return nullptr;
}

int32_t CSpectrum::channelListCount()
{
    const CValueList* list = m_channelList.getTarget();
    return list ? list->texts().count() : 0;
}

// ---- held spectra

void CSpectrum::resizeHeld(int32_t count)
{
    while (m_heldSpectra.count() > count) {
        const int32_t last = m_heldSpectra.count() - 1;
        m_heldSpectra.removeAt(last);
        m_heldValid.resize(last);
        m_heldTimes.resize(last);
    }
    while (m_heldSpectra.count() < count) {
        const int32_t next = m_heldSpectra.count();
        // Out of memory the arrays stay as long as they could be made.
        if (!m_heldValid.resize(next + 1) || !m_heldTimes.resize(next + 1) ||
            !m_heldSpectra.add(new CAudioVizDataSpectrum)) {
            m_heldValid.resize(next);
            m_heldTimes.resize(next);
            return;
        }
    }
}

void CSpectrum::clearVizData()
{
    if (m_isStatic)
        return;
    if (m_isFrozen) {
        m_isClearPending = true;
        return;
    }
    resizeHeld(m_exportSlot == -1 ? channelListCount() : m_heldSpectra.count());
    for (int32_t i = 0; i < m_heldValid.count(); ++i)
        m_heldValid[i] = 0;
    markChanged();
}

int32_t CSpectrum::ownTarget(const CAudioVizDataSpectrum& item)
{
    const CParamGroupSelector* selector = m_groupSelector.getTarget();
    if (!selector || item.group != selector->currentGroupIndex())
        return -1;
    resizeHeld(channelListCount());
    if (item.channel < 0 || item.channel >= kLetteredChannels)
        return -1;
    CString letter;
    letter.appendChar(CValueListAudio::channelLetter(item.channel));
    const CValueList* list = m_channelList.lastTarget();
    for (int32_t i = 0; list && i < m_heldSpectra.count() && i < list->texts().count(); ++i)
        if (*list->texts()[i] == letter)
            return i;
    return -1;
}

int32_t CSpectrum::importTarget(const CAudioVizDataSpectrum& item)
{
    // A channel index from another instance is refused when no instance has
    // it, rather than written before the arrays or grown without bound.
    if (item.exportSlot != m_exportSlot || item.channel < 0 || item.channel >= kMaxHeldSpectra)
        return -1;
    if (item.channel >= m_heldSpectra.count())
        resizeHeld(item.channel + 1);
    return item.channel < m_heldSpectra.count() ? item.channel : -1;
}

void CSpectrum::handleVizData(const CString& vizName, CAudioVizData* item)
{
    if (m_isStatic || m_isFrozen || !item || vizName != m_vizName)
        return;
    const auto* spectrum = dynamic_cast<const CAudioVizDataSpectrum*>(item);
    if (!spectrum || spectrum->kind != CAudioVizData::kKindSpectrum)
        return;
    const int32_t target = m_exportSlot == -1 ? ownTarget(*spectrum) : importTarget(*spectrum);
    if (target < 0)
        return;
    CAudioVizDataSpectrum* held = m_heldSpectra[target];
    const bool copied = held->assignFrom(*spectrum);
    held->kind = CAudioVizData::kKindSpectrum;
    m_heldTimes[target] = CRenderClock::now();
    m_heldValid[target] = copied ? 1 : 0;
    markSpectrumArrived();
}

CError* CSpectrum::onUpdateTimer()
{
    if (m_isStatic || m_isFrozen || m_inactiveTimeout < kShortestTimeout)
        return nullptr;
    const double now = CRenderClock::now();
    bool changed = false;
    bool anyLeft = false;
    for (int32_t i = 0; i < m_heldValid.count(); ++i) {
        if (m_heldValid[i] && now - m_heldTimes[i] > m_inactiveTimeout) {
            m_heldValid[i] = 0;
            changed = true;
        }
        anyLeft = anyLeft || m_heldValid[i];
    }
    if (changed && anyLeft)
        markChanged();
    else if (changed)
        clearVizData();
    return nullptr;
}

// ---- freezing

// The freeze button is any view until the button class is there to narrow
// the check to: what the view does with it is set its "is-active".
CError* CSpectrum::onFreeze(CAttrMap& attrs)
{
    const CString source = attrs.textAt("source");
    CView* button = nullptr;
    if (CError* error = findObjectChecked(button, source))
        return ZUL_ERROR_PASS(error, fullName());
    m_freezeButton.bindPath(this, button->fullName(), emptyText(), nullptr);
    m_isFrozen = !attrs.boolAt("state");
    if (!m_isFrozen && m_isClearPending) {
        m_isClearPending = false;
        clearVizData();
    }
    return nullptr;
}

void CSpectrum::releaseFreezeButton()
{
    if (CView* button = m_freezeButton.resolve())
        CError::logAndDelete(button->setAttrInt(CString("is-active"), 0, true));
}

CError* CSpectrum::onGroupChange()
{
    releaseFreezeButton();
    m_isFrozen = false;
    m_isClearPending = false;
    clearVizData();
    return nullptr;
}

// ---- static spectra

CError* CSpectrum::loadStaticData(CUIParam& param, int32_t element)
{
    resizeHeld(1);
    if (m_heldSpectra.count() < 1)
        return nullptr;
    const CDataBlock* item = param.getDataItem(element, 0);
    if (item && item->size() > 0) {
        CSpectrumData data;
        if (CError* error = data.loadFromBlock(*item))
            return ZUL_ERROR_PASS(error, fullName());
        CAudioVizDataSpectrum& held = *m_heldSpectra[0];
        data.toVizSpectrum(held, m_groupName, m_channelNames);
        held.kind = CAudioVizData::kKindSpectrum;
        m_heldTimes[0] = CRenderClock::now();
        m_heldValid[0] = held.count() == data.valueCount ? 1 : 0;
    } else {
        m_heldValid[0] = 0;
    }
    markChanged();
    return nullptr;
}

CError* CSpectrum::snapshotImage(const CAudioVizDataSpectrum& spectrum, bool isLinear, CDataBlock& image)
{
    CSpectrumData data;
    data.fromVizSpectrum(spectrum, m_groupName, m_channelNames, isLinear);
    return data.saveToBlock(image);
}

CError* CSpectrum::storeSnapshot(CUIParam& param, int32_t element)
{
    if (m_work.combined.fftLength == 0)
        return nullptr;
    // The units are those the last computation left, whatever the smoothing
    // is set to now.
    CDataBlock image;
    if (CError* error = snapshotImage(m_work.combined, !m_work.valuesAreDb, image))
        return ZUL_ERROR_PASS(error, fullName());
    param.setDataItem(element, 0, image);
    return nullptr;
}

CAudioVizDataSpectrum* CSpectrum::getStaticItem()
{
    return m_isStatic && m_heldSpectra.count() > 0 ? m_heldSpectra[0] : nullptr;
}

CError* CSpectrum::loadStaticFile(const CString& path, CUIParam& param, int32_t element)
{
    CDataBlock image;
    if (CError* error = CSpectrumFile::read(path, image))
        return ZUL_ERROR_PASS(error, fullName());
    param.setDataItem(element, 0, image);
    return nullptr;
}

CError* CSpectrum::saveStaticFile(const CString& path)
{
    if (m_heldSpectra.count() < 1)
        return ZUL_ERROR(fullName(), "@zulstr_CSpectrum_saveStaticFile_NoSpectrum No static spectrum to save.");
    // Held spectra always hold linear power.
    CDataBlock image;
    CError* error = snapshotImage(*m_heldSpectra[0], true, image);
    error = error ? error : CSpectrumFile::write(path, image);
    return ZUL_ERROR_PASS(error, fullName());
}

void CSpectrum::invalidateStatic()
{
    markChanged();
}

} // namespace zul
