#pragma once

// The editor in a host window: the test host makes a top-level window of its
// own, opens the effect's editor in it and runs its message loop with idle
// calls at about 30 per second, as a host does.
//
//   TestHost --editor <plug-in.dll> <out.png> [--size W H] [--cycles N]
//
// It checks that the editor is a child window of the rectangle the effect
// announces at the host window's top-left corner; that a second open is
// refused, idle and wheel calls do nothing while the editor is closed and
// the wheel is taken while it is open; that a close leaves no window and the
// loop running, and a reopen makes a new window. It captures the editor
// twice, from the screen and by a paint into a context of its own after
// invalidating it, writes both (out.png and out-paint.png) and checks that
// they are equal and that the paint covers every pixel, not all black. --size gives the host window's client
// size (1000 x 800 by default); --cycles opens and closes the editor N more
// times and checks that thread-local slots, handles, GDI and window-manager
// objects, the thread's windows and the heap are back where they started.

namespace testhost {

// True when argv names the editor mode; exitCode is then its result.
bool runEditorMode(int argc, char** argv, int& exitCode);

} // namespace testhost
