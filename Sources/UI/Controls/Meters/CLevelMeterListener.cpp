/*
 * Turns a stream of meter items into levels per slot and per band for an owning meter. An item
 * enters through handleVizData, is filtered by name, kind, group, band and channel, grows the
 * arrays if needed and is stored as one (slot, band) cell. The two cell maps then decide which
 * cells may enter a combination, and the owner is told which slot or band to read again. The slot
 * arrays, band arrays and cell maps describe one grid, so they have to be resized and cleared
 * together. Level notifications start only after attach has given the listener an index.
 */
#include "UI/Controls/Meters/CLevelMeterListener.h"

#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CTimer.h"
#include "UI/Controls/Meters/CLevelMeterListenerOwner.h"
#include "UI/Params/CParamGroupSource.h"
#include "UI/Params/CValueList.h"
#include "UI/Params/CValueListAudio.h"
#include "UI/Params/CVizExchange.h"
#include "UI/Views/CRenderClock.h"

#include <cmath>

namespace zul {

namespace {

const CString kGroupPerChannelUpdate("group-per-channel-list-update");

// Limits a count to 0..max, so that it can be used as an array size: with max 32, -3 becomes 0 and
// 40 becomes 32.
int32_t clampCount(int32_t count, int32_t max)
{
    return count < 0 ? 0 : (count > max ? max : count);
}

} // namespace

CLevelMeterListener::CLevelMeterListener() = default;

CLevelMeterListener::~CLevelMeterListener() = default;

void CLevelMeterListener::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    // The message names here must match the ones passed to listenObject, listenEvent and the
    // timer's tick; a differing string would leave the handler uncalled.
    ZUL_MESSAGE_HANDLER(info, CLevelMeterListener, "audio-channels-list-update", onAudioChannelsListUpdate);
    ZUL_MESSAGE_HANDLER(info, CLevelMeterListener, "group-per-channel-list-update", onGroupPerChannelListUpdate);
    ZUL_MESSAGE_HANDLER(info, CLevelMeterListener, "update-timer", onUpdateTimer);
}

CError* CLevelMeterListener::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectChecked(owner, CString("^")))
        return ZUL_ERROR_PASS(error, fullName());
    // Without a selector every group passes: there is no current group to
    // compare with.
    m_hasGroupSelector = !getAttrStringCopy(CString("group-selector")).isEmpty();
    if (m_hasGroupSelector)
        groupSelector.bind(this, CString("group-selector"), CString(), nullptr);
    emptyValue = 0.0;
    bandCountFixed = false;
    // Bands present before any item arrives; 0 lets the count grow with the items instead.
    initBandCount = clampCount(getAttrInt(CString("init-band-count"), 0), kMaxBands);
    vizName = getAttrStringCopy(CString("viz-name"));
    if (vizName.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CLevelMeterListener_init_NoVizName Visual object name is not defined.");
    // Subscribing comes after the name check, because the exchange is given vizName to select what
    // it delivers.
    vizExchange.bindPath(this, CString("ui.viz-exchange"), CString(), nullptr);
    vizExchange.setReportMissing(true);
    if (CVizExchange* exchange = vizExchange.getTarget()) {
        exchange->addListener(this, vizName, -1, -1, -1);
        // Remembered so that removeFromParent takes back a subscription only if one was made.
        m_subscribed = true;
    }
    inactiveTimeout = getAttrDouble(CString("inactive-timeout"), 0.0);
    // A timeout of 0.01 or less means no ageing: no timer is created and cells stay fresh until
    // the data are cleared.
    if (inactiveTimeout > 0.01)
        return ZUL_ERROR_PASS(createUpdateTimer(), fullName());
    return nullptr;
}

