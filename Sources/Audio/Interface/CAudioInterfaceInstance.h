#pragma once

#include <cstdint>

namespace zul {

class CAudioParam;

// What the audio interface base needs of the instance it serves: the host's
// edit notifications for host-visible parameter elements, the import of the
// host's channel names, and the counts and rate that clients ask for. The
// instance wrapper implements it.
class CAudioInterfaceInstance {
public:
    virtual ~CAudioInterfaceInstance() = default;

    // Tell the host that a host parameter on (param, group, element), when
    // one sits there, starts or stops being edited. Called with none of the
    // interface's or the parameters' locks held.
    virtual void beginHostEdit(CAudioParam* param, int32_t group, int32_t element) = 0;
    virtual void endHostEdit(CAudioParam* param, int32_t group, int32_t element) = 0;
    // Copies the host's input channel names into their parameter as one undo
    // step.
    virtual void importChannelLabels() = 0;

    // Fixed once the instance is built.
    virtual int32_t interfaceIntChannelCount() = 0;
    virtual int32_t interfaceGroupCount() = 0;
    // Host input (side-chain included), host output and side-chain input
    // counts, and the sample rate, each read under the audio environment's
    // lock.
    virtual void interfaceIoChannelCounts(int32_t& inputs, int32_t& outputs, int32_t& sidechainInputs) = 0;
    virtual double interfaceSampleRate() = 0;
};

} // namespace zul
