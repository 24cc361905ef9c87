#pragma once

#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CModRouterRoute.h"

#include <cstdint>

namespace zul {

struct CAudioProcessParamRef;
struct CTRVEKKernel;

// Maps the channels of its main port onto new output channels and gives each
// a channel group (its channel tag). The routing parameter (allocation 0)
// is read per input channel (the 1-based output channel it feeds) or, with
// "is-output", per output channel (the 1-based input channel that feeds it);
// 0 routes nothing. The grouping parameter (allocation 1) gives each output
// channel's group. One source is passed on by reference; several are
// averaged. With no route at all one silent channel 0 keeps the destinations
// fed.
//
// Routing values come from presets and host chunks: every output channel
// stays within output port 0 (ids 0..15) and every group within the graph's
// eight, whatever the values and however many elements they have.
class CModRouter : public CAudioProcessBase {
public:
    // Output channels (and so routes) a router makes: those of output port 0.
    static constexpr int32_t kMaxRoutes = 16;
    static constexpr int32_t kMaxGroup = 7;

    CModRouter() { allowPassInputThrough(PassThrough::thisLayout); }

    CError* init() override;
    // Rebuilds the routes and the output channels when the input or a routing value changed.
    void prepare() override;
    void processBlock() override;
    void bindParams() override;
    void collectHotLines(CAudioProcessHotLines& lines) const override;
    // Each channel of its input routed alone to a channel of the same id and group.
    bool passesInputThrough() const override;

    bool isOutput() const { return m_isOutput; }
    int32_t routeCount() const { return m_routeCount; }
    const CModRouterRoute& route(int32_t index) const { return m_routes[index]; }

private:
    void buildRoutes();
    void routeInputs();
    void routeOutputs();
    void assignGroups();
    // The route of that output channel, appended when there is none; null when the table is full.
    CModRouterRoute* routeTo(int32_t outputChannel);
    void addSource(CModRouterRoute& route, CAudioProcessChunkHead** source);
    // The routed channel of a routing value (0-based), or -1 when it routes nothing.
    static int32_t routedChannel(double value);
    bool routingValue(int32_t element, double& value) const;
    int32_t routingElementCount() const;
    // The average of a route's sources in a new slot (the caller's reference); kNone when out of slots.
    int32_t mixRoute(const CModRouterRoute& route, int32_t n);
    int32_t silentSlot(int32_t n);
    void runKernel(const CTRVEKKernel& kernel, int32_t n, double parameter, const int32_t* handles, int32_t count);

    const CAudioProcessParamRef* m_routing = nullptr;
    const CAudioProcessParamRef* m_grouping = nullptr;
    uint32_t m_routingFlags = 0;
    uint32_t m_groupingFlags = 0;
    bool m_isOutput = false;
    CModRouterRoute m_routes[kMaxRoutes];
    int32_t m_routeCount = 0;
};

} // namespace zul