CError* CLevelMeterListener::createUpdateTimer()
{
    // The timeout serves both as the timer's interval and as the age limit in onUpdateTimer, so
    // one attribute controls the whole sweep.
    CAttrMap timerAttrs;
    if (CAttrValue* interval = timerAttrs.findOrInsert("interval"))
        interval->setDouble(inactiveTimeout);
    const CString timerTag = getAttrStringCopy(CString("timer-tag"));
    if (CError* error = createChild(updateTimer, timerTag, CString("update-timer"), true, &timerAttrs, nullptr))
        return error;
    listenObject(updateTimer->fullName(), CString("tick"), CString("update-timer"));
    return nullptr;
}

CError* CLevelMeterListener::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    groupPerChannelList.bindPath(this, CString(".group-per-channel-values"), kGroupPerChannelUpdate, nullptr);
    groupPerChannelList.listenEvent(CString("values-changed"), kGroupPerChannelUpdate);
    groupPerChannelList.resolve();
    return nullptr;
}

void CLevelMeterListener::removeFromParent()
{
    // The subscription is dropped while this object is still attached to its parent, before the
    // base class detaches it. Clearing the flag makes a second call skip the exchange.
    if (m_subscribed) {
        // Quietly: during a teardown the exchange may already be gone.
        if (CVizExchange* exchange = vizExchange.resolve())
            exchange->removeListener(this, vizName);
        m_subscribed = false;
    }
    CObject::removeFromParent();
}

void CLevelMeterListener::attach(int32_t index, CValueList* list)
{
    // The index is set first because clearVizData below reports to the owner under it; with -1 it
    // would return before telling the owner anything.
    listenerIndex = index;
    if (list) {
        channelList = list;
        listenObject(list->fullName(), CString("values-changed"), CString("audio-channels-list-update"));
    }
    // With neither a channel list nor initial bands there is no layout to prepare, and the first
    // item creates it.
    if (channelList || initBandCount > 0)
        clearVizData();
}

void CLevelMeterListener::setFrozen(bool freeze)
{
    // The flag has to change before the clear, since clearVizData does nothing while frozen is
    // true.
    frozen = freeze;
    if (!freeze)
        clearVizData();
}

// ---- items

bool CLevelMeterListener::isGroupAccepted(int32_t group)
{
    if (!m_hasGroupSelector)
        return true;
    CParamGroupSource* selector = groupSelector.resolve();
    if (!selector) {
        // Runs for each item, so the flag limits the log to one line however long the selector
        // stays unresolved.
        if (!m_reportedNoGroupSelector)
            writeLogLine(CString("Level meter listener without its group selector '")
                             .append(getAttrStringCopy(CString("group-selector")))
                             .append("': items of every group pass // ")
                             .append(fullName()));
        m_reportedNoGroupSelector = true;
        return true;
    }
    return group == selector->currentGroupIndex() || owner->acceptsAllGroups();
}

int32_t CLevelMeterListener::acceptedBand(int32_t band)
{
    // A single accepted band is stored as band 0, so the rest of the code sees a one-band
    // listener: with acceptSingleBand 3, band 3 gives 0 and band 2 gives -1. Otherwise bands 0 to
    // 63 keep their number and others give -1.
    if (owner->acceptSingleBand >= 0)
        return band == owner->acceptSingleBand ? 0 : -1;
    return band >= 0 && band < kMaxBands ? band : -1;
}

int32_t CLevelMeterListener::slotCountFor(int32_t channel) const
{
    // With a channel list the list alone fixes the number of slots, whatever channel the item has.
    // Without one the count only grows: with 2 slots, channel 5 gives 6 and channel 0 leaves 2.
    if (channelList)
        return clampCount(channelList->texts().count(), kMaxChannels);
    const int32_t needed = channel + 1 > channelCount() ? channel + 1 : channelCount();
    return clampCount(needed, kMaxChannels);
}

