#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Wrapper/CAudioCCTable.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Audio/Wrapper/CAudioWrapperGlobalParam.h"
#include "Audio/Wrapper/CAudioWrapperProgramChangeBridge.h"
#include "Audio/Wrapper/CAudioWrapperWinSizeParamListener.h"
#include "Core/CApplication.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CObject.h"
#include "Platform/CSystemClock.h"

namespace zul {

namespace {

struct GlobalBinding {
    const char* param;
    const char* item;
    bool global;
};

// The settings that belong to the user rather than to a project.
const GlobalBinding kGlobalBindings[] = {
    {"plugin.modMain.lp-oversampling-enable", "lp-oversampling-enable", false},
    {"plugin.modMain.meter-rmstime", "integration-time", false},
    {"plugin.modMain.meter-releasetime", "release-time", false},
    {"plugin.modMain.meter-peaktime", "peak-level-hold-time", false},
    {"plugin.modMain.denorm-enable", "denorm-enable", true},
};

// Element e of group 0, or the default group's element (its first when it
// has fewer), or 0.
double sizeElement(const CAudioParam& param, int32_t element)
{
    const CAudioParamStorage& current = param.current();
    if (current.hasValue(0, element))
        return current.value(0, element);
    const CAudioParamInfo& info = param.info();
    if (info.defaultGroups.count() == 0 || info.elementSize < 1)
        return 0;
    const CAudioParamValueRow& row = *info.defaultGroups[0];
    const int32_t defaults = row.count() / info.elementSize;
    if (defaults == 0)
        return 0;
    return row.data()[(element < defaults ? element : 0) * info.elementSize];
}

int32_t scaled(double size)
{
    return static_cast<int32_t>(roundHalfAwayFromZero(size * CApplication::uiScale()));
}

} // namespace

CAudioWrapper::CGlobalParam* CAudioWrapper::addGlobalParam()
{
    CGlobalParam* global = new CGlobalParam(this);
    if (globalParams.add(global))
        return global;
    delete global;
    return nullptr;
}

void CAudioWrapper::bindGlobalParams()
{
    for (const GlobalBinding& binding : kGlobalBindings) {
        CApplicationData* store = binding.global ? static_cast<CApplicationData*>(&CGlobalData::instance())
                                                 : static_cast<CApplicationData*>(&CLocalData::instance());
        if (CGlobalParam* global = addGlobalParam())
            global->bind(collector, CString(binding.param), store, CString(binding.item));
    }
}

void CAudioWrapper::bindWindowSizeListener()
{
    if (!useWindowResizing || !windowSizeParam)
        return;
    updateWindowSize();
    delete windowSizeListener;
    windowSizeListener = new CWinSizeParamListener;
    windowSizeListener->owner = this;
    windowSizeListener->attach(collector, windowSizeParam);
}

int32_t CAudioWrapper::updateWindowSize()
{
    if (!useWindowResizing || !windowSizeParam)
        return 0;
    int32_t width = 0;
    int32_t height = 0;
    {
        CAudioParamGuard guard(*windowSizeParam, nullptr);
        if (!windowSizeParam->isDefined())
            return 0;
        width = scaled(sizeElement(*windowSizeParam, 0));
        height = scaled(sizeElement(*windowSizeParam, 1));
        if (width == windowWidth && height == windowHeight)
            return 1;
        windowWidth = width;
        windowHeight = height;
    }
    // The host may call back into the instance: no lock of ours is held.
    return sizeWindow(width, height);
}

void CAudioWrapper::findCCTable()
{
    // An instance description without a table takes no MIDI controllers.
    ccTable = dynamic_cast<CAudioCCTable*>(root->findObject(CString("plugin.cctable")));
    if (ccTable)
        ccTable->resolve(collector);
}

void CAudioWrapper::attachProgramChangeBridge()
{
    if (!programChangeBridge) {
        programChangeBridge = new CProgramChangeBridge;
        programChangeBridge->owner = this;
    }
    programChangeBridge->attach(registry, nullptr);
}

bool CAudioWrapper::isAudioThread() const
{
    return audioThreadId.load(std::memory_order_relaxed) == CSystemClock::currentThreadId();
}

void CAudioWrapper::markAudioThread()
{
    audioThreadId.store(CSystemClock::currentThreadId(), std::memory_order_relaxed);
}

void CAudioWrapper::writePendingGlobals()
{
    for (CGlobalParam* global : globalParams)
        global->writePending();
}

// What is pending is written while the parameters still exist; then no
// notification of another instance may reach them any more.
void CAudioWrapper::detachGlobals()
{
    if (programChangeBridge)
        programChangeBridge->attach(nullptr, nullptr);
    if (windowSizeListener)
        windowSizeListener->attach(nullptr, nullptr);
    if (root)
        writePendingGlobals();
    for (CGlobalParam* global : globalParams)
        global->detach();
}

void CAudioWrapper::deleteGlobals()
{
    delete programChangeBridge;
    programChangeBridge = nullptr;
    for (int32_t i = globalParams.count() - 1; i >= 0; --i)
        delete globalParams[i];
    globalParams.clear();
    delete windowSizeListener;
    windowSizeListener = nullptr;
}

} // namespace zul
