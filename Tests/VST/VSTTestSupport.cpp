/*
 * Runs the product's application inside the test process and plays the VST host towards its
 * effects. Host calls arrive in fakeHostCallback, which records them in the one FakeHost of the
 * process and answers from its fields. VSTTest::SetUp resets that host, takes over the error
 * window handler and makes the data folder; startApplication comes next, and TearDown undoes it
 * all. setProject and replaceShared rebuild parts of the shared tree, so they need a started
 * application.
 */
#include "VSTTestSupport.h"
#include "Support/ProductApplication.h"

#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CApplication.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "Platform/CSystemClock.h"
#include "Platform/CWindowSystem.h"
#include "Product/ProductCreators.h"
#include "UI/Params/CSharedBankList.h"
#include "vstFactoryTestResources.h"
#include "vstTestResources.h"

#ifndef _WIN32
#include "Platform/CVisibleWindows.h"
#include "Platform/Posix/CStandInFileDialogs.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#endif

#include <algorithm>
#include <cstring>
#include <random>

namespace zul::vst_test {

std::string firstLine(CError* error)
{
    CString line;
    if (!CError::extractText(error, line, false))
        return "";
    std::string result = text(line);
    // Line ends are stripped from the back, so "abc\r\n" compares equal to "abc".
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
        result.pop_back();
    return result;
}

void storeSharedBank(const char* name, const std::vector<const char*>& presets)
{
    CSharedBankList stored;
    auto* bank = new CAudioPresetBank;
    bank->setName(CString(name));
    for (const char* preset : presets)
        bank->addPreset(CString(preset));
    stored.appendBank(bank);
    // A failed ASSERT leaves only this function; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(firstLine(stored.writeTo(CSharedBankList::storeOf(false), CString("shared-banks"), nullptr)), "");
}

#ifndef _WIN32
void userAnswersNextDialog(const std::string& path, WindowHandle turnsAwayFrom)
{
    // Each char is widened to one char16_t without decoding UTF-8, so the path has to be plain
    // ASCII.
    CStandInFileDialogs::instance().answerNext({std::u16string(path.begin(), path.end())});
    CStandInFileDialogs::instance().duringRunContext = turnsAwayFrom;
    CStandInFileDialogs::instance().duringRun = [](void* window) {
        constexpr uint32_t kActivateApp = 0x001C; // WM_ACTIVATEAPP
        // A zero wParam tells the window that its application is losing the activation. Without a
        // window only the timers advance.
        if (window)
            CVisibleWindows::sendMessage(static_cast<WindowHandle>(window), kActivateApp, 0, 0);
        CStandInTimerDriver::advance(1000);
    };
}
#endif

bool pumpMessagesUntil(const std::function<bool()>& done, uint32_t limitMs)
{
    const uint32_t start = CSystemClock::tickCount();
    while (!done()) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32. done is asked before the clock, so a condition that already holds succeeds
        // even with a limit of 0.
        if (CSystemClock::tickCount() - start > limitMs)
            return false;
        CWindowSystem::pumpMessages();
        CWindowSystem::waitForMessages(10);
    }
    return true;
}

void FakeHost::reset()
{
    version = 2400;
    product = "Test Host";
    vendor = "Test Vendor";
    processLevel = 0;
    sizeWindowAnswer = 1;
    // A callback from an earlier test may refer to locals that no longer exist, so it must not
    // survive into the next test.
    duringSizeWindow = nullptr;
    // Only the recorded lists are locked. The answers above are plain fields, so reset must not
    // run while another thread calls the host.
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.clear();
    m_edits.clear();
    m_windowSizes.clear();
}

std::vector<VstInt32> FakeHost::requests() const
{
    // The copy is made under the lock, so a test can walk the result while other threads go on
    // recording.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

int FakeHost::count(VstInt32 opcode) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(std::count(m_requests.begin(), m_requests.end(), opcode));
}

// Window sizes stay, as they have their own clear. Clearing a vector keeps its capacity, so room
// reserved earlier is still there.
void FakeHost::clearRequests()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.clear();
    m_edits.clear();
}

std::vector<std::pair<VstInt32, VstInt32>> FakeHost::edits() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_edits;
}

// Counts from the present size: with 3 requests recorded and 100 more asked for, there is room for
// 103. Both lists grow because an edit call is stored in both; window sizes get no room here.
void FakeHost::reserveRequests(size_t more)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.reserve(m_requests.size() + more);
    m_edits.reserve(m_edits.size() + more);
}

std::vector<std::pair<VstInt32, VstIntPtr>> FakeHost::windowSizes() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_windowSizes;
}

void FakeHost::clearWindowSizes()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_windowSizes.clear();
}

void FakeHost::record(VstInt32 opcode, VstInt32 index)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.push_back(opcode);
    // The index is kept for edit calls only; for other opcodes just the opcode remains.
    if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        m_edits.emplace_back(opcode, index);
}

void FakeHost::recordWindowSize(VstInt32 width, VstIntPtr height)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_windowSizes.emplace_back(width, height);
}

// One host serves all effects, because the callback does not use its AEffect to find a host. State
// therefore carries over between tests until reset.
FakeHost& fakeHost()
{
    static FakeHost host;
    return host;
}