int32_t CLevelMeterListener::slotOf(int32_t channel) const
{
    if (channel < 0 || channel >= kMaxChannels)
        return -1;
    // Without a list the channel number is the slot. With one, the slot is the position of the
    // channel's letter, so the list's order decides the layout and a channel that is not listed
    // gives -1.
    if (!channelList)
        return channel < channelCount() ? channel : -1;
    // The letters of the editor's channel lists.
    CString letter;
    letter.appendChar(CValueListAudio::channelLetter(channel));
    const CStringList& texts = channelList->texts();
    for (int32_t i = 0; i < texts.count() && i < channelCount(); ++i) {
        if (*texts[i] == letter)
            return i;
    }
    return -1;
}

void CLevelMeterListener::handleVizData(const CString& name, CAudioVizData* item)
{
    if (frozen || name != vizName || !item || item->kind != CAudioVizData::kKindMeter)
        return;
    const auto& meter = static_cast<const CAudioVizDataMeter&>(*item);
    if (!isGroupAccepted(meter.group))
        return;
    const int32_t band = acceptedBand(meter.band);
    if (band < 0 || meter.channel < 0 || meter.channel >= kMaxChannels)
        return;
    // Slots are sized before slotOf is asked, because slotOf accepts only positions below the
    // current channelCount.
    const int32_t slots = slotCountFor(meter.channel);
    setChannelCount(slots, 1);
    if (slots == 0)
        return;
    const int32_t slot = slotOf(meter.channel);
    if (slot < 0)
        return;
    // storeItem indexes both arrays by band without a check, so they must reach band + 1 entries
    // first: band 3 needs 4.
    growSlotArray(*channelBandPeaks[slot], band + 1);
    growSlotArray(*channelBandValues[slot], band + 1);
    // bandValues and bandPeaks must cover the band before updateBandLevels runs, as it visits only
    // bands below bandCount.
    if (band >= bandCount()) {
        if (bandCountFixed)
            return;
        setBandCount(band + 1, false);
    }
    storeItem(slot, band, meter);
    notifyOwnerOfItem(slot, meter.time);
}

void CLevelMeterListener::storeItem(int32_t slot, int32_t band, const CAudioVizDataMeter& meter)
{
    (*channelBandPeaks[slot])[band] = meter.level2;
    (*channelBandValues[slot])[band] = meter.level1;
    // The band is flagged so that updateBandLevels recomputes it; untouched bands are skipped
    // there.
    markBandChanged(band);
    // Freshness uses the render clock, not the item's audio time, because onUpdateTimer compares
    // against the same clock. Both maps get the same instant, one keyed by band and one by slot,
    // so they age alike.
    const double now = CRenderClock::now();
    cellsByBand.markFresh(band, slot, now);
    cellsByChannel.markFresh(slot, band, now);
}

void CLevelMeterListener::notifyOwnerOfItem(int32_t slot, double time)
{
    double peak = 0.0, value = 0.0;
    // The stored levels change only when both combinations succeed, so peak and value of a slot
    // come from the same set of cells. While the slot is incomplete the previous levels stay.
    if (getCombinedLevel(slot, true, peak) && getCombinedLevel(slot, false, value)) {
        const bool raw = owner->isRawData();
        channelPeakLevels[slot] = CMeterLevel::of(peak, raw);
        channelValueLevels[slot] = CMeterLevel::of(value, raw);
        if (listenerIndex < 0)
            return;
        owner->setChannelLevel(listenerIndex, slot, time);
    }
    if (listenerIndex < 0)
        return;
    // Bands are refreshed even if the slot was incomplete, and updateLevels comes last so that the
    // owner reads finished slot and band data.
    updateBandLevels(time);
    logOwnerError(owner->updateLevels());
}

void CLevelMeterListener::logOwnerError(CError* error)
{
    // The item path has no caller to return an error to, so it is logged and freed here.
    if (error)
        CError::logAndDelete(error);
}

void CLevelMeterListener::markBandChanged(int32_t band)
{
    // Growing also flags the bands in between: with 2 flags, band 5 adds flags 2 to 5, each true,
    // so no new entry is left unset.
    if (band >= bandChanged.count()) {
        const int32_t old = bandChanged.count();
        if (!bandChanged.resize(band + 1))
            return;
        for (int32_t b = old; b <= band; ++b)
            bandChanged[b] = true;
    }
    bandChanged[band] = true;
}

