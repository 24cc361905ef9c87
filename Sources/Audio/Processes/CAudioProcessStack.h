#pragma once

#include "Audio/Processes/CAudioProcessContainer.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Audio/Processes/CAudioProcessSettledChain.h"
#include "Audio/Processes/CAudioProcessSettledDynamicChain.h"
#include "Audio/Processes/CAudioProcessStackFeed.h"
#include "Audio/Processes/CAudioProcessStackGroup.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zul {

class CModProcessSwitch;

// Runs copies of its definition in series: for every channel group on its
// main port a chain of as many instances as the stack parameter asks for
// that group (one without a stack parameter). Instance i of a chain has
// element index i, so N elements of a parameter become N processes in
// series. A chain serves all channels of its group (is-grouped), of every
// group (is-whole), or one channel (neither). Only the last level serves
// the stack's connections; the stack feeds level 0 itself, by reference.
//
// Growing a chain keeps its instances and their state, shrinking deletes
// the top levels, and a group that leaves the main port loses its chain. A
// group whose count rounds to 0 passes its channels through unchanged, as a
// stack with no chain at all does.
//
// A single chain of switches (the bands of an equalizer on one channel
// group) runs as a chain where it can: while a level's queues are idle and
// nothing is due for it, its terminal child takes the level below's outputs
// directly, unqueued (see CModProcessSwitch::runChained); the first level
// that cannot take them gets them queued, and it and the levels above it run
// their steps as usual. A chain whose levels all took their outputs so, each
// in one pair job or by reference, runs its next steps as one job while
// nothing changes (CAudioProcessSettledChain). A chain of dynamic bands,
// whose levels cannot take their outputs so, runs its queued steps; after
// one whose bands' jobs the kernels' planner would run in lanes, its next
// steps run from the bands' kept records while nothing changes
// (CAudioProcessSettledDynamicChain).
class CAudioProcessStack : public CAudioProcessContainer {
public:
    static constexpr int32_t kMaxGroups = 8;
    // A bound on the levels of one chain, far above any band count, so that a
    // damaged value cannot make the audio thread build processes without end.
    static constexpr int32_t kMaxLevels = 256;

    CAudioProcessStack();
    ~CAudioProcessStack() override;

    CError* init() override;
    // Rebuilds the chains when the stack parameter or the input links changed.
    void prepare() override;
    void processBlock() override;
    void collectHotLines(CAudioProcessHotLines& lines) const override;

    // ---- state (diagnostics and tests)

    int32_t groupCount() const { return m_groups.count(); }
    const CAudioProcessStackGroup& group(int32_t index) const { return *m_groups[index]; }
    // The group record of channel group tag, or null.
    const CAudioProcessStackGroup* recordOf(int32_t tag) const;
    // The process at level and column of tag's record, or null.
    CAudioProcessBase* instanceAt(int32_t tag, int32_t level, int32_t column = 0) const;
    int32_t feedCount() const { return m_feeds.count() - 1; }
    // The feeds' records (for the hot lines' tests).
    const CAudioProcessStackFeed* feeds() const { return m_feeds.data(); }

private:
    void syncGroups();
    void buildGroupMap();
    void syncRecord(CAudioProcessStackGroup& record);
    void syncPortEntry(CAudioProcessStackGroup& record, const CAudioProcessPort& port);
    void dropAbsentEntries(CAudioProcessStackGroup& record);
    bool wantsChannel(const CAudioProcessStackGroup& record, const CAudioProcessChannel& channel) const;
    void addChannel(CAudioProcessStackGroup& record, int32_t channelId);
    void removeChannel(CAudioProcessStackGroup& record, int32_t channelId);
    int32_t wantedLevelCount(const CAudioProcessStackGroup& record) const;
    void setLevelCount(CAudioProcessStackGroup& record);
    void detachLastLevel(CAudioProcessStackGroup& record);
    void attachLastLevel(CAudioProcessStackGroup& record);
    void dropLevelsFrom(CAudioProcessStackGroup& record, int32_t first);
    void addLevels(CAudioProcessStackGroup& record, int32_t count);
    void deleteRecord(int32_t index);
    void rebuildFeeds();
    void rebuildRunList();
    // The levels of a single chain of switches, or nothing.
    void rebuildSwitchChain();
    // One step of n samples through the switch chain, unqueued from level 0
    // on as far as the levels take it; false when level 0 does not (nothing done).
    bool runSwitchChain(int32_t n);
    // The chain's input chunks (at most CAudioProcessPort::kMaxChannels); returns how many.
    int32_t chainInput(CAudioProcessChunkHead** chunks) const;
    // One step of n samples of a kept chain of dynamic bands; false when it does not stand. Not inlined:
    // the steps of the other stacks pass by its code.
    __attribute__((noinline)) bool runDynamicChain(int32_t n);
    // After a queued step of n samples of the switch chain whose jobs were deferred from firstJob on: keeps a
    // chain of dynamic bands. Not inlined, as runDynamicChain.
    __attribute__((noinline)) void recordDynamicChain(int32_t firstJob, int32_t n);
    // After levels first and above took a queued step: which of them the next
    // step can reach through the chain (it starts only where level 0 is idle).
    void noteChainIdle(int32_t first);

    // ---- instances
    CAudioProcessStackInstance* makeInstance(const CAudioProcessStackGroup& record, int32_t level);
    CAudioProcessBase* makePassNode(const CAudioProcessStackGroup& record);
    void linkInstance(CAudioProcessStackInstance& instance, int32_t entry, int32_t portNumber);
    void unlinkInstance(CAudioProcessStackInstance& instance, int32_t entry, int32_t portNumber);
    // A new column's level-0 instance gets its links, or null handles for entries without channels.
    void linkNewInstance(const CAudioProcessStackGroup& record, CAudioProcessStackInstance& instance, bool withLinks);

    bool isGroupedOrWhole() const { return m_isGrouped || m_isWhole; }

    CAudioProcessParamRef m_stackRef;
    bool m_isGrouped = false;
    bool m_isWhole = false;
    CPtrArray<CAudioProcessStackGroup, 4> m_groups;
    int32_t m_groupMap[kMaxGroups];
    CArray<CAudioProcessStackFeed, 4> m_feeds;
    CArray<CModProcessSwitch*, 8> m_switchChain;
    // Level 0 of the switch chain was left idle by the last step.
    bool m_chainIdle = false;
    // Beside the flag every step reads: a step of a stack that keeps none reads only whether it is kept.
    CAudioProcessSettledDynamicChain m_dynamicChain;
    CAudioProcessSettledChain m_settledChain;
};

} // namespace zul
