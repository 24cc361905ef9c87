/*
 * Puts the audio wrapper behind the VST interface. createEffect checks the host, builds the
 * instance and returns the record the host works with. During init the host's identity is read
 * first, because channel count, call lock and focus handling depend on it, and the counts are
 * announced after that. Requests then arrive through dispatcher, while parameter edits go out
 * through callHost once ready is set.
 */
#include "VST/CAudioWrapperVST.h"

#include "Audio/InterfaceClient/CAudioInterfaceDrainScope.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Core/Allocator.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CSystem.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CFloatingPointGuard.h"
#include "UI/FocusOnClick.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VST/VSTOpcodes.h"
#include "VST/VSTSpeakers.h"

namespace zul {

using namespace vst;

CAudioWrapperVST::CAudioWrapperVST(audioMasterCallback host) : CVSTEffectBase(host, 1, 1), CAudioWrapper() {}

CAudioWrapperVST::~CAudioWrapperVST()
{
    // The editor's tree talks to the instance: it goes first.
    if (editor())
        editor()->close();
    releaseArrangement(inputArrangement);
    releaseArrangement(outputArrangement);
    delete callLock;
}

// Being noexcept, it may return null, and the new expression then skips the constructor; the null
// test in createEffect depends on this.
void* CAudioWrapperVST::operator new(size_t size) noexcept
{
    return CBlockAllocated::operator new(size);
}

void CAudioWrapperVST::operator delete(void* block) noexcept
{
    CBlockAllocated::operator delete(block);
}

AEffect* CAudioWrapperVST::createEffect(audioMasterCallback host, StartUp startUp)
{
    // A host that answers version 0 is turned away before start-up code runs or anything is
    // allocated.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    CFloatingPointGuard guard;
    if (startUp)
        startUp();
    CAudioWrapperVST* effect = new CAudioWrapperVST(host);
    if (!effect)
        return nullptr;
    if (CError* error = effect->init()) {
        CSystem::showError(error);
        delete effect;
        return nullptr;
    }
    return effect->getAeffect();
}

CError* CAudioWrapperVST::init()
{
    if (CError* error = CAudioWrapper::init())
        return ZUL_ERROR_PASS(error, CString());
    const VstInt32 hostVersion = getMasterVersion();
    // Must precede the three host tests below, which compare hostProduct and hostVendor.
    askHostIdentity();
    doublePrecision = false;
    // Has to be settled before announceToHost, which reports intChannelCount as both the input and
    // the output count.
    if (isTwoChannelHost(hostVersion, force2ch, hostProduct))
        intChannelCount = 2;
    createCallLock();
    setFocusOnClick(isFocusOnClickVendor(hostVendor));
    announceToHost();
    createEditor();
    updateChannelNames();
    start();
    return nullptr;
}

void CAudioWrapperVST::askHostIdentity()
{
    // One buffer serves both questions, with a byte to spare for the terminator. An answer is
    // copied only on success, so a refused question leaves its field as it was.
    char text[kVstMaxProductStrLen + 1];
    if (getHostProductString(text))
        hostProduct = text;
    if (getHostVendorString(text))
        hostVendor = text;
}

void CAudioWrapperVST::createCallLock()
{
    const CString setting = CGlobalData::instance().readStringItem(CString("vst-func-sync"), CString("0"));
    if (!isCallLockHost(hostProduct, setting))
        return;
    // Keeps a repeated call from leaking the earlier lock. For a host that needs none, the return
    // above leaves callLock unchanged.
    delete callLock;
    callLock = new CCriticalSection;
}

// Identity, counts and capabilities into the record the host reads.
void CAudioWrapperVST::announceToHost()
{
    setUniqueID(static_cast<VstInt32>(pluginCode));
    setProgramCount(registry->getPresetCount());
    setParameterCount(extParamList->count());
    programsAreChunks(true);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    // Kept apart from intChannelCount as a record of what the host was told.
    reportedInputs = intChannelCount;
    reportedOutputs = intChannelCount;
    setNumInputs(reportedInputs);
    setNumOutputs(reportedOutputs);
}

void CAudioWrapperVST::createEditor()
{
    // ERect runs top, left, bottom, right, so the height comes before the width.
    ERect rect{0, 0, static_cast<VstInt16>(windowHeight), static_cast<VstInt16>(windowWidth)};
    setEditor(new CAudioWrapperVSTEditor(this, rect, root));
}

// Any one of the three is enough: an old host version, the forced setting or the product name.
bool CAudioWrapperVST::isTwoChannelHost(VstInt32 hostVersion, bool force2ch, const CString& hostProduct)
{
    return hostVersion < kFullChannelsHostVersion || force2ch || hostProduct == "Sony ACID Pro";
}

// The setting can only add the lock; turning it off does not remove it from a host matched by
// name.
bool CAudioWrapperVST::isCallLockHost(const CString& hostProduct, const CString& funcSyncSetting)
{
    const bool setting = funcSyncSetting == "1" || funcSyncSetting == "true";
    return setting || hostProduct.matchWildcard(CString("*WaveLab*"));
}

bool CAudioWrapperVST::isFocusOnClickVendor(const CString& hostVendor)
{
    return hostVendor != "Steinberg";
}

namespace {

// The requests that run the editor's own code, which opens a scope of its
// own around each message it sends: answers must reach it as they did, while
// it builds its tree or handles a key or the wheel.
bool runsTheEditor(VstInt32 opcode)
{
    switch (opcode) {
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
    case effSetEditKnobMode:
    case effVendorSpecific:
        return true;
    default:
        return false;
    }
}

} // namespace

vst::VstIntPtr CAudioWrapperVST::dispatcher(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                                            float opt)
{
    if (runsTheEditor(opcode))
        return CVSTEffectBase::dispatcher(opcode, index, value, ptr, opt);
    // Must stay a named local: it lives until the base dispatcher has returned, so the whole
    // request runs inside the scope.
    CAudioInterfaceDrainScope drains;
    return CVSTEffectBase::dispatcher(opcode, index, value, ptr, opt);
}

// A change made before the instance is ready is dropped, not queued. The value narrows to float,
// the type the host call takes.
void CAudioWrapperVST::automate(int32_t hostIndex, double normalizedValue)
{
    if (ready && host())
        callHost(audioMasterAutomate, hostIndex, 0, nullptr, static_cast<float>(normalizedValue));
}

void CAudioWrapperVST::updateDisplay()
{
    if (ready)
        callHost(audioMasterUpdateDisplay);
}

// Opens the gesture that endEdit closes; hosts use the pair to treat the automate calls in between
// as one edit.
void CAudioWrapperVST::beginEdit(int32_t hostIndex)
{
    if (ready)
        callHost(audioMasterBeginEdit, hostIndex);
}

void CAudioWrapperVST::endEdit(int32_t hostIndex)
{
    if (ready)
        callHost(audioMasterEndEdit, hostIndex);
}

// Without an editor there is no window to size. The host is asked even
// before the instance is ready: the size comes from a parameter that a
// chunk may set at any time.
int32_t CAudioWrapperVST::sizeWindow(int32_t width, int32_t height)
{
    auto* editorObject = static_cast<CAudioWrapperVSTEditor*>(editor());
    if (!editorObject)
        return 1;
    // The editor takes the new size before the host is asked, so a host that requests the editor's
    // rectangle during the call can already be given it. The size stays even if the host refuses
    // and 0 is returned.
    editorObject->setSize(width, height);
    return callHost(audioMasterSizeWindow, width, height) != 0 ? 1 : 0;
}

} // namespace zul
