#pragma once

// The process time of the servers a program under wine draws through: its
// wineserver (the one started for this program's prefix) and the X server
// of its display, read from the Linux /proc files through wine's Z: drive.
// An editor's messages and blits cost these processes time that the host's
// own process time does not show.

#include <string>

namespace testhost {

struct ServerTimes {
    // Seconds of user and system time so far; negative where the process
    // could not be found or read.
    double wineserver = -1;
    double xServer = -1;

    static ServerTimes now();
};

// "+1.23 % of one core" for the time added over wallSeconds, or
// "not seen" when either reading lacks the process.
std::string addedShare(double before, double after, double wallSeconds);

} // namespace testhost
