#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKContextWorkspace.h"
#include "Audio/Kernels/CTRVEKJobBlock.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Kernels/CTRVEKSmallBuffers.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace zul;

namespace {

// A kernel that records what it saw, to watch the context from inside a job.
struct Probe {
    static int calls;
    static void* seen[5];
    static void function(CTRVEKJob* job)
    {
        ++calls;
        for (int i = 0; i < 5; ++i)
            seen[i] = job->data[i];
    }
};
int Probe::calls = 0;
void* Probe::seen[5] = {};

const CTRVEKKernel kProbe2 = {Probe::function, 2, 1, "TRVEK_probe"};

class TRVEKContextTest : public ::testing::Test {
protected:
    std::unique_ptr<CTRVEKContext> ctx = std::make_unique<CTRVEKContext>();
    void SetUp() override { Probe::calls = 0; }
};

} // namespace

TEST_F(TRVEKContextTest, FreeListHandsOutSlotsInOrderAndReusesTheLastReleasedFirst)
{
    EXPECT_EQ(ctx->freeSlotHead(), 0);
    EXPECT_EQ(ctx->allocSlot(8), 0);
    EXPECT_EQ(ctx->allocSlot(8), 1);
    EXPECT_EQ(ctx->allocSlot(8), 2);
    ctx->releaseSlot(1);
    ctx->releaseSlot(0);
    EXPECT_EQ(ctx->slotRefCount(1), 0);
    EXPECT_EQ(ctx->allocSlot(8), 0);
    EXPECT_EQ(ctx->allocSlot(8), 1);
    EXPECT_EQ(ctx->allocSlot(8), 3);
}

// The hot lines name the first free slots a block takes (the last released
// first), their records and their buffers' first lines, and none further.
TEST_F(TRVEKContextTest, HotLinesNameTheFirstFreeSlotsAndTheirBuffers)
{
    int32_t handles[6];
    for (int32_t& h : handles)
        h = ctx->allocSlot(512);
    for (int32_t h : handles)
        ctx->releaseSlot(h);
    // The addresses as listed, not their lines: the heap need not start a
    // buffer at a line, so a buffer left out may share one with what is listed.
    std::set<const void*> listed;
    ctx->forEachHotLine(2, [&](const void* address) { listed.insert(address); });
    auto holds = [&](const void* address) { return listed.count(address) == 1; };
    for (int32_t h : {handles[5], handles[4]}) {
        EXPECT_TRUE(holds(ctx->slotRecord(h))) << h;
        EXPECT_TRUE(holds(ctx->slotMemoryAsItStands(h))) << h;
    }
    for (int32_t h : {handles[3], handles[0]})
        EXPECT_FALSE(holds(ctx->slotMemoryAsItStands(h))) << h;
    EXPECT_EQ(ctx->slotRecord(CTRVEKBufferHandle::kNone), nullptr);
}

TEST_F(TRVEKContextTest, ReferencesKeepASlotUntilTheLastHolderReleasesIt)
{
    const int32_t h = ctx->allocSlot(64);
    ctx->addRef(h);
    EXPECT_EQ(ctx->slotRefCount(h), 2);
    ctx->releaseSlot(h);
    EXPECT_EQ(ctx->slotRefCount(h), 1);
    ctx->releaseSlot(h);
    EXPECT_EQ(ctx->slotRefCount(h), 0);
    EXPECT_EQ(ctx->freeSlotHead(), h);
    ctx->releaseSlot(CTRVEKBufferHandle::kNone); // holders without a buffer may release too
    EXPECT_EQ(ctx->freeSlotHead(), h);
}

TEST_F(TRVEKContextTest, BuffersGrowOnlyAndAreReusedWithoutTheHeap)
{
    const int32_t h = ctx->allocSlot(800);
    void* first = ctx->slotData(h);
    ctx->releaseSlot(h);
    const uint32_t requests = ctx->heapRequestCount();

    EXPECT_EQ(ctx->allocSlot(400), h);
    EXPECT_EQ(ctx->slotData(h), first);
    EXPECT_EQ(ctx->slotCapacity(h), 800);
    EXPECT_EQ(ctx->heapRequestCount(), requests);
    ctx->releaseSlot(h);

    EXPECT_EQ(ctx->allocSlot(1600), h);
    EXPECT_EQ(ctx->slotCapacity(h), 1600);
    EXPECT_EQ(ctx->heapRequestCount(), requests + 1);
}