void CLevelMeterListener::growSlotArray(CArray<double>& values, int32_t count)
{
    // New entries are 0.0 until an item of their band arrives.
    if (values.count() < count)
        values.resize(count);
}

// ---- combinations

// The running combination of values, so that no list is built per item.
struct CLevelMeterListener::Combination {
    double sum = 0.0;
    double squares = 0.0;
    // Starting limits far outside the expected levels let the first value replace both.
    double largest = -1e8;
    double smallest = 1e8;
    int32_t count = 0;

    void add(double v)
    {
        sum += v;
        squares += v * v;
        largest = v > largest ? v : largest;
        smallest = v < smallest ? v : smallest;
        ++count;
    }
};

bool CLevelMeterListener::finish(const Combination& combined, double& out) const
{
    // The count is tested first, which keeps the divisions by n below away from zero.
    if (combined.count == 0) {
        out = emptyValue;
        return false;
    }
    const double n = double(combined.count);
    // For the values 3 and 4: sum 7, max 4, min 3, avg 3.5, and rms the root of 25 / 2, about
    // 3.54. Without an owner, or with an unknown mode, the sum is used.
    switch (owner ? owner->comboMode : CLevelMeterListenerOwner::kSum) {
    case CLevelMeterListenerOwner::kMax:
        out = combined.largest;
        break;
    case CLevelMeterListenerOwner::kMin:
        out = combined.smallest;
        break;
    case CLevelMeterListenerOwner::kAvg:
        out = combined.sum / n;
        break;
    case CLevelMeterListenerOwner::kRms:
        out = std::sqrt(combined.squares / n);
        break;
    default:
        out = combined.sum;
        break;
    }
    return true;
}

bool CLevelMeterListener::combineValues(const CArray<double>& values, double& out) const
{
    Combination combined;
    for (double v : values)
        combined.add(v);
    return finish(combined, out);
}

bool CLevelMeterListener::getCombinedLevel(int32_t slot, bool peak, double& out) const
{
    if (slot < 0 || slot >= channelCount() || !isSlotComplete(slot)) {
        out = emptyValue;
        return false;
    }
    const CArray<double>& values = peak ? *channelBandPeaks[slot] : *channelBandValues[slot];
    Combination combined;
    for (int32_t b = 0; b < values.count(); ++b) {
        // A band counts only if the band map reports it fresh: with 0.5, 0.2 and 0.1 in bands 0 to
        // 2 and band 1 not fresh, the sum is 0.6.
        if (cellsByBand.isAllFresh(b))
            combined.add(values[b]);
    }
    return finish(combined, out);
}

bool CLevelMeterListener::getCombinedBandLevel(int32_t band, bool peak, double& out) const
{
    if (!isBandComplete(band)) {
        out = emptyValue;
        return false;
    }
    const CPtrArray<CArray<double>>& slots = peak ? channelBandPeaks : channelBandValues;
    Combination combined;
    for (int32_t c = 0; c < slots.count(); ++c) {
        // Slot arrays grow separately as their own items arrive, so one may be too short for this
        // band and the length has to be checked before indexing.
        if (cellsByChannel.isAllFresh(c) && band < slots[c]->count())
            combined.add((*slots[c])[band]);
    }
    return finish(combined, out);
}

void CLevelMeterListener::updateBandLevels(double time)
{
    for (int32_t b = 0; b < bandCount(); ++b) {
        if (b >= bandChanged.count() || !bandChanged[b])
            continue;
        double value = 0.0, peak = 0.0;
        // The flag is cleared only on success, so an incomplete band stays marked and is tried
        // again after the next item.
        if (getCombinedBandLevel(b, false, value)) {
            bandValues[b] = value;
            bandChanged[b] = false;
            if (listenerIndex >= 0)
                owner->setBandLevel(listenerIndex, b, time);
        }
        if (getCombinedBandLevel(b, true, peak))
            bandPeaks[b] = peak;
    }
}

