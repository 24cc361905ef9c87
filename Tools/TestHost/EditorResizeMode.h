#pragma once

// The editor resized by its grip under real input: the test host opens the
// editor in a window of its own, moves the system pointer onto the grip at
// the editor's bottom-right corner and drags it with SendInput, following
// the effect's size requests with its window as a host does.
//
//   TestHost --editor-resize <plug-in.dll> <before.png> <after.png> [W H]
//
// It checks that the host is asked for the dragged size (W x H, 1000 x 800
// by default) and its window follows; that the editor's window takes that
// size and is painted whole (a capture from the screen and a paint into the
// host's own context agree and the paint covers every pixel), writing before.png and
// after.png; that the effect's rectangle has the new size, a reopened
// editor opens at it, and a new instance given the first one's state opens
// at it too.

namespace testhost {

// True when argv names the resize mode; exitCode is then its result.
bool runEditorResizeMode(int argc, char** argv, int& exitCode);

} // namespace testhost
