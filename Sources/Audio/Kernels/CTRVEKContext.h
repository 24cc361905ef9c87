#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKKernel.h"
#include "Audio/Kernels/CTRVEKSlot.h"
#include "Audio/Kernels/CTRVEKSlotNotification.h"
#include "Audio/Kernels/CTRVEKSmallBuffers.h"
#include "Core/CMap.h"

#include <cstdint>

namespace zul {

class CTRVEKContextWorkspace;
struct CTRVEKJobBlock;

// The kernel context of one instance: its sample memory as 4000 numbered,
// reference-counted buffer slots, a pool of job records and a map of shared
// work areas. Everything runs on the thread that processes the instance; a job
// runs at once, on the thread that runs it, so its results are in the output
// buffers when runJob returns.
//
// Building a job, as every caller does it:
//   int32_t out = ctx.allocSlot(n * 8);
//   CTRVEKJob* job = ctx.newJob();
//   job->kernel = &CTRVEKSignalKernels::mulc; job->count = n; job->parameter = gain;
//   ctx.setArg(job, 0, out);   // outputs first, in the kernel's argument order
//   ctx.setArg(job, 1, in);
//   ctx.runJob(job);           // drops the job's references, recycles the record
//   ...keep `out`, release what the caller no longer needs.
// A caller may release its own reference to an input as soon as the job is
// built: the job holds one reference per argument.
//
// Deferred jobs: deferJob may hold a job of a kernel with a batch function
// back, to run it with the jobs of the same kernel that follow it (a chain of
// filter cascades, each reading the one before, runs as one), and a job of a
// kernel with a chain planner, which may run it with the jobs after it as one
// (the dynamic equalizer bands, CTRVEKDynamicBandChain). Whatever could
// see their results runs them first: any other job, slotData, the checks of
// slots and waitJobs. Until then they hold their arguments' references.
//
// Running out of slots: allocSlot returns CTRVEKBufferHandle::kNone. A job with
// a kNone argument is dropped when it is run (its kernel is not called, its
// references are released), so a starved graph goes silent instead of writing
// through a wild address.
class CTRVEKContext {
public:
    static constexpr int32_t kSlotCount = 4000;
    // Workspace keys in use: the filter generators' shared work area and the real-FFT pool.
    static constexpr int32_t kFilterWorkspaceKey = 0xFFFF;
    static constexpr int32_t kRealDFTWorkspaceKey = 0xDFDF;

    CTRVEKContext();
    ~CTRVEKContext();
    CTRVEKContext(const CTRVEKContext&) = delete;
    CTRVEKContext& operator=(const CTRVEKContext&) = delete;

    // Slots -------------------------------------------------------------------

    // Takes the free slot at the head of the free list with a count of 1 and a
    // buffer of at least byteSize bytes (grown to exactly byteSize when smaller;
    // contents are whatever the last user left). Returns the slot number, which
    // is the handle at offset 0, or kNone when no slot is free or growth failed.
    // Inline, as addRef, releaseSlot, newJob and setArg: every step of the
    // graph calls them several times, and at small host blocks the calls cost
    // more than the work they do.
    int32_t allocSlot(int32_t byteSize)
    {
        const int32_t number = m_freeHead;
        if (number < 0)
            return CTRVEKBufferHandle::kNone;
        CTRVEKSlot& s = m_slots[number];
        if (s.capacity < byteSize && !growSlot(s, byteSize))
            return CTRVEKBufferHandle::kNone; // the slot stays free with its old buffer
        m_freeHead = s.count;
        s.count = 1;
        return number;
    }
    // A second holder keeps the same buffer.
    void addRef(int32_t handle)
    {
        if (handle >= 0)
            ++m_slots[CTRVEKBufferHandle::slot(handle)].count;
    }
    // Drops one reference; the last one puts the slot back at the head of the
    // free list, with its buffer kept for the next user. kNone is ignored.
    void releaseSlot(int32_t handle)
    {
        if (handle < 0)
            return;
        const int32_t number = CTRVEKBufferHandle::slot(handle);
        CTRVEKSlot& s = m_slots[number];
        if (s.count == 1)
            freeSlot(s, number);
        else
            --s.count;
    }
    // Drops the last reference and hands the slot's buffer to the caller, who
    // frees it with freeTakenBuffer; the slot's next user gets a new buffer.
    void* takeOverSlotBuffer(int32_t handle);
    static void freeTakenBuffer(void* buffer);