bool CLevelMeterListener::getChannelLevel(int32_t slot, bool peak, CMeterLevel& out) const
{
    const int32_t count = channelCount();
    if (count == 0 || slot < 0 || slot >= count) {
        out = CMeterLevel::empty();
        return false;
    }
    if (peak) {
        out = channelPeakLevels[slot];
    } else {
        // Value levels lie slot after slot, n entries each. With 2 slots and 6 entries n is 3, and
        // slot 1 averages entries 3 to 5. With one entry per slot this is simply that entry.
        const int32_t n = channelValueLevels.count() / count;
        double sum = 0.0;
        for (int32_t i = slot * n; i < slot * n + n; ++i)
            sum += channelValueLevels[i].level;
        out.level = n > 0 ? sum / double(n) : CMeterLevel::empty().level;
        out.isNonNegative = n > 0 ? channelValueLevels[slot * n + n - 1].isNonNegative : true;
    }
    // The level is filled in even for an incomplete slot; the result tells the caller whether it
    // is current.
    return isSlotComplete(slot);
}

// ---- counts

void CLevelMeterListener::setBandCount(int32_t requested, bool fixed)
{
    const int32_t count = clampCount(requested, kMaxBands);
    const int32_t old = bandValues.count();
    bandValues.resize(count);
    bandPeaks.resize(count);
    // Only the added bands are reset, so growing from 2 to 4 bands leaves the levels and cells of
    // bands 0 and 1 alone.
    for (int32_t b = old; b < count; ++b) {
        bandValues[b] = bandPeaks[b] = emptyValue;
        cellsByBand.resetCells(b);
    }
    const int32_t oldChanged = bandChanged.count();
    bandChanged.resize(count);
    for (int32_t b = oldChanged; b < count; ++b)
        bandChanged[b] = true;
    owner->layoutChanged = true;
    if (!fixed)
        return;
    // A fixed count starts with no data. It also becomes the initial count, so a later
    // clearVizData, which lifts the fixed flag, still returns to this number of bands.
    initBandCount = count;
    for (int32_t b = 0; b < count; ++b) {
        bandValues[b] = bandPeaks[b] = emptyValue;
        bandChanged[b] = false;
        cellsByBand.resetCells(b);
    }
    for (CArray<double>* values : channelBandValues)
        values->clear();
    for (CArray<double>* peaks : channelBandPeaks)
        peaks->clear();
    bandCountFixed = true;
}

void CLevelMeterListener::resizeSlotArrays(CPtrArray<CArray<double>>& arrays, int32_t count)
{
    // Shrinking removes from the end, so the remaining slots keep their indices.
    while (arrays.count() > count)
        delete arrays.takeAt(arrays.count() - 1);
    while (arrays.count() < count) {
        if (!arrays.add(new CArray<double>))
            return;
    }
}

bool CLevelMeterListener::setChannelCount(int32_t requested, int32_t entries)
{
    const int32_t count = clampCount(requested, kMaxChannels);
    const int32_t n = entries < 1 ? 1 : entries;
    const int32_t old = channelCount();
    // handleVizData calls this for each accepted item, so an unchanged size must leave early;
    // otherwise each item would mark the layout as changed. The second test catches a change of
    // entries alone.
    if (count == old && count * n == channelValueLevels.count())
        return false;
    channelPeakLevels.resize(count);
    channelValueLevels.resize(count * n);
    resizeSlotArrays(channelBandPeaks, count);
    resizeSlotArrays(channelBandValues, count);
    if (owner->isMultibandDisplay()) {
        // Every slot's bands start again from 0.0 and are recomputed.
        for (CArray<double>* peaks : channelBandPeaks) {
            for (int32_t b = 0; b < peaks->count(); ++b) {
                (*peaks)[b] = 0.0;
                markBandChanged(b);
            }
        }
        for (CArray<double>* values : channelBandValues) {
            for (int32_t b = 0; b < values->count(); ++b)
                (*values)[b] = 0.0;
        }
    }
    // Existing slots keep their levels; only slots from the old count on get the empty level.
    for (int32_t c = old; c < count; ++c) {
        channelPeakLevels[c] = CMeterLevel::empty();
        for (int32_t i = c * n; i < c * n + n; ++i)
            channelValueLevels[i] = CMeterLevel::empty();
    }
    // The owner is told last, when the arrays already have their new size and can be read from the
    // callback.
    owner->layoutChanged = true;
    owner->listenerUpdated(listenerIndex);
    return true;
}

