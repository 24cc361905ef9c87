#pragma once

#include <cstdint>

namespace zul {

class CAudioEnv;
class CAudioGraphArena;
class CAudioParamCollector;
class CTRVEKContext;

// What every process of an instance reaches of the instance.
struct CAudioProcessEnvironment {
    CAudioEnv* audioEnv;
    CTRVEKContext* context;
    CAudioParamCollector* collector;
    // Moves with every change of a process's wiring, its terminal's modules,
    // channels or outputs, or a switch's child (on the graph's thread): while
    // it and the collector's deliveries stand, a settled band chain that was
    // checked whole reads what it read then (CAudioProcessSettledChain).
    uint64_t graphChanges = 0;
    // Where the processes made for the instance, and their records, come from
    // (CAudioProcessDefBase::createProcess names it); null: the heap.
    CAudioGraphArena* graphArena = nullptr;

    // Moves whenever a settled band chain is kept anew: what an instance's
    // block reads then moves with it (CAudioProcessHotLines).
    uint64_t chainsKept = 0;

    void noteGraphChange() { ++graphChanges; }
    // The arena that records made for the instance now come from: its own, or the scope's.
    CAudioGraphArena* arenaOrCurrent() const;
    // What the instance's hot lines stand on: the graph and its kept chains.
    uint64_t hotLineChanges() const { return graphChanges + chainsKept; }
};

} // namespace zul
