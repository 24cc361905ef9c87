// Instances of the product and their editors on several threads at once, as
// a host runs them: two window threads each run the editors of their
// instances in the stand-in window system (timers, idle calls, the pointer
// dragging a band of the curve), an audio thread of each plays its
// instances and automates their bands, and one more thread makes, plays,
// restores, saves and closes instances all the while. The ThreadSanitizer
// build fails the program on a data race or a lock-order inversion; every
// build checks that each thread finishes and each path carried something.
#ifndef _WIN32

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Core/CApplicationHolder.h"
#include "Core/CSystem.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "Support/AppDataFolder.h"
#include "Support/LogLines.h"
#include "Support/ProductApplication.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVST.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VST/VSTOpcodes.h"
#include "hostThreadsResources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zul::threads_test {
namespace {

using namespace zul::vst;

constexpr int kBlock = 512;
// Instances the host thread makes and closes while the editors run.
constexpr int kMadeInstances = 6;
// Window ticks of 25 ms each window thread runs at least, and on after
// the last instance was made until then, and the gestures its editors make
// at least; a thread that has not made them by the last tick fails.
constexpr int kLeastTicks = 160;
constexpr int kLeastGestures = 3;
constexpr int kLastTick = 4000;
// The host parameters the audio threads automate: the gains of bands 3
// and 4 of group 1 (band k from 0 has its mode at 4 + 5 k, its gain at 7 + 5 k).
constexpr VstInt32 kAutomated[] = {17, 22};

// What the host was told, from every thread.
std::atomic<int> g_automations{0};

VstIntPtr answerText(const char* text, void* ptr)
{
    std::strncpy(static_cast<char*>(ptr), text, kVstMaxProductStrLen);
    return 1;
}

VstIntPtr ZUL_VSTCALL hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetProductString:
        return answerText("Test Host", ptr);
    case audioMasterGetVendorString:
        return answerText("Test Vendor", ptr);
    case audioMasterAutomate:
        ++g_automations;
        return 0;
    case audioMasterSizeWindow:
        return 1;
    default:
        return 0;
    }
}

std::mutex g_shownLock;
std::vector<std::string> g_shown;

void recordShown(const CString&, const CString&, const CString& details)
{
    std::lock_guard<std::mutex> hold(g_shownLock);
    g_shown.push_back(test::text(details));
}

