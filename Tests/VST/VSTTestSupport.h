#pragma once

// The product's application started in the test process (creators, the
// product's shared tree, application data in a temporary folder), and a
// host whose answers each test chooses.

#include "Core/CApplicationHolder.h"
#include "Core/CSystem.h"
#include "Platform/CWindowSystem.h"
#include "Support/AppDataFolder.h"
#include "VST/CAudioWrapperVST.h"
#include "VST/VSTOpcodes.h"

#include "Support/LogLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zul::vst_test {

using namespace zul::vst;

using test::LogLines;
using test::text;

// The first line of a report, freeing it; "" for null.
std::string firstLine(CError* error);

// Pumps the thread's messages and timers until done answers true; false when
// it has not within limitMs.
bool pumpMessagesUntil(const std::function<bool()>& done, uint32_t limitMs);

// The user's shared banks as the preset manager reads them: one bank of that
// name holding presets of those full names ("y0au:Title").
void storeSharedBank(const char* name, const std::vector<const char*>& presets);

#ifndef _WIN32
// The user's answer to the next file dialog of the native build's scripted
// dialogs: the dialog takes the activation and the focus from the window that
// had them, the user takes a second to type the name (the editor's timers tick
// in the dialog's modal loop meanwhile), and the dialog returns the full name.
// With a window, the user first turns to another application and back, which
// that window hears.
void userAnswersNextDialog(const std::string& path, WindowHandle turnsAwayFrom = nullptr);
#endif

// What the fake host answers, and what it was asked. The answers are set
// while no other thread calls the host; what was asked is recorded under a
// lock, since the audio thread and the editor's thread ask at once.
struct FakeHost {
    VstIntPtr version = 2400;
    // Null: the host does not answer the question.
    const char* product = "Test Host";
    const char* vendor = "Test Vendor";
    // Answered to the process-level question.
    VstIntPtr processLevel = 0;
    // Answered to audioMasterSizeWindow after duringSizeWindow (when set) ran.
    VstIntPtr sizeWindowAnswer = 1;
    std::function<void(VstInt32 width, VstIntPtr height)> duringSizeWindow;

    // Back to a fresh host: default answers, nothing asked.
    void reset();
    // The opcodes asked for, in order.
    std::vector<VstInt32> requests() const;
    int count(VstInt32 opcode) const;
    void clearRequests();
    // Room for that many more requests, so recording them allocates nothing.
    void reserveRequests(size_t more);
    // The begin and end of edit calls, each with its parameter's index, in
    // order.
    std::vector<std::pair<VstInt32, VstInt32>> edits() const;
    // The sizes asked for by audioMasterSizeWindow.
    std::vector<std::pair<VstInt32, VstIntPtr>> windowSizes() const;
    void clearWindowSizes();

    void record(VstInt32 opcode, VstInt32 index = 0);
    void recordWindowSize(VstInt32 width, VstIntPtr height);

private:
    mutable std::mutex m_lock;
    std::vector<VstInt32> m_requests;
    std::vector<std::pair<VstInt32, VstInt32>> m_edits;
    std::vector<std::pair<VstInt32, VstIntPtr>> m_windowSizes;
};

FakeHost& fakeHost();
VstIntPtr ZUL_VSTCALL fakeHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt);

CAudioWrapperVST* effectObject(AEffect* effect);
void closeEffect(AEffect* effect);

// Each test starts like a freshly loaded library whose first entry call
// started the framework.
class VSTTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application; ui-scale as the local store's item (none when
    // empty); with the factory bank, the product's factory presets are the
    // master registry's.
    void startApplication(const std::string& uiScale = "", bool withFactoryBank = false);
    // Replaces shared::project by one with the product's attributes, the
    // given ones changed (an empty value removes the attribute).
    void setProject(const std::map<std::string, std::string>& changes);
    // Replaces a shared definition by a new object of that tag.
    void replaceShared(const char* parentPath, const char* name, const char* tag);
    void writeGlobalItem(const char* name, const char* value);

    AEffect* create() { return CAudioWrapperVST::createEffect(&fakeHostCallback, nullptr); }

    // Errors the effect creation showed, their first lines.
    std::vector<std::string> shownErrors;

private:
    static void captureShown(const CString& title, const CString& intro, const CString& details);
    static VSTTest* s_current;
    std::unique_ptr<test::AppDataFolder> m_folder;
    std::unique_ptr<CApplicationHolder> m_holder;
    CSystem::ErrorWindowHandler m_previousHandler = nullptr;
};

} // namespace zul::vst_test
