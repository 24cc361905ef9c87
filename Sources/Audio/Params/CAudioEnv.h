#pragma once

#include "Core/CObject.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CAudioVizSink;

// The instance's audio environment (audio:audio-env): whether processing is
// active, the rates, the latency the graph reports and the running process
// time. Its users read and write the fields directly.
//
// The lock guards active and sampleRate changes, the instance wrapper's
// channel counts and the parameter collector's pending changes; it is taken
// after a parameter's lock, never before one. latency and processTime are written by the audio thread only.
class CAudioEnv : public CObject {
public:
    // Seconds, written by the audio thread and read by any: the editors'
    // visualisation takes stamp their batches with it while the audio thread
    // moves it on. A write publishes what the audio thread did before it.
    class CProcessTime {
    public:
        operator double() const { return m_seconds.load(std::memory_order_acquire); }
        CProcessTime& operator=(double seconds)
        {
            m_seconds.store(seconds, std::memory_order_release);
            return *this;
        }
        // Only the one writing thread adds.
        CProcessTime& operator+=(double seconds) { return *this = double(*this) + seconds; }

    private:
        std::atomic<double> m_seconds{0.0};
    };

    // vizFps from the attribute "viz-fps" (0 when absent or not a number).
    CError* init() override;

    // A noise seed for a module instance: the process-wide counter's value,
    // which then moves on by one. The counter starts at the system's tick
    // count when the library is loaded, so instances and runs differ.
    static uint32_t takeNoiseSeed();
    // The seed the next takeNoiseSeed gives (tests start from known seeds).
    static void setNextNoiseSeed(uint32_t seed);

    CCriticalSection lock;
    // Between the host's resume and suspend.
    bool active = false;
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    int32_t latency = 0;
    double vizFps = 0.0;
    // Seconds: the time of the next sample to be processed. Never reset.
    CProcessTime processTime;
    // The instance's visualisation collector, which the meters and spectrum
    // analysers post to; null while the instance has none (nothing is posted).
    CAudioVizSink* vizSink = nullptr;
};

} // namespace zul