VstIntPtr call(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
               float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// A host's preparation of an instance for playing, and its end.
void resume(AEffect* effect)
{
    call(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    call(effect, effSetBlockSize, 0, kBlock);
    call(effect, effMainsChanged, 0, 1);
}

void suspend(AEffect* effect)
{
    call(effect, effMainsChanged, 0, 0);
}

// The stereo blocks one audio thread plays: a sine, with the automated
// gains sweeping block by block.
class Player {
public:
    void play(AEffect* effect)
    {
        for (float& sample : m_in) {
            sample = float(0.4 * std::sin(m_phase));
            m_phase += 2.0 * 3.141592653589793 * 440.0 / 48000.0;
        }
        const VstInt32 index = kAutomated[m_blocks % 2];
        effect->setParameter(effect, index, float((m_blocks % 64) / 63.0));
        float* ins[2] = {m_in.data(), m_in.data()};
        float* outs[2] = {m_out[0].data(), m_out[1].data()};
        effect->processReplacing(effect, ins, outs, kBlock);
        ++m_blocks;
    }
    int blocks() const { return m_blocks; }

private:
    std::vector<float> m_in = std::vector<float>(kBlock);
    std::vector<float> m_out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    double m_phase = 0;
    int m_blocks = 0;
};

std::vector<uint8_t> saveChunk(AEffect* effect)
{
    void* data = nullptr;
    const VstIntPtr size = call(effect, effGetChunk, 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    return std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

bool restoreChunk(AEffect* effect, std::vector<uint8_t> bytes)
{
    return !bytes.empty() && call(effect, effSetChunk, 0, VstIntPtr(bytes.size()), bytes.data()) == 1;
}

// The state an editor's instance saved last, which the host thread restores
// into every instance it makes.
class ChunkShelf {
public:
    void put(std::vector<uint8_t> bytes)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_bytes = std::move(bytes);
        ++m_puts;
    }
    std::vector<uint8_t> take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_bytes;
    }
    int puts()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_puts;
    }

private:
    std::mutex m_lock;
    std::vector<uint8_t> m_bytes;
    int m_puts = 0;
};

constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftDown = 0x0201;
constexpr uint32_t kLeftUp = 0x0202;
constexpr uint32_t kLeftDoubleClick = 0x0203;
constexpr uintptr_t kLeftButton = 0x0001;
const char* const kBandCountPath = "plugin.modMain.modTavelEQ.eq-params.band-count";
const char* const kCurvePath = "ui.main-window.c.eq-frame.eq-parametric.main-container.control-surface";

// The machine's one pointer: an editor has it for a whole gesture, the
// other threads' editors meanwhile go on without one.
std::mutex g_pointer;

// An instance with its editor open in a host window of the calling thread,
// and the gestures the pointer makes on its curve.
class EditedInstance {
public:
    // The host's window at a place of the screen of its own: the pointer
    // reaches the window under it.
    bool open()
    {
        static std::atomic<int32_t> places{0};
        const int32_t left = 1000 * places++;
        host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"Host",
                                             CVisibleWindows::kStylePopup, {left, 50, left + 1000, 850}, nullptr);
        effect = CAudioWrapperVST::createEffect(&hostCallback, nullptr);
        if (!host || !effect || call(effect, effEditOpen, 0, 0, host) != 1)
            return false;
        resume(effect);
        auto* wrapper = static_cast<CAudioWrapperVST*>(CVSTEffectBase::ofRecord(effect));
        auto* editor = static_cast<CAudioWrapperVSTEditor*>(wrapper->editor());
        renderer = dynamic_cast<CWindowRenderer*>(editor->renderer());
        m_curve = dynamic_cast<CView*>(editor->uiRoot()->findObject(CString(kCurvePath)));
        m_bandCount = wrapper->collector->getParam(CString(kBandCountPath));
        return renderer && m_curve && m_bandCount;
    }
    // One window tick's step of the editor's gesture; true when it ended.
    // The first gesture is a double click that adds a band under the
    // pointer; each later one drags that band: a press, five moves of 12
    // pixels, a release, every other drag back.
    bool gestureStep()
    {
        if (m_gestures == 0)
            return addBandStep();
        const int direction = m_gestures % 2 ? 1 : -1;
        if (m_step == 0) {
            send(kMouseMove, 0);
            send(kLeftDown, kLeftButton);
        } else if (m_step <= 5) {
            m_x += 12 * direction;
            send(kMouseMove, kLeftButton);
        } else {
            send(kLeftUp, 0);
            m_step = 0;
            ++m_gestures;
            return true;
        }
        ++m_step;
        return false;
    }
    void close()
    {
        if (effect) {
            suspend(effect);
            call(effect, effEditClose);
            call(effect, effClose);
        }
        if (host)
            CWindowSystem::destroyWindow(host);
    }

    WindowHandle host = nullptr;
    AEffect* effect = nullptr;
    CWindowRenderer* renderer = nullptr;

private:
    // The instance's band count.
    double bandCount() const
    {
        CAudioParamGuard guard(*m_bandCount, nullptr);
        return m_bandCount->current().value(0, 0);
    }
    // Until the editor shows its instance's bands a double click adds none:
    // it is repeated after a rest until the instance has one more band.
    bool addBandStep()
    {
        if (m_step == 0) {
            m_bands = bandCount();
            addBand();
        }
        if (bandCount() > m_bands) {
            m_step = 0;
            m_gestures = 1;
            return true;
        }
        m_step = (m_step + 1) % 20;
        return false;
    }
    void addBand()
    {
        const CRectD& total = m_curve->area->total();
        m_x = int(std::lround(total.x + total.width * 0.5));
        m_y = int(std::lround(total.y + total.height * 0.3));
        send(kMouseMove, 0);
        send(kLeftDown, kLeftButton);
        send(kLeftUp, 0);
        send(kLeftDoubleClick, kLeftButton);
        send(kLeftUp, 0);
    }
    // As the system moves the cursor, posts the pointer's message to the
    // window and the thread's loop hands it on.
    void send(uint32_t message, uintptr_t buttons)
    {
        WindowRect rect;
        if (CVisibleWindows::windowRect(renderer->window(), rect))
            CVisibleWindows::setCursorPosition(rect.left + m_x, rect.top + m_y);
        CWindowSystem::postMessage(renderer->window(), message, buttons,
                                   intptr_t((uint32_t(uint16_t(m_y)) << 16) | uint16_t(m_x)));
        CWindowSystem::pumpMessages();
    }

    CView* m_curve = nullptr;
    CAudioParam* m_bandCount = nullptr;
    double m_bands = 0;
    int m_gestures = 0;
    int m_step = 0;
    int m_x = 0;
    int m_y = 0;
};

// What one window thread did, for the checks at the end.
struct WindowThreadRecord {
    bool opened = false;
    int ticks = 0;
    int gestures = 0;
    int restores = 0;
    int renderPasses = 0;
    int audioBlocks = 0;
};

