#pragma once

namespace zul {

class CAudioVizData;
class CString;
struct CAudioVizNamedItem;

// What the visualisation producers (the meter and spectrum modules) see of
// the instance's visualisation collector. Producers look their named items up
// when they are configured and post on the audio thread while the process
// graph runs; the collector guards its maps with its own locks and holds
// each for one lookup or one append, so a post never waits long.
class CAudioVizSink {
public:
    // The named item of that name, created with zero counters on first use;
    // the same pointer for the same name for the collector's whole life.
    // Never null.
    virtual CAudioVizNamedItem* getItem(const CString& name) = 0;
    // Takes ownership of data (kind, channel, group, band and time filled by
    // the producer) and files it under the item, which must be one of this
    // collector's. Reports nothing.
    virtual void postData(CAudioVizNamedItem* item, CAudioVizData* data) = 0;

protected:
    CAudioVizSink() = default;
    ~CAudioVizSink() = default;
    CAudioVizSink(const CAudioVizSink&) = delete;
    CAudioVizSink& operator=(const CAudioVizSink&) = delete;
};

} // namespace zul