TEST_F(TRVEKContextTest, HandleArithmeticAddressesSubBlocksOfTheSameSlot)
{
    ctx->allocSlot(8);
    const int32_t h = ctx->allocSlot(1000 * 8);
    const int32_t later = CTRVEKBufferHandle::advance(h, 100);
    EXPECT_EQ(later, h + 3276800);
    EXPECT_EQ(CTRVEKBufferHandle::slot(later), h);
    EXPECT_EQ(CTRVEKBufferHandle::byteOffset(later), 800);
    EXPECT_EQ(ctx->slotSamples(later), ctx->slotSamples(h) + 100);
    ctx->releaseSlot(later);
    EXPECT_EQ(ctx->freeSlotHead(), h);
}

TEST_F(TRVEKContextTest, AJobHoldsOneReferencePerArgumentAlsoForTheSameSlotTwice)
{
    const int32_t h = ctx->allocSlot(64);
    CTRVEKJob* job = ctx->newJob();
    job->kernel = &kProbe2;
    job->count = 8;
    ctx->setArg(job, 0, h);
    ctx->setArg(job, 1, CTRVEKBufferHandle::advance(h, 2));
    EXPECT_EQ(ctx->slotRefCount(h), 3);
    ctx->runJob(job);
    EXPECT_EQ(Probe::calls, 1);
    EXPECT_EQ(Probe::seen[1], ctx->slotSamples(h) + 2);
    EXPECT_EQ(ctx->slotRefCount(h), 1);
}