// ---- clearing and ageing

void CLevelMeterListener::clearVizData()
{
    if (frozen)
        return;
    // Lifted first so that the band count can grow with items again after the clear.
    bandCountFixed = false;
    cellsByBand.clear();
    cellsByChannel.clear();
    // The list is read again here, which is how a changed channel list takes effect. Without a
    // list the current slots are kept.
    if (channelList)
        setChannelCount(channelList->texts().count(), 1);
    setBandCount(initBandCount, false);
    // This follows setChannelCount because that call may flag bands as changed on a multiband
    // display. The maps were emptied above, so the keys of the existing bands, and of the slots
    // further down, are entered again.
    for (int32_t b = 0; b < bandCount(); ++b) {
        bandValues[b] = bandPeaks[b] = emptyValue;
        bandChanged[b] = false;
        cellsByBand.insertKey(b);
    }
    for (CArray<double>* peaks : channelBandPeaks)
        peaks->clear();
    for (CArray<double>* values : channelBandValues)
        values->clear();
    for (int32_t c = 0; c < channelCount(); ++c)
        cellsByChannel.insertKey(c);
    if (listenerIndex < 0)
        return;
    // Index -1 stands for the whole listener, so the owner gets one call instead of one per slot
    // and band.
    owner->setChannelLevel(listenerIndex, -1, 0.0);
    owner->setBandLevel(listenerIndex, -1, -1.0);
    logOwnerError(owner->updateLevels());
}

CError* CLevelMeterListener::onUpdateTimer()
{
    if (inactiveTimeout < 0.01)
        return nullptr;
    // Both maps age on the same tick, so they always agree on what is fresh.
    const double now = CRenderClock::now();
    // Both results are taken before the test, so that ageing one map never skips the other.
    const bool agedSlots = cellsByChannel.age(now, inactiveTimeout);
    const bool agedBands = cellsByBand.age(now, inactiveTimeout);
    if (!agedSlots && !agedBands)
        return nullptr;
    bool anyComplete = false;
    for (const auto& slot : cellsByChannel.keys())
        anyComplete = anyComplete || isSlotComplete(slot.key);
    // One complete slot is enough to keep the data. With none left everything is cleared, and
    // clearVizData notifies the owner itself.
    if (!anyComplete) {
        clearVizData();
        return nullptr;
    }
    if (listenerIndex < 0)
        return nullptr;
    owner->setBandLevel(listenerIndex, -1, -1.0);
    return ZUL_ERROR_PASS(owner->updateLevels(), fullName());
}

CError* CLevelMeterListener::onAudioChannelsListUpdate()
{
    clearVizData();
    return nullptr;
}

CError* CLevelMeterListener::onGroupPerChannelListUpdate()
{
    CValueList* list = groupPerChannelList.resolve();
    if (!list)
        return nullptr;
    const CStringList& texts = list->texts();
    // Resized to the list's length so that index i is the same slot in both; the owner is called
    // only after the loop has filled each entry.
    if (!groupPerChannel.resize(texts.count()))
        return nullptr;
    for (int32_t i = 0; i < texts.count(); ++i)
        groupPerChannel[i] = texts[i]->toInt(-1);
    owner->updateThresholds();
    return nullptr;
}

} // namespace zul
