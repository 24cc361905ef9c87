#include "Audio/Kernels/CTRVEKContext.h"

#include "Audio/Kernels/CTRVEKContextWorkspace.h"
#include "Audio/Kernels/CTRVEKJobBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zul {

CTRVEKContext::CTRVEKContext()
    : m_freeHead(0), m_jobPool(nullptr), m_jobBlocks(nullptr), m_heapRequests(0), m_armedCount(0), m_changeCount(0),
      m_plans(), m_deferredCount(0)
{
    for (int32_t i = 0; i < kSlotCount; ++i) {
        CTRVEKSlot& s = m_slots[i];
        s.buffer = nullptr;
        s.capacity = 0;
        s.count = i + 1 < kSlotCount ? i + 1 : -1;
        m_notifications[i] = CTRVEKSlotNotification{false, nullptr, nullptr};
    }
}

CTRVEKContext::~CTRVEKContext()
{
    waitJobs();
    for (auto it = m_workspaces.begin(); it != m_workspaces.end(); ++it)
        delete it.value();
    m_workspaces.clear();
    for (CTRVEKContextWorkspace* plan : m_plans)
        delete plan;
    for (CTRVEKSlot& s : m_slots)
        freeSlotBuffer(s);
    while (m_jobBlocks) {
        CTRVEKJobBlock* block = m_jobBlocks;
        m_jobBlocks = block->next;
        ::operator delete (block, std::align_val_t{CTRVEKJobBlock::kAlignment});
    }
}

// A slot's buffer of up to CTRVEKSmallBuffers::kLargest bytes (its capacity
// tells) comes from the context's small buffers, a larger one from the heap.
bool CTRVEKContext::growSlot(CTRVEKSlot& slot, int32_t byteSize)
{
    ++m_heapRequests;
    const bool wasSmall = CTRVEKSmallBuffers::serves(slot.capacity);
    void* grown = nullptr;
    if (CTRVEKSmallBuffers::serves(byteSize))
        grown = m_smallBuffers.take(byteSize);
    else
        grown = std::realloc(wasSmall ? nullptr : slot.buffer, static_cast<size_t>(byteSize));
    if (!grown)
        return false;
    if (wasSmall) {
        std::memcpy(grown, slot.buffer, static_cast<size_t>(slot.capacity));
        m_smallBuffers.give(slot.buffer, slot.capacity);
    }
    slot.buffer = grown;
    slot.capacity = byteSize;
    return true;
}

void CTRVEKContext::freeSlotBuffer(CTRVEKSlot& slot)
{
    if (CTRVEKSmallBuffers::serves(slot.capacity))
        m_smallBuffers.give(slot.buffer, slot.capacity);
    else
        std::free(slot.buffer);
    slot.buffer = nullptr;
    slot.capacity = 0;
}

void* CTRVEKContext::takeOverSlotBuffer(int32_t handle)
{
    waitJobs();
    if (handle < 0)
        return nullptr;
    const int32_t number = CTRVEKBufferHandle::slot(handle);
    CTRVEKSlot& s = m_slots[number];
    void* buffer = s.buffer;
    if (CTRVEKSmallBuffers::serves(s.capacity)) {
        // The caller frees it as a heap block.
        buffer = std::malloc(static_cast<size_t>(s.capacity));
        if (buffer)
            std::memcpy(buffer, s.buffer, static_cast<size_t>(s.capacity));
        freeSlotBuffer(s);
    }
    s.buffer = nullptr;
    s.capacity = 0;
    freeSlot(s, number);
    return buffer;
}

void CTRVEKContext::freeTakenBuffer(void* buffer)
{
    std::free(buffer);
}

int32_t CTRVEKContext::slotRefCount(int32_t handle) const
{
    if (m_deferredCount > 0)
        const_cast<CTRVEKContext*>(this)->runDeferredJobs();
    if (handle < 0)
        return 0;
    const int32_t number = CTRVEKBufferHandle::slot(handle);
    // A free slot's count field is a free-list link; walk the list to tell the two apart.
    for (int32_t f = m_freeHead; f >= 0; f = m_slots[f].count)
        if (f == number)
            return 0;
    return m_slots[number].count;
}

void CTRVEKContext::armReleaseNotification(int32_t handle, uint8_t* targetA, uint8_t* targetB)
{
    // A deferred job is one that ran before the arming: it must not fire it.
    waitJobs();
    CTRVEKSlotNotification& n = m_notifications[CTRVEKBufferHandle::slot(handle)];
    n.targetA = targetA;
    n.targetB = targetB;
    if (!n.armed)
        ++m_armedCount;
    n.armed = true;
}

void CTRVEKContext::disarmReleaseNotification(int32_t handle)
{
    CTRVEKSlotNotification& n = m_notifications[CTRVEKBufferHandle::slot(handle)];
    if (n.armed)
        --m_armedCount;
    n.armed = false;
}