TEST_F(TRVEKContextTest, AnInputReleasedBeforeItsJobRunsIsFreedWhenTheJobFinishes)
{
    test::KernelRunner r;
    const int32_t in = r.buffer({1, 2, 3});
    const int32_t out = r.buffer(3);
    CTRVEKJob* job = r.ctx.newJob();
    job->kernel = &CTRVEKSignalKernels::copy;
    job->count = 3;
    r.ctx.setArg(job, 0, out);
    r.ctx.setArg(job, 1, in);
    r.ctx.releaseSlot(in);
    EXPECT_EQ(r.ctx.slotRefCount(in), 1);
    r.ctx.runJob(job);
    EXPECT_EQ(r.read(out, 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(r.ctx.slotRefCount(in), 0);
    EXPECT_EQ(r.ctx.slotRefCount(out), 1);
}

TEST_F(TRVEKContextTest, JobRecordsComeBackFromThePool)
{
    const int32_t a = ctx->allocSlot(64), b = ctx->allocSlot(64), c = ctx->allocSlot(64);
    ctx->runKernel3(CTRVEKSignalKernels::add2, 8, 0.0, a, b, c);
    const uint32_t requests = ctx->heapRequestCount();
    CTRVEKJob* pooled = ctx->newJob();
    ctx->setArg(pooled, 0, a);
    ctx->setArg(pooled, 1, b);
    pooled->kernel = &kProbe2;
    ctx->runJob(pooled);
    for (int i = 0; i < 100; ++i)
        ctx->runKernel2(kProbe2, 1, 0.0, a, b);
    CTRVEKJob* again = ctx->newJob();
    EXPECT_EQ(again, pooled);
    EXPECT_EQ(again->kernel, &kProbe2); // a pooled record keeps the fields of its last use
    ctx->setArg(again, 0, a);
    ctx->setArg(again, 1, b);
    ctx->runJob(again);
    EXPECT_EQ(ctx->heapRequestCount(), requests);
    EXPECT_EQ(Probe::calls, 102);
}

TEST_F(TRVEKContextTest, AnArmedNotificationFiresOnceWhenTheNextJobOnTheSlotFinishes)
{
    const int32_t watched = ctx->allocSlot(64), other = ctx->allocSlot(64);
    uint8_t a = 0, b = 0;
    ctx->armReleaseNotification(watched, &a, &b);
    ctx->runKernel2(kProbe2, 1, 0.0, other, other);
    EXPECT_EQ(a + b, 0);
    ctx->runKernel2(kProbe2, 1, 0.0, other, watched);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    a = b = 0;
    ctx->runKernel2(kProbe2, 1, 0.0, watched, other);
    EXPECT_EQ(a + b, 0);

    // A holder that gives up the slot while armed disarms it first.
    ctx->armReleaseNotification(watched, &a, &b);
    ctx->disarmReleaseNotification(watched);
    ctx->runKernel2(kProbe2, 1, 0.0, watched, other);
    EXPECT_EQ(a + b, 0);
}

// Jobs skip the notification checks while no slot is armed: disarming a slot
// that is not armed, or arming one twice, must not hide a later arming.
TEST_F(TRVEKContextTest, AnArmedSlotFiresWhateverWasDisarmedOrArmedBefore)
{
    const int32_t first = ctx->allocSlot(64), second = ctx->allocSlot(64), other = ctx->allocSlot(64);
    uint8_t a = 0, b = 0, c = 0, d = 0;
    ctx->disarmReleaseNotification(first);
    ctx->armReleaseNotification(first, &a, &b);
    ctx->armReleaseNotification(first, &a, &b);
    ctx->runKernel2(kProbe2, 1, 0.0, other, first);
    EXPECT_EQ(a + b, 2);
    ctx->disarmReleaseNotification(first);
    ctx->armReleaseNotification(second, &c, &d);
    ctx->runKernel2(kProbe2, 1, 0.0, other, second);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, 1);
}

TEST_F(TRVEKContextTest, WithNoSlotLeftAllocationFailsCleanlyAndJobsOnItAreDropped)
{
    std::set<int32_t> taken;
    for (int32_t i = 0; i < CTRVEKContext::kSlotCount; ++i)
        taken.insert(ctx->allocSlot(16));
    EXPECT_EQ(taken.size(), size_t(CTRVEKContext::kSlotCount));
    EXPECT_EQ(*taken.begin(), 0);
    EXPECT_EQ(*taken.rbegin(), CTRVEKContext::kSlotCount - 1);

    const int32_t none = ctx->allocSlot(16);
    EXPECT_EQ(none, CTRVEKBufferHandle::kNone);
    EXPECT_EQ(ctx->slotData(none), nullptr);

    // The job is not run, and the reference it took on its valid argument comes back.
    ctx->runKernel2(kProbe2, 4, 0.0, none, 7);
    EXPECT_EQ(Probe::calls, 0);
    EXPECT_EQ(ctx->slotRefCount(7), 1);
    ctx->releaseSlot(none);

    ctx->releaseSlot(7);
    EXPECT_EQ(ctx->allocSlot(16), 7);
}

TEST_F(TRVEKContextTest, TakingOverABufferLeavesTheSlotToGetANewOne)
{
    const int32_t h = ctx->allocSlot(256);
    ctx->slotSamples(h)[0] = 42.0;
    void* buffer = ctx->takeOverSlotBuffer(h);
    EXPECT_EQ(static_cast<double*>(buffer)[0], 42.0);
    EXPECT_EQ(ctx->freeSlotHead(), h);
    EXPECT_EQ(ctx->slotCapacity(h), 0);
    const uint32_t requests = ctx->heapRequestCount();
    EXPECT_EQ(ctx->allocSlot(256), h);
    EXPECT_EQ(ctx->heapRequestCount(), requests + 1);
    EXPECT_NE(ctx->slotData(h), nullptr);
    CTRVEKContext::freeTakenBuffer(buffer);
}

namespace {

struct CountedWorkspace : CTRVEKContextWorkspace {
    static int alive;
    CountedWorkspace() { ++alive; }
    ~CountedWorkspace() override { --alive; }
};
int CountedWorkspace::alive = 0;

} // namespace

TEST_F(TRVEKContextTest, WorkspacesAreOwnedByKeyAndDeletedWithTheContext)
{
    EXPECT_EQ(ctx->findWorkspace(CTRVEKContext::kRealDFTWorkspaceKey), nullptr);
    auto* fft = new CountedWorkspace;
    auto* filters = new CountedWorkspace;
    ctx->setWorkspace(CTRVEKContext::kRealDFTWorkspaceKey, fft);
    ctx->setWorkspace(CTRVEKContext::kFilterWorkspaceKey, filters);
    ctx->setWorkspace(5, new CountedWorkspace);
    EXPECT_EQ(ctx->findWorkspace(CTRVEKContext::kRealDFTWorkspaceKey), fft);
    EXPECT_EQ(ctx->findWorkspace(CTRVEKContext::kFilterWorkspaceKey), filters);
    EXPECT_EQ(ctx->findWorkspace(6), nullptr);

    auto* replacement = new CountedWorkspace;
    ctx->setWorkspace(CTRVEKContext::kFilterWorkspaceKey, replacement);
    EXPECT_EQ(CountedWorkspace::alive, 3);
    EXPECT_EQ(ctx->findWorkspace(CTRVEKContext::kFilterWorkspaceKey), replacement);

    ctx.reset();
    EXPECT_EQ(CountedWorkspace::alive, 0);
}

TEST_F(TRVEKContextTest, WaitingForJobsReturnsAtOnceBecauseJobsRunInline)
{
    EXPECT_EQ(ctx->workerCount(), 0);
    const int32_t a = ctx->allocSlot(8), b = ctx->allocSlot(8);
    ctx->runKernel2(kProbe2, 1, 0.0, a, b);
    EXPECT_EQ(Probe::calls, 1); // ran before runKernel2 returned
    ctx->waitJobs();
    EXPECT_EQ(Probe::calls, 1);
}

// The records a block has in flight are the instance's own and side by side:
// the heap is asked once per block of records, whatever else it was asked for
// between, and a block's records follow one another in memory.
TEST_F(TRVEKContextTest, JobRecordsComeInBlocksOfAdjacentRecords)
{
    const int32_t a = ctx->allocSlot(64), b = ctx->allocSlot(64);
    const uint32_t before = ctx->heapRequestCount();
    std::vector<CTRVEKJob*> taken;
    std::vector<std::unique_ptr<char[]>> between;
    for (int i = 0; i < CTRVEKJobBlock::kJobCount; ++i) {
        taken.push_back(ctx->newJob());
        between.push_back(std::make_unique<char[]>(sizeof(CTRVEKJob)));
    }
    EXPECT_EQ(ctx->heapRequestCount(), before + 1);
    for (int i = 1; i < CTRVEKJobBlock::kJobCount; ++i)
        EXPECT_EQ(taken[i], taken[i - 1] + 1) << "record " << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(taken[0]) % CTRVEKJobBlock::kAlignment, 0u);
    // The next record starts a second block.
    taken.push_back(ctx->newJob());
    EXPECT_EQ(ctx->heapRequestCount(), before + 2);
    // Records go back to the pool and come out last in, first out, none lost.
    for (CTRVEKJob* job : taken) {
        job->kernel = &kProbe2;
        ctx->setArg(job, 0, a);
        ctx->setArg(job, 1, b);
        ctx->runJob(job);
    }
    for (size_t i = taken.size(); i-- > 0;)
        EXPECT_EQ(ctx->newJob(), taken[i]);
    EXPECT_EQ(ctx->heapRequestCount(), before + 2);
}

