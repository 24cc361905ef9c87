#include "Audio/Processes/CModRouter.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

#include <algorithm>
#include <cstddef>

namespace zul {

CError* CModRouter::init()
{
    if (auto* def = const_cast<CAudioProcessDefBase*>(definition()))
        m_isOutput = def->getAttrBool("is-output", false);
    return nullptr;
}

void CModRouter::bindParams()
{
    bindParamByIndex(0, &m_routing, &m_routingFlags);
    bindParamByIndex(1, &m_grouping, &m_groupingFlags);
}

// ---- routes ------------------------------------------------------------------------

int32_t CModRouter::routedChannel(double value)
{
    const int32_t number = roundToInt32(value);
    return number >= 1 && number <= kMaxRoutes ? number - 1 : -1;
}

int32_t CModRouter::routingElementCount() const
{
    const CAudioParamStorage* storage = m_routing ? &m_routing->storage : nullptr;
    if (!storage || !storage->isDefined() || storage->groupCount() < 1)
        return 0;
    return storage->elementCount(0);
}

bool CModRouter::routingValue(int32_t element, double& value) const
{
    if (element >= routingElementCount())
        return false;
    value = m_routing->storage.value(0, element);
    return true;
}

CModRouterRoute* CModRouter::routeTo(int32_t outputChannel)
{
    for (int32_t i = 0; i < m_routeCount; ++i)
        if (m_routes[i].outputChannel == outputChannel)
            return &m_routes[i];
    if (m_routeCount >= kMaxRoutes)
        return nullptr;
    CModRouterRoute& route = m_routes[m_routeCount++];
    route.outputChannel = outputChannel;
    route.channelGroup = 0;
    route.sourceCount = 0;
    route.weight = 1.0;
    return &route;
}

void CModRouter::addSource(CModRouterRoute& route, CAudioProcessChunkHead** source)
{
    if (route.sourceCount < CModRouterRoute::kMaxSources)
        route.sources[route.sourceCount++] = source;
}

void CModRouter::routeInputs()
{
    CAudioProcessPort* port = mainPort();
    const int32_t channels = port ? port->channelCount : 0;
    for (int32_t k = 0; k < channels; ++k) {
        double value = 0.0;
        if (!routingValue(port->channels[k].channelId, value))
            continue;
        const int32_t target = routedChannel(value);
        if (target < 0)
            continue;
        if (CModRouterRoute* route = routeTo(target))
            addSource(*route, &port->currentChunks[k]);
    }
}

void CModRouter::routeOutputs()
{
    CAudioProcessPort* port = mainPort();
    const int32_t channels = port ? port->channelCount : 0;
    // Output channels beyond output port 0 are never made, however many elements arrive.
    const int32_t outputs = std::min(routingElementCount(), kMaxRoutes);
    for (int32_t o = 0; o < outputs; ++o) {
        double value = 0.0;
        routingValue(o, value);
        const int32_t source = routedChannel(value);
        for (int32_t k = 0; source >= 0 && k < channels; ++k) {
            if (port->channels[k].channelId != source)
                continue;
            if (CModRouterRoute* route = routeTo(o))
                addSource(*route, &port->currentChunks[k]);
            break;
        }
    }
}

void CModRouter::assignGroups()
{
    for (int32_t i = 0; i < m_routeCount; ++i) {
        CModRouterRoute& route = m_routes[i];
        route.weight = 1.0 / route.sourceCount;
        const double value = m_grouping ? m_grouping->valueAt(0, route.outputChannel, 0.0) : 0.0;
        // The graph has eight channel groups; a stray value stays inside them.
        route.channelGroup = std::clamp(roundToInt32(value), 0, kMaxGroup);
    }
}

void CModRouter::buildRoutes()
{
    m_routeCount = 0;
    if (m_isOutput)
        routeOutputs();
    else
        routeInputs();
    assignGroups();
}

void CModRouter::prepare()
{
    if (!inputChanged() && m_routingFlags == 0 && m_groupingFlags == 0)
        return;
    buildRoutes();
    setOutputSampleRate(inputSampleRate());
    clearOutputChannels();
    const int32_t latency = maxInputLatency();
    for (int32_t i = 0; i < m_routeCount; ++i)
        CError::logAndDelete(addOutputChannel(m_routes[i].outputChannel, m_routes[i].channelGroup, latency));
    if (m_routeCount == 0)
        CError::logAndDelete(addOutputChannel(0, 0, latency));
    openOutputQueues();
}

bool CModRouter::passesInputThrough() const
{
    const CAudioProcessPort* port = mainPort();
    if (!port || port->channelCount != m_routeCount || m_routeCount == 0)
        return false;
    for (int32_t k = 0; k < m_routeCount; ++k) {
        const CModRouterRoute& route = m_routes[k];
        const CAudioProcessChannel& channel = port->channels[k];
        if (route.sourceCount != 1 || route.sources[0] != &port->currentChunks[k] ||
            route.outputChannel != channel.channelId || route.channelGroup != channel.channelTag)
            return false;
    }
    return true;
}

// ---- processing --------------------------------------------------------------------

void CModRouter::runKernel(const CTRVEKKernel& kernel, int32_t n, double parameter, const int32_t* handles,
                           int32_t count)
{
    CTRVEKContext& ctx = *context();
    CTRVEKJob* job = ctx.newJob();
    job->kernel = &kernel;
    job->count = n;
    job->parameter = parameter;
    for (int32_t i = 0; i < count; ++i)
        ctx.setArg(job, i, handles[i]);
    ctx.runJob(job);
}

// Sources are summed four at a time into an accumulator, and the last one
// to three pending buffers are summed and weighted in one job.
int32_t CModRouter::mixRoute(const CModRouterRoute& route, int32_t n)
{
    CTRVEKContext& ctx = *context();
    // Output first, then up to four inputs.
    int32_t args[5];
    int32_t pendingCount = 0;
    int32_t accumulator = CTRVEKBufferHandle::kNone;
    for (int32_t i = 0; i < route.sourceCount; ++i) {
        const int32_t h = (*route.sources[i])->handle;
        if (pendingCount < 3) {
            args[1 + pendingCount++] = h;
            continue;
        }
        args[0] = ctx.allocSlot(n * 8);
        args[4] = h;
        runKernel(CTRVEKSignalKernels::add4, n, 0.0, args, 5);
        ctx.releaseSlot(accumulator);
        accumulator = args[0];
        args[1] = accumulator;
        pendingCount = 1;
    }
    static const CTRVEKKernel* const kAverage[] = {nullptr, &CTRVEKSignalKernels::mulc, &CTRVEKSignalKernels::add2mul,
                                                   &CTRVEKSignalKernels::add3mul};
    args[0] = ctx.allocSlot(n * 8);
    runKernel(*kAverage[pendingCount], n, route.weight, args, pendingCount + 1);
    ctx.releaseSlot(accumulator);
    return args[0];
}

int32_t CModRouter::silentSlot(int32_t n)
{
    const int32_t out = context()->allocSlot(n * 8);
    runKernel(CTRVEKSignalKernels::fill0, n, 0.0, &out, 1);
    return out;
}

// Its step reads the route count and of each route its channel and its sources.
void CModRouter::collectHotLines(CAudioProcessHotLines& lines) const
{
    CAudioProcessBase::collectHotLines(lines);
    lines.add(&m_routeCount);
    for (int32_t i = 0; i < m_routeCount; ++i)
        lines.addRange(&m_routes[i], offsetof(CModRouterRoute, sources) +
                                         sizeof(m_routes[i].sources[0]) * static_cast<size_t>(m_routes[i].sourceCount));
}

void CModRouter::processBlock()
{
    CTRVEKContext& ctx = *context();
    while (prepareInputs()) {
        const int32_t n = stepCount();
        for (int32_t i = 0; i < m_routeCount; ++i) {
            const CModRouterRoute& route = m_routes[i];
            if (route.sourceCount == 1) {
                emitChunk(route.outputChannel, (*route.sources[0])->handle, n);
                continue;
            }
            const int32_t out = mixRoute(route, n);
            emitChunk(route.outputChannel, out, n);
            ctx.releaseSlot(out);
        }
        if (m_routeCount == 0) {
            const int32_t out = silentSlot(n);
            emitChunk(0, out, n);
            ctx.releaseSlot(out);
        }
        advanceTime(n);
        if (consumeInputs())
            return;
    }
}

} // namespace zul