namespace {

VstIntPtr answerText(const char* answer, void* ptr)
{
    if (!answer)
        return 0;
    // strncpy pads with zeros up to the limit, so ptr needs room for kVstMaxProductStrLen bytes
    // even when the answer is short.
    std::strncpy(static_cast<char*>(ptr), answer, kVstMaxProductStrLen);
    return 1;
}

} // namespace

VstIntPtr ZUL_VSTCALL fakeHostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    FakeHost& host = fakeHost();
    // Recorded before the switch, so opcodes that fall to the default answer of 0 are counted too.
    host.record(opcode, index);
    switch (opcode) {
    case audioMasterVersion:
        return host.version;
    case audioMasterGetProductString:
        return answerText(host.product, ptr);
    case audioMasterGetVendorString:
        return answerText(host.vendor, ptr);
    case audioMasterGetCurrentProcessLevel:
        return host.processLevel;
    case audioMasterSizeWindow:
        // For this opcode the width travels in index and the height in value.
        host.recordWindowSize(index, value);
        // The lock is free again here, so the callback may query or clear the host without a
        // deadlock.
        if (host.duringSizeWindow)
            host.duringSizeWindow(index, value);
        return host.sizeWindowAnswer;
    default:
        return 0;
    }
}

// The cast is unchecked: the effect must come from CAudioWrapperVST::createEffect.
CAudioWrapperVST* effectObject(AEffect* effect)
{
    return static_cast<CAudioWrapperVST*>(CVSTEffectBase::ofRecord(effect));
}

// effClose ends the effect's life, so neither the record nor its object may be used afterwards.
void closeEffect(AEffect* effect)
{
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// The error handler is a plain function without a context argument, so it reaches the running
// fixture through this pointer.
VSTTest* VSTTest::s_current = nullptr;

void VSTTest::captureShown(const CString&, const CString&, const CString& details)
{
    std::string all = text(details);
    // Without a '\r', find gives npos and substr keeps the whole text; "A\r\nB" gives "A".
    s_current->shownErrors.push_back(all.substr(0, all.find('\r')));
}

void VSTTest::SetUp()
{
    fakeHost().reset();
    // Set before the handler is installed, since captureShown dereferences it.
    s_current = this;
    m_previousHandler = CSystem::setErrorWindowHandler(&captureShown);
    m_folder = std::make_unique<test::AppDataFolder>("vst-test-");
}

void VSTTest::TearDown()
{
    // The application stops first, while errors can still be captured and its data folder exists.
    // s_current is cleared only once the handler no longer needs it.
    test::stopProductApplication(m_holder);
    CSystem::setErrorWindowHandler(m_previousHandler);
    s_current = nullptr;
    m_folder.reset();
}

void VSTTest::startApplication(const std::string& uiScale, bool withFactoryBank)
{
    if (!uiScale.empty()) {
        // Written before the start, so the application finds the item already in the store.
        ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("ui-scale"), CString(uiScale.c_str()), nullptr));
    }
    m_holder = test::startProductApplication(withFactoryBank ? vstFactoryTestResources : vstTestResources);
    ASSERT_EQ(firstLine(m_holder->takeError()), "");
    ASSERT_NE(CApplication::instance(), nullptr);
}

void VSTTest::setProject(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> attrs = {
        {"app-name", "TavelEQ"},  {"app-vendor", "Kestrun"},        {"plugin-code", "TvEQ"},
        {"app-version", "1.0.0"}, {"plugin-intchannel-count", "8"}, {"plugin-group-count", "2"},
        {"window-width", "770"},  {"window-height", "630"},
    };
    for (const auto& [name, value] : changes)
        attrs[name] = value;
    // The old project goes with all its attributes before the new one takes its name, so nothing
    // from an earlier call remains. Pointers to the old object end here.
    CObject* shared = CObject::sharedRoot();
    shared->findChild(CString("project"))->destroyTree();
    CObject* project = nullptr;
    ASSERT_EQ(firstLine(shared->addChild(project, CString("core:object"), CString("project"), false)), "");
    for (const auto& [name, value] : attrs)
        if (!value.empty()) {
            ASSERT_EQ(firstLine(project->setAttrString(CString(name.c_str()), CString(value.c_str()), true)), "");
        }
}

// Unlike setProject, this also takes the new object through init, createChilds and initChilds, in
// that order. The named child must already exist, and pointers to it have to be fetched again
// afterwards.
void VSTTest::replaceShared(const char* parentPath, const char* name, const char* tag)
{
    CObject* parent = CObject::sharedRoot()->findObject(CString(parentPath));
    ASSERT_NE(parent, nullptr);
    parent->findChild(CString(name))->destroyTree();
    CObject* object = nullptr;
    ASSERT_EQ(firstLine(parent->addChild(object, CString(tag), CString(name), false)), "");
    ASSERT_EQ(firstLine(object->init()), "");
    ASSERT_EQ(firstLine(object->createChilds()), "");
    ASSERT_EQ(firstLine(object->initChilds()), "");
}

void VSTTest::writeGlobalItem(const char* name, const char* value)
{
    ASSERT_TRUE(CGlobalData::instance().writeStringItem(CString(name), CString(value), nullptr));
}

} // namespace zul::vst_test