    // The handle's memory, with the results of every deferred job in it.
    void* slotData(int32_t handle) const
    {
        if (m_deferredCount > 0)
            const_cast<CTRVEKContext*>(this)->runDeferredJobs();
        return slotAddress(handle);
    }
    double* slotSamples(int32_t handle) const { return static_cast<double*>(slotData(handle)); }
    // The handle's memory as it stands, the deferred jobs not run: for a look
    // at memory that no deferred job reads or writes (a slot just taken, the
    // guard zones that tests keep beside their blocks).
    void* slotMemoryAsItStands(int32_t handle) const { return slotAddress(handle); }
    // The reference count of the handle's slot, 0 when it is free (walks the free list: for checks, not the audio
    // path).
    int32_t slotRefCount(int32_t handle) const;
    // The reference count of a slot in use, read directly (the audio path's form of slotRefCount).
    int32_t slotHolders(int32_t handle) const { return m_slots[CTRVEKBufferHandle::slot(handle)].count; }
    // The record of the handle's slot (its buffer and reference count), for the hot lines; null for kNone.
    const void* slotRecord(int32_t handle) const
    {
        return handle < 0 ? nullptr : &m_slots[CTRVEKBufferHandle::slot(handle)];
    }
    int32_t slotCapacity(int32_t handle) const { return m_slots[CTRVEKBufferHandle::slot(handle)].capacity; }
    int32_t freeSlotHead() const
    {
        if (m_deferredCount > 0)
            const_cast<CTRVEKContext*>(this)->runDeferredJobs();
        return m_freeHead;
    }

    // Release notification: both bytes become 1 when the next job that has the
    // slot as an argument finishes, once. A holder that releases the slot while
    // still armed disarms it first.
    void armReleaseNotification(int32_t handle, uint8_t* targetA, uint8_t* targetB);
    void disarmReleaseNotification(int32_t handle);

    // Jobs --------------------------------------------------------------------

    // A record from the job pool (fields as its last use left them), or a new
    // one; an empty pool is refilled with a block of records (CTRVEKJobBlock).
    CTRVEKJob* newJob()
    {
        CTRVEKJob* job = m_jobPool;
        if (!job)
            return newJobRecord();
        m_jobPool = job->next;
        return job;
    }
    // Argument i of the job: one reference on the slot, the handle and its address.
    void setArg(CTRVEKJob* job, int index, int32_t handle)
    {
        addRef(handle);
        job->handles[index] = handle;
        // The address only: deferred jobs need not run before this job is built.
        job->data[index] = slotAddress(handle);
    }
    // Runs the kernel on the calling thread, fires armed notifications and
    // drops the job's references from the last argument to the first, then
    // returns the record to the pool.
    void runJob(CTRVEKJob* job);
    void runKernel2(const CTRVEKKernel& kernel, int32_t count, double parameter, int32_t h0, int32_t h1);
    void runKernel3(const CTRVEKKernel& kernel, int32_t count, double parameter, int32_t h0, int32_t h1, int32_t h2);
    // Runs the job now, or holds it back with jobs that follow it (see above);
    // the record and its references are the context's either way.
    void deferJob(CTRVEKJob* job);
    // Jobs run inline and nothing starts workers: waiting runs the deferred jobs.
    void waitJobs()
    {
        if (m_deferredCount > 0)
            runDeferredJobs();
    }
    int32_t deferredJobCount() const { return m_deferredCount; }
    // The jobs deferJob holds, in their order (deferredJobCount of them): for a
    // caller that reads what its processes' steps deferred; they stay the context's.
    CTRVEKJob* const* deferredJobs() const { return m_deferred; }
    // Runs jobs now, in their order, as they would run had deferJob held
    // them together (the same planners and batches): for a caller that keeps
    // the records and holds their arguments itself, so no reference is taken
    // or dropped and the records stay the caller's. Nothing but the next job
    // of its batch reads a job's output, except the last job's. Waiting jobs
    // run first. eachReadsTheOneBefore: the caller built every job on the
    // output of the job before, with one count above 0 (a chain of filter
    // levels), which is what a batch kernel's follows asks of a job: a job of
    // the same kernel as the one before joins its batch unasked.
    void runJobChain(CTRVEKJob* const* jobs, int count, bool eachReadsTheOneBefore = false);
    // Some slot, or this handle's slot, is armed for a release notification.
    bool hasArmedSlots() const { return m_armedCount > 0; }
    bool isArmed(int32_t handle) const
    {
        return handle >= 0 && m_notifications[CTRVEKBufferHandle::slot(handle)].armed;
    }
    int32_t workerCount() const { return 0; }

    // Kept plans --------------------------------------------------------------

    // Moves with every write of a job's coefficients or state layout: every
    // run of a kernel with changesPlans, and noteChange where a caller moves
    // states itself. A planner that keeps what it found between calls (the
    // cascade chains) checks this one number instead of reading again what
    // the plan read; it still checks that the jobs are the planned ones.
    uint64_t changeCount() const { return m_changeCount; }
    void noteChange() { ++m_changeCount; }
    // A planner's kept plan (null until it keeps one); the context owns it.
    enum PlanKind : int32_t { kCascadeChainPlan, kPlanKindCount };
    CTRVEKContextWorkspace* keptPlan(PlanKind kind) const { return m_plans[kind]; }
    // Deletes the plan kept before, if another.
    void keepPlan(PlanKind kind, CTRVEKContextWorkspace* plan);