// A filter's lane states are slots of a few lines that its module keeps: made
// one after another, with heap blocks made between them, they lie side by side
// in the context's own pages, at cache lines, and a slot that outgrows them
// takes the heap with its contents.
TEST_F(TRVEKContextTest, SmallSlotBuffersLieSideBySideAndKeepTheirContentsWhenGrown)
{
    std::vector<int32_t> states;
    std::vector<std::unique_ptr<char[]>> between;
    for (int i = 0; i < 8; ++i) {
        states.push_back(ctx->allocSlot(192));
        between.push_back(std::make_unique<char[]>(192));
    }
    for (size_t i = 0; i < states.size(); ++i) {
        const auto address = reinterpret_cast<uintptr_t>(ctx->slotData(states[i]));
        EXPECT_EQ(address % CTRVEKSmallBuffers::kLine, 0u) << "state " << i;
        if (i > 0) {
            EXPECT_EQ(address - reinterpret_cast<uintptr_t>(ctx->slotData(states[i - 1])), 192u) << "state " << i;
        }
    }
    const int32_t grown = states[3];
    for (int i = 0; i < 24; ++i)
        ctx->slotSamples(grown)[i] = i + 0.5;
    void* small = ctx->slotData(grown);
    ctx->releaseSlot(grown);
    ASSERT_EQ(ctx->allocSlot(4096), grown);
    EXPECT_NE(ctx->slotData(grown), small);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(ctx->slotSamples(grown)[i], i + 0.5) << "sample " << i;
    // The small block it left serves the next slot of its size.
    const int32_t next = ctx->allocSlot(150);
    EXPECT_EQ(ctx->slotData(next), small);
}

// A small slot's buffer taken over is the caller's to free as a heap block.
TEST_F(TRVEKContextTest, ASmallBufferTakenOverIsAHeapCopy)
{
    const int32_t h = ctx->allocSlot(128);
    ctx->slotSamples(h)[15] = 7.0;
    void* small = ctx->slotData(h);
    void* buffer = ctx->takeOverSlotBuffer(h);
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(buffer, small);
    EXPECT_EQ(static_cast<double*>(buffer)[15], 7.0);
    CTRVEKContext::freeTakenBuffer(buffer);
}
