#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "Core/CTargetListened.h"
#include "UI/Controls/Meters/CLevelCellMap.h"
#include "UI/Controls/Meters/CMeterLevel.h"
#include "UI/Params/CVizListener.h"

#include <cstdint>

namespace zul {

class CAudioVizDataMeter;
class CLevelMeterListenerOwner;
class CParamGroupSource;
class CTimer;
class CValueList;
class CVizExchange;

// Tag ui:level-meter-listener: a non-visual child of a level meter owner
// that takes the meter items of one visualisation name ("viz-name") from the
// editor's exchange and keeps the latest value and peak of every (channel
// slot, band) pair. A slot is the item's channel, or its letter's position
// in the owner's channel list. The listener combines the bands of a slot and
// the slots of a band by the owner's combination mode, converts the slots'
// results to dB (unless the owner wants raw data) and tells its owner what
// changed. Pairs that stop reporting go stale after "inactive-timeout"
// seconds of the UI clock; when no slot is left complete the data are
// cleared.
//
// Slots and bands are bounded by what the audio side produces (kMaxChannels
// output channels, kMaxBands bands of a multiband process): items beyond,
// or with a negative channel or band, are dropped.
class CLevelMeterListener : public CObject, public CVizListener {
public:
    static constexpr int32_t kMaxChannels = 32;
    static constexpr int32_t kMaxBands = 64;

    CLevelMeterListener();
    ~CLevelMeterListener() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    void removeFromParent() override;

    // Handlers of "audio-channels-list-update", "group-per-channel-list-update"
    // and "update-timer" (the stale sweep).
    virtual CError* onAudioChannelsListUpdate();
    virtual CError* onGroupPerChannelListUpdate();
    virtual CError* onUpdateTimer();

    void clearVizData() override;
    void handleVizData(const CString& vizName, CAudioVizData* item) override;

    // From the owner's initListeners: the listener's index and the owner's
    // channel list (or null).
    void attach(int32_t index, CValueList* list);
    // Frozen: items and clears are ignored; thawing clears once.
    void setFrozen(bool frozen);
    // Fixed: explicit (the owner's multiband display); items of bands beyond
    // are dropped from then on.
    void setBandCount(int32_t count, bool fixed);
    // Whether the count changed; entries is the value levels per slot (1).
    bool setChannelCount(int32_t count, int32_t entries);

    // The slot's peak or value level; whether the slot is complete. Slot -1
    // or no slots: the empty level.
    bool getChannelLevel(int32_t slot, bool peak, CMeterLevel& out) const;
    // The combination over the slot's fresh bands (linear); false, and 0,
    // when the slot is not complete.
    bool getCombinedLevel(int32_t slot, bool peak, double& out) const;
    // The combination over the fresh slots of band (linear).
    bool getCombinedBandLevel(int32_t band, bool peak, double& out) const;
    // By the owner's combination mode; false, and 0, for no values.
    bool combineValues(const CArray<double>& values, double& out) const;
    // Recomputes the changed bands after an item of audio time time.
    void updateBandLevels(double time);

    bool isSlotComplete(int32_t slot) const { return cellsByChannel.isComplete(slot, &cellsByBand); }
    bool isBandComplete(int32_t band) const { return cellsByBand.isComplete(band, &cellsByChannel); }
    int32_t bandCount() const { return bandValues.count(); }
    int32_t channelCount() const { return channelPeakLevels.count(); }

    CLevelMeterListenerOwner* owner = nullptr;
    int32_t listenerIndex = -1;
    CValueList* channelList = nullptr;
    CLevelCellMap cellsByBand;
    CLevelCellMap cellsByChannel;
    CArray<double> bandValues;
    CArray<double> bandPeaks;
    CArray<bool> bandChanged;
    // Per slot, the latest item value and peak of each band.
    CPtrArray<CArray<double>> channelBandValues;
    CPtrArray<CArray<double>> channelBandPeaks;
    CArray<CMeterLevel> channelPeakLevels;
    CArray<CMeterLevel> channelValueLevels;
    double emptyValue = 0.0;
    // Per slot its audio group, -1 for none.
    CArray<int32_t> groupPerChannel;
    CTargetListened<CValueList*> groupPerChannelList;
    bool bandCountFixed = false;
    bool frozen = false;
    int32_t initBandCount = 0;
    double inactiveTimeout = 0.0;
    CTimer* updateTimer = nullptr;
    CTarget<CParamGroupSource*> groupSelector;
    CTarget<CVizExchange*> vizExchange;
    CString vizName;

private:
    struct Combination;
    bool finish(const Combination& combined, double& out) const;
    // The slot of an item's channel, or -1; slotCount first, 0 ending it.
    int32_t slotCountFor(int32_t channel) const;
    int32_t slotOf(int32_t channel) const;
    // Whether the item belongs to the selector's current group (or the owner
    // takes every group).
    bool isGroupAccepted(int32_t group);
    // The band the item is kept as, or -1 to drop it.
    int32_t acceptedBand(int32_t band);
    void storeItem(int32_t slot, int32_t band, const CAudioVizDataMeter& meter);
    void markBandChanged(int32_t band);
    void growSlotArray(CArray<double>& values, int32_t count);
    void resizeSlotArrays(CPtrArray<CArray<double>>& arrays, int32_t count);
    void notifyOwnerOfItem(int32_t slot, double time);
    void logOwnerError(CError* error);
    CError* createUpdateTimer();

    bool m_hasGroupSelector = false;
    bool m_reportedNoGroupSelector = false;
    bool m_subscribed = false;
};

} // namespace zul
