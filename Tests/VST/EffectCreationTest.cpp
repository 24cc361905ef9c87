#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CModOutput.h"
#include "Platform/CCriticalSection.h"
#include "UI/FocusOnClick.h"
#include "VST/VSTEditorRect.h"
#include "VST/VSTEvents.h"
#include "VST/VSTSpeakers.h"
#include "VST/VSTTimeInfo.h"
#include "VSTTestSupport.h"

#include <cstring>

#if defined(ZUL_ASAN_RUNTIME)
// From the sanitizer runtime's allocator interface: bytes the process holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
#include <malloc.h>
#endif

namespace zul::vst_test {
namespace {

// Bytes the C runtime's heap holds (the framework's pools take their chunks
// from it); -1 where the runtime cannot tell.
long long heapBytesInUse()
{
#if defined(ZUL_ASAN_RUNTIME)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(_WIN32)
    long long bytes = 0;
    _HEAPINFO entry = {};
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            bytes += static_cast<long long>(entry._size);
    return bytes;
#else
    return -1;
#endif
}

TEST(VSTInterface, EffectMagicIsVstP)
{
    const VstInt32 magic = kEffectMagic;
    char bytes[4];
    std::memcpy(bytes, &magic, 4);
    // Stored little-endian: the text reads backwards in memory.
    EXPECT_EQ(std::string(bytes, 4), "PtsV");
}

TEST_F(VSTTest, AHostAnsweringVersionZeroGetsNothingAndIsAskedNothingElse)
{
    startApplication();
    fakeHost().version = 0;
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(fakeHost().requests(), std::vector<VstInt32>{audioMasterVersion});
    EXPECT_EQ(CAudioWrapperVST::createEffect(nullptr, nullptr), nullptr);
    EXPECT_TRUE(shownErrors.empty());
}

// The product's instance as a host sees it.
TEST_F(VSTTest, TheHostGetsTheProductsEffect)
{
    startApplication();
    AEffect* effect = nullptr;
    {
        LogLines log;
        effect = create();
        // A complete description leaves nothing to report.
        EXPECT_EQ(log.lines, std::vector<std::string>{});
    }
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(shownErrors.empty());
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->flags,
              effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing);
    EXPECT_EQ(effect->uniqueID, 'T' << 24 | 'v' << 16 | 'E' << 8 | 'Q');
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 56);
    EXPECT_EQ(effect->dispatcher(effect, effGetVstVersion, 0, 0, nullptr, 0.0f), kVstVersion);

    CAudioWrapperVST* object = effectObject(effect);
    EXPECT_TRUE(object->ready);
    EXPECT_EQ(object->versionMajor, 1);
    EXPECT_EQ(object->reportedInputs, 2);
    EXPECT_EQ(object->reportedOutputs, 2);
    EXPECT_FALSE(object->doublePrecision);
    EXPECT_EQ(text(object->hostProduct), "Test Host");
    EXPECT_EQ(text(object->hostVendor), "Test Vendor");
    EXPECT_EQ(object->callLock, nullptr);
    EXPECT_EQ(object->registry->getPresetCount(), 1);
    // The graph: host input into modMain, modMain into modOutput.
    ASSERT_NE(object->mainProcess, nullptr);
    ASSERT_NE(object->output, nullptr);
    EXPECT_EQ(object->outputProcess, object->output);
    EXPECT_NE(object->hostInput, nullptr);
    ASSERT_EQ(object->mainProcess->connectionCount(), 1);
    EXPECT_EQ(object->hostInputCount, 1);
    EXPECT_EQ(object->hostOutputCount, 1);
    // start primed and reset the graph once: the input segment is open.
    EXPECT_FALSE(object->reinitPending);
    EXPECT_FALSE(object->env->active);
    EXPECT_EQ(object->windowWidth, 770);
    EXPECT_EQ(object->windowHeight, 630);
    closeEffect(effect);
}

// What the host says of itself decides the channel count, the call lock
// and the focus rule.
struct HostCase {
    VstIntPtr version;
    const char* product;
    const char* vendor;
    const char* funcSync;
    const char* force2ch;
    int channels;
    bool callLock;
    bool focusOnClick;
};

