#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamData.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamUndoEntry.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CArray.h"
#include "Core/CObject.h"

namespace zul {

// The instance's side of its editors' interface: the base that serves them,
// the counts they ask for and the channel names they import.

void CAudioWrapper::interfaceIoChannelCounts(int32_t& inputs, int32_t& outputs, int32_t& sidechainInputs)
{
    {
        CCriticalSection::CLock guard(env->lock);
        inputs = hostInputCount;
    }
    {
        CCriticalSection::CLock guard(env->lock);
        outputs = hostOutputCount;
    }
    CCriticalSection::CLock guard(env->lock);
    sidechainInputs = sidechainInputCount;
}

double CAudioWrapper::interfaceSampleRate()
{
    CCriticalSection::CLock guard(env->lock);
    return env->sampleRate;
}

void CAudioWrapper::importChannelLabels()
{
    CAudioParam* param = collector->getParam(CString("plugin.modMain.io-params.in-channel-names"));
    // The undo lock comes before every parameter lock: it is taken here first
    // rather than when the entry is handed over under the parameter's lock.
    CCriticalSection* undoLock = interfaceBase ? &interfaceBase->lock() : nullptr;
    if (undoLock)
        undoLock->enter();
    CAudioParamUndoEntry* entry = nullptr;
    {
        CAudioParamGuard guard(*param, nullptr);
        CAudioParamData items;
        CArray<double, 32> ids;
        bool changed = false;
        {
            CCriticalSection::CLock names(lock);
            for (int32_t i = 0; i < channelNames.count(); ++i) {
                changed = changed || param->getStringValue(0, i) != *channelNames[i];
                ids.add(static_cast<double>(items.addString(*channelNames[i])));
            }
        }
        const CAudioParamStorage& current = param->current();
        if (changed && current.elementSize() == 1 && current.dataType() == CAudioParamInfo::kDataString) {
            entry = new CAudioParamUndoEntry(CString("Channel label import"), false, -1);
            CAudioParamValueChange change;
            change.count = ids.count();
            change.replace = true;
            change.origin = this;
            change.elementSize = 1;
            change.dataType = CAudioParamInfo::kDataString;
            change.revision = current.revision();
            change.values = ids.data();
            change.items = &items;
            CAudioParamChangeContext context;
            context.undoEntry = entry;
            param->applyChange(change, &guard, &context);
        }
    }
    if (entry && interfaceBase)
        interfaceBase->addEntry(entry);
    else
        delete entry;
    if (undoLock)
        undoLock->leave();
}

} // namespace zul
