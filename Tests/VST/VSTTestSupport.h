#pragma once

// The product's application started in the test process (creators, the
// product's shared tree, application data in a temporary folder), and a
// host whose answers each test chooses.

#include "AppDataFolder.h"
#include "VST/CAudioWrapperVST.h"
#include "VST/VSTOpcodes.h"
#include "Core/CApplicationHolder.h"
#include "Core/CSystem.h"

#include "LogLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zul::vst_test {

using namespace zul::vst;

using test::LogLines;
using test::text;

// The first line of a report, freeing it; "" for null.
std::string firstLine(CError* error);

// What the fake host answers, and what it was asked.
struct FakeHost {
    VstIntPtr version = 2400;
    // Null: the host does not answer the question.
    const char* product = "Test Host";
    const char* vendor = "Test Vendor";
    // Answered to the process-level question.
    VstIntPtr processLevel = 0;
    std::vector<VstInt32> requests;
    // The sizes asked for by audioMasterSizeWindow, answered sizeWindowAnswer
    // after duringSizeWindow (when set) ran.
    std::vector<std::pair<VstInt32, VstIntPtr>> windowSizes;
    VstIntPtr sizeWindowAnswer = 1;
    std::function<void(VstInt32 width, VstIntPtr height)> duringSizeWindow;
    int count(VstInt32 opcode) const;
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

    // Starts the application; ui-scale as the local store's item (none when empty).
    void startApplication(const std::string& uiScale = "");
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