CTRVEKJob* CTRVEKContext::newJobRecord()
{
    ++m_heapRequests;
    constexpr size_t kBytes =
        (sizeof(CTRVEKJobBlock) + CTRVEKJobBlock::kAlignment - 1) & ~size_t(CTRVEKJobBlock::kAlignment - 1);
    // The C++17 aligned allocation: the Windows C runtime has no aligned_alloc.
    auto* block = static_cast<CTRVEKJobBlock*>(
        ::operator new (kBytes, std::align_val_t{CTRVEKJobBlock::kAlignment}, std::nothrow));
    if (!block)
        return nullptr;
    block->next = m_jobBlocks;
    m_jobBlocks = block;
    // The first record is the caller's; the rest wait in the pool in address order.
    for (int i = CTRVEKJobBlock::kJobCount - 1; i >= 0; --i) {
        CTRVEKJob* job = &block->jobs[i];
        job->kernel = nullptr;
        job->count = 0;
        job->parameter = 0.0;
        for (int a = 0; a < CTRVEKJob::kMaxArgs; ++a) {
            job->handles[a] = CTRVEKBufferHandle::kNone;
            job->data[a] = nullptr;
        }
        job->next = i > 0 ? m_jobPool : nullptr;
        if (i > 0)
            m_jobPool = job;
    }
    return &block->jobs[0];
}

namespace {

// Out of the way of the jobs that run: only a job that lost an argument comes here.
[[gnu::cold]] [[gnu::noinline]] void writeSilence(CTRVEKJob* job)
{
    if (job->kernel->silence)
        job->kernel->silence(job);
}

} // namespace

void CTRVEKContext::runJob(CTRVEKJob* job)
{
    waitJobs();
    runJobNow(job);
}

void CTRVEKContext::runJobNow(CTRVEKJob* job)
{
    callKernel(job);
    finishJob(job);
}

void CTRVEKContext::callKernel(CTRVEKJob* job)
{
    const int argCount = job->kernel->argCount;
    bool complete = true;
    for (int i = 0; i < argCount; ++i)
        complete &= job->handles[i] >= 0;
    if (job->kernel->changesPlans)
        ++m_changeCount;
    if (complete)
        job->kernel->function(job);
    else
        writeSilence(job);
}

void CTRVEKContext::finishJob(CTRVEKJob* job)
{
    if (m_armedCount > 0)
        fireNotifications(job);
    for (int i = job->kernel->argCount - 1; i >= 0; --i)
        releaseSlot(job->handles[i]);
    job->next = m_jobPool;
    m_jobPool = job;
}

// Before the job's references go: a slot it releases for the last time is still armed here.
void CTRVEKContext::fireNotifications(const CTRVEKJob* job)
{
    for (int i = job->kernel->argCount - 1; i >= 0; --i) {
        const int32_t handle = job->handles[i];
        if (handle < 0)
            continue;
        CTRVEKSlotNotification& n = m_notifications[CTRVEKBufferHandle::slot(handle)];
        if (n.armed) {
            *n.targetA = 1;
            *n.targetB = 1;
            n.armed = false;
            --m_armedCount;
        }
    }
}

// A batchable or chainable job with every argument, none of them armed for a release notification.
bool CTRVEKContext::isDeferrable(const CTRVEKJob* job) const
{
    if (!(job->kernel->batch && job->kernel->follows) && !job->kernel->chain)
        return false;
    const bool anyArmed = m_armedCount > 0;
    for (int i = 0; i < job->kernel->argCount; ++i) {
        const int32_t handle = job->handles[i];
        if (handle < 0 || (anyArmed && m_notifications[CTRVEKBufferHandle::slot(handle)].armed))
            return false;
    }
    return true;
}

// Jobs wait in their order; which of them run together is decided when they
// run. Among batch jobs alone, one that does not follow the last runs what
// waits first, as nothing could join it later.
void CTRVEKContext::deferJob(CTRVEKJob* job)
{
    if (!isDeferrable(job)) {
        runJob(job);
        return;
    }
    bool follows = false;
    if (m_deferredCount == kMaxDeferredJobs || (m_deferredCount > 0 && endsBatches(job, follows)))
        runDeferredJobs();
    m_followsBefore[m_deferredCount] = follows;
    m_deferred[m_deferredCount++] = job;
}

// follows: set when the job, of the last one's batch kernel, follows it (left
// false where that was not asked: a chain kernel's job on either side).
bool CTRVEKContext::endsBatches(const CTRVEKJob* job, bool& follows) const
{
    const CTRVEKJob* last = m_deferred[m_deferredCount - 1];
    if (job->kernel->chain || last->kernel->chain)
        return false;
    follows = last->kernel == job->kernel && job->kernel->follows(*last, *job);
    return !follows;
}

// Whether deferred job index continues the batch of kernel that the job before it is in.
bool CTRVEKContext::followsBefore(int index, const CTRVEKKernel* kernel) const
{
    if (m_followsBefore[index])
        return true;
    return m_deferred[index]->kernel == kernel && kernel->follows(*m_deferred[index - 1], *m_deferred[index]);
}

