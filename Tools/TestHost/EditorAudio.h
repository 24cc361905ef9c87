#pragma once

// Audio played through an effect on a thread of its own while the host's
// window thread runs the editor, as a host's audio thread does: host blocks
// at the effect's rate, paced in real time, of a music-like signal (pink
// noise swelling and fading over a few seconds, with a bass tone), so that
// the editor's meters and spectrum move.

#include "VST/VSTEffect.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace testhost {

// Seconds of user and kernel time a thread has taken.
double threadCpuSeconds(HANDLE thread);

class EditorAudio {
public:
    static constexpr int kRate = 44100;
    static constexpr int kBlockFrames = 512;

    // Resumes the effect at the rate and block length above.
    explicit EditorAudio(zul::vst::AEffect* effect);
    // Stops the thread and suspends the effect.
    ~EditorAudio();
    EditorAudio(const EditorAudio&) = delete;
    EditorAudio& operator=(const EditorAudio&) = delete;

    // Plays silence until the signal is turned on: a host keeps processing
    // with the transport stopped, and the effect takes the editor's changes
    // with its blocks.
    bool start();
    void stop();
    void setSignalOn(bool on) { m_signalOn = on; }
    bool isPlaying() const { return m_thread != nullptr; }
    int64_t blocksPlayed() const { return m_blocks.load(); }
    // The audio thread's process time so far (0 before it started).
    double cpuSeconds() const { return m_thread ? threadCpuSeconds(m_thread) : 0.0; }

private:
    static DWORD WINAPI threadEntry(void* self);
    void play();
    void fillBlock(float* left, float* right);

    zul::vst::AEffect* m_effect;
    HANDLE m_thread = nullptr;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_signalOn{false};
    std::atomic<int64_t> m_blocks{0};
    // The signal's state: the noise generator, its pink filter, the tone's
    // phase and the frames played.
    uint32_t m_seed = 22222;
    double m_pink[7] = {};
    double m_phase = 0;
    int64_t m_frame = 0;
};

} // namespace testhost
