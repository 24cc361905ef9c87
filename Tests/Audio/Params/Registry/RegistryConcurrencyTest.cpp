// Operations of the editor's thread against those of a host thread, on one
// instance, for many iterations. A lock-order inversion between them shows as
// a hang (caught by the watchdog) or, in a ThreadSanitizer build (the tsan
// preset, which needs no suppressions), as a reported lock-order inversion
// that fails the run.

#include "RegistryTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace zul {
namespace {

constexpr int kIterations = 2000;
constexpr auto kTimeLimit = std::chrono::seconds(120);

class RegistryConcurrency : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        buildInstance();
    }

    // Runs both loops on threads of their own. Threads that deadlock can be
    // neither joined nor stopped, so the test process ends when the time is
    // up.
    void race(const std::function<void(int)>& editor, const std::function<void(int)>& host)
    {
        std::atomic<bool> start{false};
        auto loop = [&start](const std::function<void(int)>& body) {
            while (!start)
                std::this_thread::yield();
            for (int i = 0; i < kIterations; ++i)
                body(i);
        };
        std::future<void> a = std::async(std::launch::async, loop, editor);
        std::future<void> b = std::async(std::launch::async, loop, host);
        start = true;
        const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
        if (a.wait_until(deadline) != std::future_status::ready ||
            b.wait_until(deadline) != std::future_status::ready) {
            std::fprintf(stderr, "%s: the threads did not finish in time: deadlock\n",
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::fflush(stderr);
            std::_Exit(3);
        }
        a.get();
        b.get();
    }
};

TEST_F(RegistryConcurrency, AnEditorRenameRacesAHostProgramChange)
{
    CAudioParamRegistry* master = registry();
    race(
        [&](int i) {
            const std::string title = "T" + std::to_string(i);
            if (i % 2)
                master->renamePreset(master->getCurrentPreset(), CString(title.c_str()), this);
            else
                editText("preset-name", title.c_str());
            if (i % 7 == 0)
                m_undo->goToPosition(0, true);
        },
        [&](int i) {
            master->setCurrentPreset(i % 3, nullptr);
            CString name;
            master->getPresetName(name, (i + 1) % 3);
            if (i % 5 == 0) {
                CMemoryWriteBuffer chunk;
                CError::logAndDelete(master->acquirePreset(false, -1, -1, chunk, true));
            }
        });
    // Every session preset still carries the registry's id.
    for (int32_t i = 0; i < 3; ++i) {
        CString name;
        EXPECT_EQ(textOf(master->getPresetName(name, i)).rfind("y0au:", 0), 0u) << i;
    }
}

TEST_F(RegistryConcurrency, AMasterResetRacesUndoAndRedo)
{
    CAudioParamRegistry* master = registry();
    race(
        [&](int i) {
            master->resetToDefaults();
            if (i % 3 == 0)
                master->swapCompareState();
        },
        [&](int i) {
            edit("gain", {double(i % 10)}, 0, "Gain");
            edit("modTavelEQ.dynmode", {double(i % 4)}, i % 2, "Mode");
            int32_t at = 0;
            historyLines(&at);
            m_undo->goToPosition(at - 1, true);
            m_undo->goToPosition(at, true);
        });
    master->resetToDefaults();
    EXPECT_EQ(values("gain"), Values{1});
    EXPECT_EQ(values("modTavelEQ.dynmode", 1), Values{0});
}

} // namespace
} // namespace zul
