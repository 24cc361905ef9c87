#pragma once

// The test host's modes around a rendering: a state written as a preset
// file, the gain of a sine through the effect, two renderings compared and
// a test signal for other hosts.
//
//   TestHost --write-fxp <plug-in.dll> <out.fxp> [settings]
//   TestHost --write-fxp-through-bank <plug-in.dll> <out.fxp> [settings]
//   TestHost --sine-gain <plug-in.dll> <freq-Hz> <expected-dB> [settings]
//   TestHost --compare <a.wav> <b.wav> <most-difference>
//   TestHost --differ <a.wav> <b.wav> <least-difference>
//   TestHost --write-signal <out.wav> <seconds>
//   TestHost --wav-cases <plug-in.dll> <scratch-folder>      (WavCases.h)
//
// Settings are those of Settings.h. --compare passes when no sample of the
// frames both files have differs by more than the given amount (full scale
// 1.0), --differ when some sample differs by at least it. --write-signal
// writes a 16-bit PCM stereo signal of tones and noise at 44100 Hz.
// --write-fxp-through-bank saves the set-up instance's bank, restores it into
// a fresh instance, as a host reopening a project does, and writes that one's
// current program.

namespace testhost {

// True when argv names one of these modes; exitCode is then its result.
bool runMode(int argc, char** argv, int& exitCode);

} // namespace testhost