// Whether deferred job i's output (its first argument) has a holder besides
// job i and the one after it within the batch that ends before count (the
// earlier ones were built before it was taken; a reference of a later one
// counts as outside, which only costs a write).
bool CTRVEKContext::isReadOutside(int i, int count) const
{
    const int32_t slot = CTRVEKBufferHandle::slot(m_deferred[i]->handles[0]);
    int32_t held = argumentsNaming(*m_deferred[i], slot);
    if (i + 1 < count)
        held += argumentsNaming(*m_deferred[i + 1], slot);
    return m_slots[slot].count > held;
}

// Every argument place is compared, those past the kernel's count masked
// out: a fixed loop without branches, as each job of a batch asks.
int32_t CTRVEKContext::argumentsNaming(const CTRVEKJob& job, int32_t slot)
{
    const int argCount = job.kernel->argCount;
    int32_t named = 0;
    for (int b = 0; b < CTRVEKJob::kMaxArgs; ++b)
        named += int32_t(b < argCount) & int32_t(CTRVEKBufferHandle::slot(job.handles[b]) == slot);
    return named;
}

// The deferred jobs from first on that one batch runs: the same kernel, each following the one before.
int CTRVEKContext::batchLength(int first, int count) const
{
    const CTRVEKKernel* kernel = m_deferred[first]->kernel;
    if (!kernel->batch || !kernel->follows)
        return 1;
    int end = first + 1;
    while (end < count && followsBefore(end, kernel))
        ++end;
    return end - first;
}

// Runs the deferred jobs that start at first as their planner or batch takes
// them, or the first alone; returns how many ran.
int CTRVEKContext::runDeferredFrom(int first, int count, bool callerHeld)
{
    CTRVEKJob* const job = m_deferred[first];
    int ran = job->kernel->chain ? job->kernel->chain(*this, m_deferred + first, count - first) : 0;
    if (ran == 0) {
        ran = batchLength(first, count);
        if (ran == 1) {
            callKernel(job);
        } else {
            // Only the batch's own entries are written and read; of a caller's
            // jobs, the next job alone reads one's output, but the batch's last.
            bool read[kMaxDeferredJobs];
            for (int i = 0; i < ran; ++i)
                read[i] = callerHeld ? i + 1 == ran : isReadOutside(first + i, first + ran);
            job->kernel->batch(*this, m_deferred + first, read, ran);
        }
    }
    for (int i = 0; i < ran; ++i) {
        if (!callerHeld)
            finishJob(m_deferred[first + i]);
        else if (m_armedCount > 0)
            fireNotifications(m_deferred[first + i]);
    }
    return ran;
}

void CTRVEKContext::runJobChain(CTRVEKJob* const* jobs, int count, bool eachReadsTheOneBefore)
{
    waitJobs();
    for (int first = 0; first < count; first += kMaxDeferredJobs) {
        const int length = count - first < kMaxDeferredJobs ? count - first : kMaxDeferredJobs;
        for (int i = 0; i < length; ++i) {
            m_deferred[i] = jobs[first + i];
            m_followsBefore[i] = eachReadsTheOneBefore && i > 0 && m_deferred[i]->kernel == m_deferred[i - 1]->kernel;
        }
        // They are not waiting: a kernel that reads slotData does not run them again.
        for (int i = 0; i < length;)
            i += runDeferredFrom(i, length, true);
    }
}

void CTRVEKContext::runDeferredJobs()
{
    const int count = m_deferredCount;
    m_deferredCount = 0;
    for (int i = 0; i < count;)
        i += runDeferredFrom(i, count);
}

void CTRVEKContext::runKernel(const CTRVEKKernel& kernel, int32_t count, double parameter, const int32_t* handles,
                              int argCount)
{
    CTRVEKJob* job = newJob();
    job->kernel = &kernel;
    job->count = count;
    job->parameter = parameter;
    for (int i = 0; i < argCount; ++i)
        setArg(job, i, handles[i]);
    runJob(job);
}

void CTRVEKContext::runKernel2(const CTRVEKKernel& kernel, int32_t count, double parameter, int32_t h0, int32_t h1)
{
    const int32_t handles[] = {h0, h1};
    runKernel(kernel, count, parameter, handles, 2);
}

void CTRVEKContext::runKernel3(const CTRVEKKernel& kernel, int32_t count, double parameter, int32_t h0, int32_t h1,
                               int32_t h2)
{
    const int32_t handles[] = {h0, h1, h2};
    runKernel(kernel, count, parameter, handles, 3);
}

CTRVEKContextWorkspace* CTRVEKContext::findWorkspace(int32_t key) const
{
    const auto* node = m_workspaces.find(key);
    return node ? node->value : nullptr;
}

void CTRVEKContext::keepPlan(PlanKind kind, CTRVEKContextWorkspace* plan)
{
    if (m_plans[kind] != plan)
        delete m_plans[kind];
    m_plans[kind] = plan;
}

void CTRVEKContext::setWorkspace(int32_t key, CTRVEKContextWorkspace* workspace)
{
    auto* node = m_workspaces.findOrInsert(key);
    if (!node)
        return; // no memory for the entry; the caller may still be using its workspace, so it is not deleted
    if (node->value != workspace)
        delete node->value;
    node->value = workspace;
}

} // namespace zul
