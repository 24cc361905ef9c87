/*
 * Turns the levels gathered by meter listeners into formatted text and attributes, and feeds
 * parameter changes back into those listeners. Setup runs in two stages: init reads the
 * attributes, then initChilds creates the listeners and derives the thresholds, which depend on
 * both. After that updateLevels carries data outwards from the first listener, channel texts
 * before sums, while updateParamState and onFreeze carry control to every listener. Errors travel
 * up as returned pointers, each level adding its own name, and null means success.
 */
#include "UI/Controls/Meters/CLevelMeterBase.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringList.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

#include <cmath>
#include <cstdint>

namespace zul {

namespace {

double signOf(double x)
{
    // Zero counts as positive, so the factor is 1 or -1 and never 0.
    return x < 0 ? -1.0 : 1.0;
}

// The signed root of a signed mean square.
double signedRoot(double meanSquare)
{
    // The root is taken of the magnitude and the sign put back afterwards, since the square root
    // of a negative number would be NaN: -0.25 gives -0.5.
    return signOf(meanSquare) * std::sqrt(std::fabs(meanSquare));
}

bool isDigit(uint32_t unit)
{
    return unit >= '0' && unit <= '9';
}

// Digits accumulate up to here and stay there: a text of many digits is a
// huge number, never an overflow.
constexpr int64_t kSaturated = INT64_C(999999999999999999);

} // namespace

CLevelMeterBase::CLevelMeterBase()
{
    acceptSingleBand = -1;
}

CLevelMeterBase::~CLevelMeterBase() = default;

void CLevelMeterBase::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CLevelMeterBase, "accept-single-band", attrAcceptSingleBand);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CLevelMeterBase, "freeze", onFreeze);
}

CError* CLevelMeterBase::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    // Without the attribute the listeners take every band.
    const CString singleBand("accept-single-band");
    // An attribute that is present but gives no number selects band 0, not every band.
    acceptSingleBand = hasAttr(singleBand) ? getAttrInt(singleBand, 0) : -1;
    exportPeaks = getAttrBool(CString("is-export-peaks"), false);
    inverted = getAttrBool(CString("is-inverted"), false);
    multibandDisplay = getAttrBool(CString("is-multiband-display"), false);
    rawData = getAttrBool(CString("is-raw-data"), false);
    // Only whether the text is empty matters here; without it updateThresholds returns at once and
    // the threshold map stays as it is.
    hasThresholdBridge = !getAttrStringCopy(CString("threshold-bridge")).isEmpty();
    zeroBase = getAttrBool(CString("is-zerobase"), false);
    outFormat.assign(getAttrStringCopy(CString("out-format")), CString(fullName()).append(" out-format"));
    // Without the attribute there is nothing to export to, and nothing to
    // look up on every update.
    m_hasOutValueList = hasAttr(CString("out-value-list"));
    if (m_hasOutValueList)
        outValueList.bind(this, CString("out-value-list"), CString(), nullptr);
    return nullptr;
}

CError* CLevelMeterBase::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // The listeners must exist before the thresholds are read, because those follow the channel
    // groups of the first one.
    if (CError* error = initListeners(*this))
        return ZUL_ERROR_PASS(error, fullName());
    updateThresholds();
    if (listeners.isEmpty())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CLevelMeterBase_init_NoListeners At least one listener object is required.");
    // The parameter's present element count is applied once by hand, so the new listeners have
    // their size without waiting for a change. The call is virtual, so a derived view's handler
    // runs too.
    if (corrFreqsParam)
        return ZUL_ERROR_PASS(updateParamState(corrFreqsParam, 0, 0), fullName());
    return nullptr;
}

void CLevelMeterBase::removeFromParent()
{
    // Only a source named by an earlier freeze message is switched off, and that happens before
    // the view leaves its parent. A failure is logged, as this method has no way to return it.
    if (m_hasFreezeSource) {
        if (CObject* source = freezeSource.resolve()) {
            if (CError* error = source->setAttrInt(CString("is-active"), 0, true))
                CError::logAndDelete(error);
        }
    }
    CView::removeFromParent();
}

