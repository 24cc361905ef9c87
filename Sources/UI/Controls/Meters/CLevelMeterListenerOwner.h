#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CError;
class CLevelMeterListener;
class CObject;

// The mix-in of every object that shows meter data through level meter
// listener children (the level meter views, the filter response): the
// listeners call these operations, naming themselves by their listener
// index, to say what changed, and the owner then reads the listener's data.
// It also holds what every owner shares: which band and groups its
// listeners accept, how they combine values, and whether the listener
// layout changed since the owner last built its bars.
class CLevelMeterListenerOwner {
public:
    // How a listener combines several values into one.
    enum ComboMode : int32_t { kSum, kMax, kMin, kAvg, kRms };

    CLevelMeterListenerOwner() = default;
    // The listeners are children of the owning object and die with it.
    virtual ~CLevelMeterListenerOwner();
    CLevelMeterListenerOwner(const CLevelMeterListenerOwner&) = delete;
    CLevelMeterListenerOwner& operator=(const CLevelMeterListenerOwner&) = delete;

    // A listener stored an item, cleared its data or found some stale: the
    // owner re-reads what it shows or exports.
    virtual CError* updateLevels() { return nullptr; }
    // Band b's value was recomputed after an item of audio time t; band -1:
    // every band was cleared or some went stale (t -1).
    virtual void setBandLevel(int32_t /*listener*/, int32_t /*band*/, double /*time*/) {}
    // A slot's levels were recomputed; slot -1: the data were cleared.
    virtual void setChannelLevel(int32_t /*listener*/, int32_t /*channel*/, double /*time*/) {}
    virtual bool isInverted() const { return false; }
    // One bar per band of the listeners instead of one per channel slot.
    virtual bool isMultibandDisplay() const { return false; }
    // The listeners keep linear values instead of dB.
    virtual bool isRawData() const { return false; }
    // Items of groups other than the selector's current one are let through.
    bool acceptsAllGroups() const { return allGroupsAccepted; }
    virtual bool isZeroBase() const { return false; }
    // A listener's channel count changed.
    virtual void listenerUpdated(int32_t /*listener*/) {}
    // A listener re-read the audio group of each of its slots.
    virtual void updateThresholds() {}

    // Run once from the owning object's initChilds, after its children are
    // built: reads "combo-mode", "use-channel-routing" and
    // "audio-channels-list" of owning and attaches the listener children in
    // child order, numbering them 0, 1, ...
    CError* initListeners(CObject& owning);

    // -1: every band; 0 or more: only that band, kept as band 0.
    int32_t acceptSingleBand = -1;
    bool allGroupsAccepted = false;
    // Not owned: children of the owning object.
    CArray<CLevelMeterListener*> listeners;
    bool layoutChanged = false;
    int32_t comboMode = kSum;
};

} // namespace zul
