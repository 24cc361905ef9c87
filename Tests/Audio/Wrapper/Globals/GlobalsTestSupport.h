#pragma once

// Instances of a small description of their own (the mirrored settings, the
// window size and a gain on a pass-through graph), built by the instance
// wrapper as the plug-in builds them, with application data in a temporary
// folder of each test.

#include "Audio/Params/CAudioParam.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CApplicationHolder.h"
#include "Core/CBridge.h"
#include "Core/CString.h"
#include "Support/LogLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zul::globals_test {

using test::LogLines;
using test::text;

// A host that counts what it is asked; sizeWindow also records whether the
// window-size parameter's lock was free during the call.
class TestWrapper : public CAudioWrapper {
public:
    void updateDisplay() override { ++displayUpdates; }
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
    void automate(int32_t, double) override {}
    int32_t sizeWindow(int32_t width, int32_t height) override;

    struct SizeCall {
        int32_t width;
        int32_t height;
        bool lockFree;
    };
    std::atomic<int> displayUpdates{0};
    std::vector<SizeCall> sizeCalls;
};

// Counts the successful writes of one item of a store.
class ItemWrites : public CBridge {
public:
    ItemWrites(CBridgeBase* store, const char* item);
    ~ItemWrites() override { attach(nullptr, nullptr); }
    void onBridgeNotify(const CBridgeRecord*) override { ++count; }
    std::atomic<int> count{0};

private:
    CString m_item;
};

class GlobalsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A built and started instance; null (with a test failure) when init failed.
    std::unique_ptr<TestWrapper> create();
    // The store folders are read again from the files (as in a new process).
    void forgetCachedItems();

    static CAudioParam* param(CAudioWrapper& wrapper, const char* name);
    static double value(CAudioParam* param, int32_t element = 0);
    // A change of group 0, element 0 (replacing the group) made by sender.
    static void setValue(CAudioParam* param, double value, const void* sender);
    // Group 0 replaced by the given elements.
    static void setValues(CAudioParam* param, const std::vector<double>& values, const void* sender);

    std::filesystem::path folder;

private:
    std::unique_ptr<CApplicationHolder> m_holder;
};

} // namespace zul::globals_test