CError* CLevelMeterBase::attrAcceptSingleBand(CAttrValue& value)
{
    int32_t band = 0;
    // An unreadable value becomes band 0 and does not bring back the -1 that accepts every band.
    acceptSingleBand = value.readInt(band) ? band : 0;
    updateThresholds();
    return nullptr;
}

CError* CLevelMeterBase::onFreeze(CAttrMap& attrs)
{
    CAttrValue* source = attrs.findOrInsert("source");
    CAttrValue* state = attrs.findOrInsert("state");
    const CString* path = source ? source->readString() : nullptr;
    freezeSource.bindPath(this, path ? *path : CString(), CString(), nullptr);
    m_hasFreezeSource = true;
    bool thaw = false;
    // A missing or unreadable state freezes: only a state that reads as true lets the listeners
    // run again.
    if (!state || !state->readBool(thaw))
        thaw = false;
    for (CLevelMeterListener* listener : listeners)
        listener->setFrozen(!thaw);
    return nullptr;
}

// ---- UI parameters

void CLevelMeterBase::performRegisterUIParam(CUIParam* param)
{
    const CString name = param->getAttrStringCopy(CString("name"));
    // Names not matched here are ignored, so a derived view can test its own names first and pass
    // on the rest.
    if (name == CString("ui-param-corr-freqs"))
        corrFreqsParam = param;
    else if (name == CString("ui-param-show-all-channels"))
        showAllChannelsParam = param;
    else if (name == CString("ui-param-threshold"))
        thresholdParam = param;
}

CError* CLevelMeterBase::updateParamState(CUIParam* param, int32_t, int32_t)
{
    if (param == corrFreqsParam) {
        const int32_t count = param->getElementCount(-1);
        for (CLevelMeterListener* listener : listeners) {
            // The same element count means bands in multiband display and channels otherwise.
            if (isMultibandDisplay())
                listener->setBandCount(count, true);
            else
                listener->setChannelCount(count, 1);
        }
        // Resized listeners may have other channel groups, and the thresholds are keyed by these.
        updateThresholds();
    } else if (param == showAllChannelsParam) {
        allGroupsAccepted = param->getValue(0, -1).components[0] > 0.5;
    } else if (param == thresholdParam) {
        updateThresholds();
    }
    return nullptr;
}

// ---- thresholds

bool CLevelMeterBase::parseThreshold(const CString& text, double& value)
{
    // Set first, so that every failing return leaves 0.0 behind. As an example, "-12,5" gives
    // whole 12, fraction 5 and one fraction digit, hence -12.5.
    value = 0.0;
    int i = 0;
    const bool negative = text.length() > 0 && text.at(0) == '-';
    if (negative)
        ++i;
    int64_t whole = 0, fraction = 0;
    int fractionDigits = 0, digits = 0;
    for (; i < text.length() && isDigit(text.at(i)); ++i, ++digits)
        whole = whole < kSaturated / 10 ? whole * 10 + int64_t(text.at(i) - '0') : kSaturated;
    if (i < text.length() && (text.at(i) == ',' || text.at(i) == '.')) {
        for (++i; i < text.length() && isDigit(text.at(i)); ++i, ++digits) {
            // Digits beyond a double's precision change nothing.
            if (fractionDigits < 18) {
                // Eighteen digits stay below 10^18 and so fit 64 bits. The digit count stops
                // together with the fraction, which keeps the division by the power of ten in
                // step.
                fraction = fraction * 10 + int64_t(text.at(i) - '0');
                ++fractionDigits;
            }
        }
    }
    // Left-over characters or a text without digits fail, so "-" and "3 dB" are refused, while
    // ".5" and "5." pass because one digit on either side is enough.
    if (i != text.length() || digits == 0)
        return false;
    const double magnitude = double(whole) + double(fraction) / std::pow(10.0, fractionDigits);
    value = negative ? -magnitude : magnitude;
    return true;
}

