#include "InterfaceTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zul {
namespace {

using namespace std::chrono_literals;

// A host that serialises its calls into the plug-in with a lock of its own
// and takes the same lock when the plug-in calls it back (begin and end
// edits): its thread switches programs while an editor edits parameters and
// opens and closes registry listeners.
class LockOrderStress : public InterfaceTest {
protected:
    std::recursive_mutex m_hostLock;
};

TEST_F(LockOrderStress, HostProgramChangesAgainstEditorMessagesFinish)
{
    buildAttached();
    m_instance.hostHook = [this] { std::lock_guard<std::recursive_mutex> hold(m_hostLock); };
    const uint32_t gain = makeObjectId(kClient, 1);
    CAudioInterfaceMessage listen(kMsgAddParamListener);
    ASSERT_EQ(dispatch(listen.setText(0, CString("plugin.modMain.gain")).setInt(1, gain)), "");

    std::atomic<bool> stop{false};
    std::atomic<int> hostRounds{0};
    std::atomic<int> editorRounds{0};
    std::atomic<int> finished{0};
    std::thread host([&] {
        for (int i = 0; !stop || i < 50; ++i) {
            std::lock_guard<std::recursive_mutex> hold(m_hostLock);
            registry()->setCurrentPreset(i % 3, &m_hostLock);
            ++hostRounds;
        }
        ++finished;
    });
    std::thread editor([&] {
        for (uint32_t n = 1; !stop || n <= 50; ++n) {
            const uint32_t transaction = makeObjectId(kClient, n);
            CAudioInterfaceMessage begin(kMsgBeginTransaction);
            dispatch(begin.setInt(0, transaction).setText(1, CString("Gain")));
            setValues(gain, transaction, "gain", 0, 0, {double(n % 10)});
            dispatch(CAudioInterfaceMessage(kMsgCommitTransaction).setInt(0, transaction));
            const uint32_t listener = makeObjectId(kClient, 0x100 + (n & 0xFF));
            CAudioInterfaceMessage add(kMsgAddRegistryListener);
            dispatch(add.setText(0, CString("plugin.param-registry")).setInt(1, listener));
            dispatch(CAudioInterfaceMessage(kMsgRemoveRegistryListener).setInt(0, listener));
            m_connector->take();
            ++editorRounds;
        }
        ++finished;
    });

    // Both sides run for a second; a deadlock shows as neither finishing.
    std::this_thread::sleep_for(1s);
    stop = true;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (finished < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (finished < 2) {
        std::fprintf(stderr, "deadlock: host %d rounds, editor %d rounds\n", hostRounds.load(), editorRounds.load());
        std::fflush(stderr);
        std::_Exit(1);
    }
    host.join();
    editor.join();
    EXPECT_GE(hostRounds, 50);
    EXPECT_GE(editorRounds, 50);
    // Every edit the editor began has ended.
    int begun = 0;
    int ended = 0;
    for (const std::string& call : m_instance.takeCalls())
        (call.rfind("begin", 0) == 0 ? begun : ended)++;
    EXPECT_EQ(begun, ended);
    EXPECT_EQ(m_base->registryListenerCount(), 0);
}

} // namespace
} // namespace zul
