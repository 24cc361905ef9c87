#pragma once

// The WAV files a user may hand to the main job, valid and damaged, each
// written into a scratch folder and rendered through the effect:
//
//   TestHost --wav-cases <plug-in.dll> <scratch-folder>
//
// A valid file renders into a file of its rate and length plus the tail; a
// damaged one is refused with a reason that says what is wrong, and leaves
// no output file. 0 when every case comes out so.

#include <string>

namespace testhost {

int wavCasesMode(const std::string& library, const std::string& folder);

} // namespace testhost