// A window thread of the host: opens editors of that many new instances,
// plays them on an audio thread of its own, ticks the editors' timers, moves
// the pointer on them when it is free, calls their idle, and saves and
// restores their state, until the host thread is done and it has run its
// least ticks and gestures.
void runWindowThread(int instances, const std::atomic<bool>& hostDone, ChunkShelf& shelf, WindowThreadRecord& record)
{
    std::vector<EditedInstance> edited(static_cast<size_t>(instances));
    record.opened = true;
    for (EditedInstance& instance : edited)
        record.opened = instance.open() && record.opened;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio;
    if (record.opened)
        audio = std::thread([&] {
            Player player;
            while (!stop) {
                for (EditedInstance& instance : edited)
                    player.play(instance.effect);
                blocks = player.blocks();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    std::unique_lock<std::mutex> pointer(g_pointer, std::defer_lock);
    size_t gestured = 0;
    int restUntil = 0;
    for (int tick = 0;
         record.opened && tick < kLastTick && (tick < kLeastTicks || !hostDone || record.gestures < kLeastGestures);
         ++tick) {
        if (tick >= restUntil && !pointer.owns_lock())
            pointer.try_lock();
        // After a gesture the hand rests, so the other thread's editors get
        // the pointer too.
        if (pointer.owns_lock() && edited[gestured].gestureStep()) {
            pointer.unlock();
            gestured = (gestured + 1) % edited.size();
            ++record.gestures;
            restUntil = tick + 10;
        }
        CStandInTimerDriver::advance(25);
        CWindowSystem::pumpMessages();
        if (tick % 4 == 0)
            for (EditedInstance& instance : edited)
                call(instance.effect, effEditIdle);
        if (tick % 40 == 39) {
            AEffect* effect = edited[size_t(tick / 40) % edited.size()].effect;
            std::vector<uint8_t> state = saveChunk(effect);
            shelf.put(state);
            record.restores += restoreChunk(effect, std::move(state)) ? 1 : 0;
        }
        record.ticks = tick + 1;
    }
    if (pointer.owns_lock())
        pointer.unlock();
    stop = true;
    if (audio.joinable())
        audio.join();
    record.audioBlocks = blocks;
    for (EditedInstance& instance : edited) {
        if (instance.renderer)
            record.renderPasses += instance.renderer->renderPassCount();
        instance.close();
    }
}

// The host thread that makes instances while the editors run: each is
// prepared, given the state an editor's instance saved, played with
// automation, saved and closed.
void runHostThread(ChunkShelf& shelf, int& made, int& restored)
{
    for (int round = 0; round < kMadeInstances; ++round) {
        AEffect* effect = CAudioWrapperVST::createEffect(&hostCallback, nullptr);
        if (!effect)
            return;
        ++made;
        resume(effect);
        restored += restoreChunk(effect, shelf.take()) ? 1 : 0;
        Player player;
        for (int block = 0; block < 8; ++block)
            player.play(effect);
        restored += restoreChunk(effect, saveChunk(effect)) ? 1 : 0;
        suspend(effect);
        call(effect, effClose);
    }
}

class HostThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousHandler = CSystem::setErrorWindowHandler(&recordShown);
        m_folder = std::make_unique<test::AppDataFolder>("host-threads-");
        m_holder = test::startProductApplication(hostThreadsResources);
        ASSERT_NE(CApplication::instance(), nullptr);
        CError* error = CWindowClass::instance().init(CString("Test Editor "));
        ASSERT_EQ(error, nullptr);
    }
    void TearDown() override
    {
        test::stopProductApplication(m_holder);
        m_folder.reset();
        CSystem::setErrorWindowHandler(m_previousHandler);
    }

private:
    std::unique_ptr<test::AppDataFolder> m_folder;
    std::unique_ptr<CApplicationHolder> m_holder;
    CSystem::ErrorWindowHandler m_previousHandler = nullptr;
};

// Three editors on two window threads, two audio threads, one thread making
// and closing instances: every thread finishes, the drags and the
// automation reached the host, the state went from thread to thread.
TEST_F(HostThreads, EditorsOfInstancesOnTwoThreadsRunWhileAThirdMakesAndClosesInstances)
{
    ChunkShelf shelf;
    std::atomic<bool> hostDone{false};
    WindowThreadRecord records[2];
    int made = 0, restored = 0;
    std::thread first([&] { runWindowThread(1, hostDone, shelf, records[0]); });
    std::thread second([&] { runWindowThread(2, hostDone, shelf, records[1]); });
    std::thread host([&] {
        runHostThread(shelf, made, restored);
        hostDone = true;
    });
    host.join();
    first.join();
    second.join();

    EXPECT_EQ(made, kMadeInstances);
    EXPECT_GT(restored, 0);
    for (const WindowThreadRecord& record : records) {
        EXPECT_TRUE(record.opened);
        EXPECT_GE(record.ticks, kLeastTicks);
        EXPECT_GE(record.gestures, kLeastGestures);
        EXPECT_GT(record.restores, 0);
        EXPECT_GT(record.renderPasses, 0);
        EXPECT_GT(record.audioBlocks, 0);
    }
    EXPECT_GT(shelf.puts(), 0);
    EXPECT_GT(g_automations.load(), 0);
    std::lock_guard<std::mutex> hold(g_shownLock);
    EXPECT_TRUE(g_shown.empty()) << g_shown.front();
}

} // namespace
} // namespace zul::threads_test

#endif