    // Workspaces --------------------------------------------------------------

    // The workspace stored under key, or null.
    CTRVEKContextWorkspace* findWorkspace(int32_t key) const;
    // Stores an owned workspace under key, deleting the one the key held before.
    void setWorkspace(int32_t key, CTRVEKContextWorkspace* workspace);

    // The lines a block's steps read first here, each given to add once: the
    // free list's head and the deferred jobs' table (as far as 16 static
    // bands' block of kept jobs fills it), then, of the first
    // freeSlots slots on the free list (those a block's steps take, most
    // recently freed first), the slot record and its buffer's first line.
    // The list walks free slots only: what it gives is a guess for the next
    // block, which a slot taken since makes a wasted request, never a wrong one.
    static constexpr int32_t kHotDeferredJobs = 24;
    template <class Add> void forEachHotLine(int32_t freeSlots, Add&& add) const
    {
        add(&m_freeHead);
        for (int32_t j = 0; j < kHotDeferredJobs; j += 8)
            add(&m_deferred[j]);
        add(&m_followsBefore[0]);
        add(&m_deferredCount);
        for (int32_t number = m_freeHead, n = 0; number >= 0 && n < freeSlots; number = m_slots[number].count, ++n) {
            add(&m_slots[number]);
            add(m_slots[number].buffer);
        }
    }

    // How many times the context has asked the heap for memory (slot growth,
    // new blocks of job records): flat once the instance is warm.
    uint32_t heapRequestCount() const { return m_heapRequests; }

private:
    CTRVEKSlot m_slots[kSlotCount];
    // Per slot, read only while m_armedCount is above 0.
    CTRVEKSlotNotification m_notifications[kSlotCount];
    int32_t m_freeHead;
    CTRVEKJob* m_jobPool;
    CTRVEKJobBlock* m_jobBlocks;
    // The slots' buffers of a few lines, side by side.
    CTRVEKSmallBuffers m_smallBuffers;
    // Owned workspaces by key; looked up only at set-up.
    CMap<int32_t, CTRVEKContextWorkspace*> m_workspaces;
    uint32_t m_heapRequests;
    // Slots armed for a release notification: while none is, finishing a job
    // and deferring one need not look at their arguments' lock words.
    int32_t m_armedCount;
    uint64_t m_changeCount;
    CTRVEKContextWorkspace* m_plans[kPlanKindCount];
    // Room for the ten jobs of each of 32 stereo dynamic bands and the static bands between them.
    static constexpr int kMaxDeferredJobs = 512;
    CTRVEKJob* m_deferred[kMaxDeferredJobs];
    // Per deferred job: deferJob found that it follows the one before, of the
    // same batch kernel, so that the batch need not ask the kernel again (false:
    // not asked, as for the chain kernels' jobs).
    bool m_followsBefore[kMaxDeferredJobs];
    int m_deferredCount;

    void* slotAddress(int32_t handle) const
    {
        if (handle < 0)
            return nullptr;
        const CTRVEKSlot& s = m_slots[CTRVEKBufferHandle::slot(handle)];
        return static_cast<char*>(s.buffer) + CTRVEKBufferHandle::byteOffset(handle);
    }
    void runDeferredJobs();
    void runJobNow(CTRVEKJob* job);
    void callKernel(CTRVEKJob* job);
    void finishJob(CTRVEKJob* job);
    void fireNotifications(const CTRVEKJob* job);
    bool isDeferrable(const CTRVEKJob* job) const;
    bool isReadOutside(int i, int count) const;
    static int32_t argumentsNaming(const CTRVEKJob& job, int32_t slot);
    // callerHeld: the jobs of runJobChain, whose references and records are the caller's.
    int runDeferredFrom(int first, int count, bool callerHeld = false);
    int batchLength(int first, int count) const;
    bool endsBatches(const CTRVEKJob* job, bool& follows) const;
    bool followsBefore(int index, const CTRVEKKernel* kernel) const;
    void freeSlot(CTRVEKSlot& slot, int32_t number)
    {
        slot.count = m_freeHead;
        m_freeHead = number;
    }
    bool growSlot(CTRVEKSlot& slot, int32_t byteSize);
    void freeSlotBuffer(CTRVEKSlot& slot);
    CTRVEKJob* newJobRecord();
    void runKernel(const CTRVEKKernel& kernel, int32_t count, double parameter, const int32_t* handles, int argCount);
};

} // namespace zul