void CLevelMeterBase::updateThresholds()
{
    if (!hasThresholdBridge || listeners.isEmpty())
        return;
    thresholds.clear();
    if (thresholdParam) {
        const CArray<int32_t>& groups = listeners[0]->groupPerChannel;
        int32_t shown = 0;
        for (int32_t group : groups) {
            // Slots with group -1 are skipped without using up a key: groups 2, -1, 5 fill keys 0
            // and 1.
            if (group == -1)
                continue;
            CString text;
            // The -1 for every band is not a band index, so band 0 is asked instead.
            thresholdParam->getValueText(acceptSingleBand > 0 ? acceptSingleBand : 0, text, -1, group);
            double value = 0.0;
            // The result can be ignored because a text that does not parse leaves 0.0, which is
            // then stored as the threshold.
            parseThreshold(text, value);
            thresholds.set(shown++, value);
        }
    }
    invalidate();
}

// ---- export

CString CLevelMeterBase::exportText(double level) const
{
    if (level < kLowestExported)
        return CString();
    return outFormat.format(level, kTextBufferSize);
}

CError* CLevelMeterBase::updateLevels()
{
    if (listeners.isEmpty())
        return nullptr;
    CLevelMeterListener& first = *listeners[0];
    if (CError* error = exportChannelTexts(first))
        return ZUL_ERROR_PASS(error, fullName());
    updateSums(first);
    if (CError* error = setSumAttribute("sum-peak", sumPeak))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(setSumAttribute("sum-value", sumValue), fullName());
}

CError* CLevelMeterBase::exportChannelTexts(CLevelMeterListener& first)
{
    if (!m_hasOutValueList)
        return nullptr;
    CValueList* list = outValueList.resolve();
    if (!list)
        return nullptr;
    const int32_t n = first.channelCount();
    bool anyComplete = false;
    // One complete slot is enough to export a text for every slot; with none the list is set to no
    // items at all.
    for (int32_t c = 0; c < n && !anyComplete; ++c)
        anyComplete = first.isSlotComplete(c);
    CStringList texts;
    for (int32_t k = 0; k < n && anyComplete; ++k) {
        // A slot without data of its own shows nothing, never another
        // slot's level.
        CMeterLevel level;
        // An empty text still takes its place, so item k always belongs to slot k.
        texts.add(first.getChannelLevel(k, exportPeaks, level) ? exportText(level.level) : CString());
    }
    return ZUL_ERROR_PASS(list->setItems(texts), list->fullName());
}

void CLevelMeterBase::updateSums(CLevelMeterListener& first)
{
    const int32_t n = first.channelCount();
    completeChannelCount = 0;
    // This count is the divisor of the mean below and must be final before the first square is
    // added.
    for (int32_t c = 0; c < n; ++c)
        completeChannelCount += first.isSlotComplete(c) ? 1 : 0;
    double squaresPeak = 0.0, squaresValue = 0.0;
    for (int32_t k = 0; k < n && completeChannelCount > 0; ++k) {
        double p = 0.0, v = 0.0;
        // A slot adds to both sums or to neither, so peak and value cover the same slots.
        if (first.getCombinedLevel(k, true, p) && first.getCombinedLevel(k, false, v)) {
            // Squaring drops the sign, so it is multiplied back in and opposite channels cancel:
            // 0.5 and -0.3 over two channels give (0.25 - 0.09) / 2 = 0.08, whose root is about
            // 0.283.
            squaresPeak += signOf(p) * p * p / completeChannelCount;
            squaresValue += signOf(v) * v * v / completeChannelCount;
        }
    }
    const double rootPeak = signedRoot(squaresPeak);
    const double rootValue = signedRoot(squaresValue);
    const CMeterLevel peak = CMeterLevel::of(rootPeak, isRawData());
    const CMeterLevel value = CMeterLevel::of(rootValue, isRawData());
    sumPeakValid = peak.isNonNegative;
    sumPeak = peak.level;
    sumValueValid = value.isNonNegative;
    sumValue = value.level;
}

CError* CLevelMeterBase::setSumAttribute(const char* name, double level)
{
    return setAttrString(CString(name), exportText(level), true);
}

} // namespace zul
