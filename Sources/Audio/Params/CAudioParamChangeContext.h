#pragma once

namespace zul {

class CAudioParamEventBatch;
class CAudioParamValueRecorder;

// What a parameter write carries besides its values. An empty context (all
// null, false, 0) records no undo and posts each change to the collector.
struct CAudioParamChangeContext {
    // The open undo entry that records old and new values, or null.
    CAudioParamValueRecorder* undoEntry = nullptr;
    // Collects the changes for one hand-over to the audio side (preset
    // applies), or null: each change goes to the collector at once.
    CAudioParamEventBatch* eventBatch = nullptr;
    // The writer is the audio thread inside a block: the change takes effect
    // on the audio side at once.
    bool immediate = false;
    // On the audio side's process-time scale: added to the process time at
    // dispatch; immediate writers pass the absolute process time.
    double time = 0;
    // The write carries the values of the list registries' members itself
    // (a master preset's apply, a list preset being chosen): a
    // preset-selector parameter written with it applies no list preset.
    bool keepsListMembers = false;
};

} // namespace zul