TEST_F(VSTTest, TheHostsIdentityDecidesChannelsCallLockAndFocus)
{
    const HostCase cases[] = {
        {2299, "Test Host", "Test Vendor", nullptr, nullptr, 2, false, true},
        {2300, "Test Host", "Test Vendor", nullptr, nullptr, 8, false, true},
        {2400, "Sony ACID Pro", "Sony", nullptr, nullptr, 2, false, true},
        {2400, "Sony ACID Pro 7", "Sony", nullptr, nullptr, 8, false, true},
        {2400, "sony acid pro", "Sony", nullptr, nullptr, 8, false, true},
        {2400, "WaveLab", "Steinberg", nullptr, nullptr, 8, true, false},
        {2400, "Steinberg WaveLab 9", "Steinberg Media", nullptr, nullptr, 8, true, true},
        {2400, "WAVELAB", "", nullptr, nullptr, 8, false, true},
        {2400, nullptr, nullptr, nullptr, nullptr, 8, false, true},
        {2400, "Test Host", "Test Vendor", "true", nullptr, 8, true, true},
        {2400, "Test Host", "Test Vendor", "1", nullptr, 8, true, true},
        {2400, "Test Host", "Test Vendor", "TRUE", nullptr, 8, false, true},
        {2400, "Test Host", "Test Vendor", "0", nullptr, 8, false, true},
        {2400, "Test Host", "Test Vendor", nullptr, "1", 2, false, true},
        {2400, "Test Host", "Test Vendor", nullptr, "yes", 8, false, true},
    };
    startApplication();
    setProject({});
    for (const HostCase& c : cases) {
        const std::string name = std::to_string(c.version) + " " + (c.product ? c.product : "<none>") + " / " +
                                 (c.vendor ? c.vendor : "<none>");
        writeGlobalItem("vst-func-sync", c.funcSync ? c.funcSync : "0");
        writeGlobalItem("force-2ch", c.force2ch ? c.force2ch : "0");
        fakeHost().reset();
        fakeHost().version = c.version;
        fakeHost().product = c.product;
        fakeHost().vendor = c.vendor;
        setFocusOnClick(!c.focusOnClick);
        AEffect* effect = create();
        ASSERT_NE(effect, nullptr) << name;
        CAudioWrapperVST* object = effectObject(effect);
        EXPECT_EQ(effect->numInputs, c.channels) << name;
        EXPECT_EQ(effect->numOutputs, c.channels) << name;
        EXPECT_EQ(object->intChannelCount, c.channels) << name;
        EXPECT_EQ(object->callLock != nullptr, c.callLock) << name;
        EXPECT_EQ(focusOnClick(), c.focusOnClick) << name;
        EXPECT_EQ(object->force2ch, c.force2ch && std::string(c.force2ch) == "1") << name;
        closeEffect(effect);
    }
}

// A failed init shows its error, gives the host nothing and leaves nothing
// behind; nothing calls the host afterwards.
TEST_F(VSTTest, AFailedInitGivesTheHostNullAndLeavesNothingBehind)
{
    startApplication();
    // The output process is made (and the main one before it) before the
    // check that fails: the failure comes as late as init can fail.
    replaceShared("audio", "modOutput", "audio:modNode");
    auto failOnce = [this] {
        fakeHost().reset();
        shownErrors.clear();
        EXPECT_EQ(create(), nullptr);
        EXPECT_EQ(fakeHost().requests(), std::vector<VstInt32>{audioMasterVersion});
        ASSERT_EQ(shownErrors.size(), 1u);
        EXPECT_EQ(shownErrors[0],
                  "Output process object 'shared::audio.modOutput' is not of required 'CModOutput' type.");
    };
    for (int i = 0; i < 3; ++i)
        failOnce();
    const long long before = heapBytesInUse();
    if (before < 0)
        GTEST_SKIP() << "the C runtime does not tell the bytes it holds";
    for (int i = 0; i < 200; ++i)
        failOnce();
    const long long after = heapBytesInUse();
    // An instance tree alone takes far more than this per creation.
    EXPECT_LT(after, before + 16 * 1024) << before << " -> " << after;
}

TEST_F(VSTTest, WithoutAnApplicationEveryInstanceFails)
{
    EXPECT_EQ(create(), nullptr);
    ASSERT_EQ(shownErrors.size(), 1u);
    EXPECT_EQ(shownErrors[0], "No application object created.");
}

// The host operations wait for ready, all but sizing; sizing without an
// editor answers 1 and asks nothing.
TEST_F(VSTTest, HostCallbacksWaitUntilTheInstanceIsReady)
{
    startApplication();
    AEffect* effect = create();
    ASSERT_NE(effect, nullptr);
    CAudioWrapperVST* object = effectObject(effect);
    fakeHost().clearRequests();
    object->automate(3, 0.5);
    object->beginEdit(3);
    object->endEdit(3);
    object->updateDisplay();
    EXPECT_EQ(fakeHost().requests(), (std::vector<VstInt32>{audioMasterAutomate, audioMasterBeginEdit,
                                                            audioMasterEndEdit, audioMasterUpdateDisplay}));
    object->ready = false;
    fakeHost().clearRequests();
    object->automate(3, 0.5);
    object->beginEdit(3);
    object->updateDisplay();
    EXPECT_TRUE(fakeHost().requests().empty());
    EXPECT_EQ(object->sizeWindow(300, 200), 1);
    EXPECT_EQ(fakeHost().requests(), std::vector<VstInt32>{audioMasterSizeWindow});
    object->setEditor(nullptr);
    fakeHost().clearRequests();
    EXPECT_EQ(object->sizeWindow(300, 200), 1);
    EXPECT_TRUE(fakeHost().requests().empty());
    closeEffect(effect);
}

} // namespace
} // namespace zul::vst_test
