#pragma once

// Real windows under wine64 driven from outside: the script that runs the
// test program (xdotool-wine.sh) carries out what the test asks through a
// hand-shake folder (ZUL_XDOTOOL_DIR): one line of xdotool arguments, or
// "screenshot NAME". Without the folder the tests are skipped. The main
// window sits in a plain top-level window as a host's.
#ifdef _WIN32

#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "PopupWindowsSupport.h"
#include "UI/Layout/CViewArea.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace zul::windows_test {

class XdotoolWindows : public PopupWindows {
protected:
    WindowHandle makeHost() override { return makeTopLevelHost(); }
    // False (and the test skipped) without the script's folder.
    bool takeFolder()
    {
        const char* folder = std::getenv("ZUL_XDOTOOL_DIR");
        if (!folder)
            return false;
        m_folder = std::string("Z:") + folder;
        for (char& c : m_folder)
            if (c == '/')
                c = '\\';
        return true;
    }

    // Pumps until done answers true, for at most 20 s.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        for (int waited = 0; waited < 20000; waited += 10) {
            if (done())
                return true;
            pumpFor(10);
        }
        return done();
    }
    // Hands the script one line and waits until it has been carried out.
    bool ask(const std::string& action)
    {
        const std::string path = m_folder + "\\action";
        const std::string temporary = path + ".tmp";
        FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file)
            return false;
        std::fputs(action.c_str(), file);
        std::fclose(file);
        if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
            return false;
        return pumpUntil([&] { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
    }
    // Moves the pointer to the view's point (x, y from its top left) in the
    // window of the renderer, rests there, then clicks.
    bool clickView(CWindowRenderer& window, CView& view, double x, double y)
    {
        WindowRect rect;
        if (!view.area || !CVisibleWindows::windowRect(window.window(), rect))
            return false;
        const int screenX = rect.left + int(view.area->total().x + x);
        const int screenY = rect.top + int(view.area->total().y + y);
        return ask("mousemove " + std::to_string(screenX) + " " + std::to_string(screenY)) &&
               ask("mousemove " + std::to_string(screenX + 1) + " " + std::to_string(screenY)) && ask("click 1");
    }

    // What the test logged, without the attributes the code-built trees
    // leave out.
    std::vector<std::string> otherLogLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_log)
            if (line.rfind("attr not found", 0) != 0)
                lines.push_back(line);
        return lines;
    }

    std::string m_folder;
};

} // namespace zul::windows_test

#endif
