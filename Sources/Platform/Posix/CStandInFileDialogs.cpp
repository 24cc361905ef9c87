#include "Platform/Posix/CStandInFileDialogs.h"

#include "Platform/CVisibleWindows.h"
#include "Platform/Posix/CStandInWindows.h"

#include <mutex>

namespace zul {

namespace {

constexpr uint32_t kActivateMessage = 0x0006;  // WM_ACTIVATE
constexpr uint32_t kKillFocusMessage = 0x0008; // WM_KILLFOCUS
constexpr uintptr_t kInactive = 0;             // WA_INACTIVE
constexpr uintptr_t kActive = 1;               // WA_ACTIVE

// The top-level window of the one with the focus: the active window.
WindowHandle activeWindow()
{
    auto& state = CStandInWindows::instance();
    std::lock_guard<std::mutex> hold(state.lock);
    WindowHandle window = state.focus;
    for (auto found = state.windows.find(window);
         found != state.windows.end() && (found->second.style & CVisibleWindows::kStyleChild) && found->second.parent;
         found = state.windows.find(window))
        window = found->second.parent;
    return window;
}

bool exists(WindowHandle window)
{
    auto& state = CStandInWindows::instance();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.windows.count(window) > 0;
}

} // namespace

CStandInFileDialogs& CStandInFileDialogs::instance()
{
    static CStandInFileDialogs dialogs;
    return dialogs;
}

void CStandInFileDialogs::reset()
{
    m_answers.clear();
    m_runs.clear();
    m_positions.clear();
    duringRun = nullptr;
    duringRunContext = nullptr;
}

// As the system's dialog does, the run takes the activation and the focus
// from the window that had them while the user answers, and gives them back
// when it closes.
std::vector<std::u16string> CStandInFileDialogs::run(const FileDialogSpec& spec)
{
    m_runs.push_back(spec);
    const WindowHandle active = activeWindow();
    const WindowHandle focus = CVisibleWindows::setFocus(nullptr);
    if (focus)
        CVisibleWindows::sendMessage(focus, kKillFocusMessage, 0, 0);
    if (active)
        CVisibleWindows::sendMessage(active, kActivateMessage, kInactive, 0);
    if (duringRun)
        duringRun(duringRunContext);
    if (active && exists(active)) {
        CVisibleWindows::sendMessage(active, kActivateMessage, kActive, 0);
        if (focus && exists(focus))
            CVisibleWindows::setFocus(focus);
    }
    if (m_answers.empty())
        return {};
    std::vector<std::u16string> names = std::move(m_answers.front());
    m_answers.pop_front();
    return names;
}

} // namespace zul
