/*
 * Feeds an effect a synthetic stereo signal from a worker thread, block by block, at the pace of
 * real playback. The constructor resumes the effect, start launches the thread, play fills a block
 * and has the effect process it in turn, and stop waits for the thread to end. The generator's
 * state is touched by the playing thread alone; the stop flag, the signal switch and the block
 * count are atomics shared with the host's thread.
 */
#include "EditorAudio.h"

#include "VST/VSTOpcodes.h"

#include <cmath>
#include <vector>

namespace testhost {

using namespace zul::vst;

namespace {

constexpr double kPi = 3.14159265358979323846;
// A swell every four seconds, from -30 to -8 dB full scale.
constexpr double kSwellSeconds = 4.0;
constexpr double kToneHz = 55.0;

} // namespace

double threadCpuSeconds(HANDLE thread)
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(thread, &created, &ended, &kernel, &user))
        return 0;
    const auto seconds = [](const FILETIME& t) {
        // A FILETIME counts 100-nanosecond units in two 32-bit halves: 10,000,000 units make 1
        // second.
        return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

EditorAudio::EditorAudio(AEffect* effect) : m_effect(effect)
{
    m_effect->dispatcher(m_effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    m_effect->dispatcher(m_effect, effSetBlockSize, 0, kBlockFrames, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, effSetProcessPrecision, 0, kVstProcessPrecision32, nullptr, 0.0f);
    // Resuming comes last, so that the effect knows its rate, block length and precision by the
    // time it is switched on.
    m_effect->dispatcher(m_effect, effMainsChanged, 0, 1, nullptr, 0.0f);
}

EditorAudio::~EditorAudio()
{
    // The thread must be gone before the effect is suspended, or a block could still be processed
    // meanwhile.
    stop();
    m_effect->dispatcher(m_effect, effMainsChanged, 0, 0, nullptr, 0.0f);
}

bool EditorAudio::start()
{
    if (m_thread)
        return true;
    // Cleared before the thread exists; otherwise a start after a stop would end play at once.
    m_stopping = false;
    m_thread = CreateThread(nullptr, 0, &EditorAudio::threadEntry, this, 0, nullptr);
    return m_thread != nullptr;
}

void EditorAudio::stop()
{
    if (!m_thread)
        return;
    m_stopping = true;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
}

DWORD WINAPI EditorAudio::threadEntry(void* self)
{
    static_cast<EditorAudio*>(self)->play();
    return 0;
}

// Pink noise by Paul Kellet's filter of white noise, and the tone, under the
// swell's envelope.
void EditorAudio::fillBlock(float* left, float* right)
{
    double* b = m_pink;
    for (int i = 0; i < kBlockFrames; ++i, ++m_frame) {
        m_seed = m_seed * 1664525u + 1013904223u;
        // The seed's top 24 bits, scaled to -1 up to just below 1: a seed of 0x80000000 gives 0.
        const double white = double(m_seed >> 8) / double(1u << 24) * 2.0 - 1.0;
        b[0] = 0.99886 * b[0] + white * 0.0555179;
        b[1] = 0.99332 * b[1] + white * 0.0750759;
        b[2] = 0.96900 * b[2] + white * 0.1538520;
        b[3] = 0.86650 * b[3] + white * 0.3104856;
        b[4] = 0.55000 * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        const double pink = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362) * 0.11;
        b[6] = white * 0.115926;
        const double t = double(m_frame) / kRate;
        const double swellDb = -19.0 + 11.0 * std::sin(2.0 * kPi * t / kSwellSeconds);
        // At 1 second the sine is 1, and -8 dB makes a gain of about 0.398; at 3 seconds -30 dB
        // makes about 0.032.
        const double gain = std::pow(10.0, swellDb / 20.0);
        m_phase += 2.0 * kPi * kToneHz / kRate;
        const double tone = 0.5 * std::sin(m_phase);
        // Switched off, the noise, phase and swell still advance, so the signal comes back
        // wherever the swell has got to.
        const double on = m_signalOn ? gain : 0.0;
        left[i] = static_cast<float>(on * (pink + tone));
        right[i] = static_cast<float>(on * (0.8 * pink + tone));
    }
    m_phase = std::fmod(m_phase, 2.0 * kPi);
}

// One block per block's time: the next block's time is kept from the first
// block on, so that the pace does not drift with the waits' rounding.
void EditorAudio::play()
{
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
        in[c].assign(kBlockFrames, 0.0f);
        out[c].assign(kBlockFrames, 0.0f);
    }
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int64_t block = 0; !m_stopping; ++block) {
        fillBlock(in[0].data(), in[1].data());
        float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        m_effect->processReplacing(m_effect, ins, outs, kBlockFrames);
        m_blocks = block + 1;
        const double due = double(block + 1) * kBlockFrames / kRate;
        for (;;) {
            QueryPerformanceCounter(&now);
            const double elapsed = double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
            if (elapsed >= due || m_stopping)
                break;
            // Sleeps a millisecond short of the due time: 11.6 ms left sleeps 10, then the loop
            // closes in by single milliseconds.
            const auto waitMs = static_cast<DWORD>((due - elapsed) * 1000.0);
            Sleep(waitMs > 1 ? waitMs - 1 : 1);
        }
    }
}

} // namespace testhost
