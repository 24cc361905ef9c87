#pragma once

// The editor in a host window: the test host makes a top-level window of its
// own, opens the effect's editor in it and runs its message loop with idle
// calls at about 30 per second, as a host does.
//
//   TestHost --editor <plug-in.dll> <out.png> [--size W H] [--cycles N] [--scale S]...
//
// For each scale given (1.0 when none is) the local "ui-scale" item is
// written and the library loaded anew, as a user's choice comes back when
// a host reloads it; the effect must announce the editor laid out at that
// scale (770 x 630 units times the scale), and the host's window takes the
// size it announces, as a host's does. The earlier item is put back at the
// end. Captures at other scales than 1.0 are written as out@<scale>.png.
//
// It checks that the editor is a child window of the rectangle the effect
// announces at the host window's top-left corner; that a second open is
// refused, idle and wheel calls do nothing while the editor is closed and
// the wheel is taken while it is open; that a close leaves no window and the
// loop running, and a reopen makes a new window. It captures the editor
// twice, from the screen and by a paint into a context of its own after
// invalidating it, writes both (out.png and out-paint.png) and checks that
// they are equal and that the paint covers every pixel, not all black. --size gives the host window's client
// size instead (a window smaller than the editor cuts it); --cycles opens and closes the editor N more
// times and checks that thread-local slots, handles, GDI and window-manager
// objects, the thread's windows and the heap are back where they started.

namespace testhost {

// True when argv names the editor mode; exitCode is then its result.
bool runEditorMode(int argc, char** argv, int& exitCode);

} // namespace testhost
