#include "WindowAccessSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "UI/Views/CView.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInPointer.h"
#include "Platform/Posix/CStandInWindows.h"
#endif

namespace zul::views_test {

void CTestWindow::declareMembers(CClassInfo* info)
{
    CHeadlessRenderer::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CTestWindow, "close-window", onCloseWindow);
    ZUL_MESSAGE_HANDLER(info, CTestWindow, "popup-close", onPopupClose);
    ZUL_MESSAGE_HANDLER(info, CTestWindow, "update-window-origin", onUpdateWindowOrigin);
    ZUL_MESSAGE_HANDLER(info, CTestWindow, "mouse-move", onMouseMove);
}

CError* CTestWindow::publishWindowPosition()
{
    ++publishes;
    return nullptr;
}

CError* CTestWindow::onCloseWindow()
{
    messages.push_back("close-window");
    // As a real window goes when its close is agreed.
    if (!refusesClose)
        created = false;
    return nullptr;
}

CError* CTestWindow::onPopupClose()
{
    messages.push_back("popup-close");
    return nullptr;
}

CError* CTestWindow::onUpdateWindowOrigin()
{
    messages.push_back("update-window-origin");
    return nullptr;
}

// As the window layer will: the move the system reports for a program-made
// one is skipped.
CError* CTestWindow::onMouseMove()
{
    // takeIgnoredMove has to be asked for each reported move, since a true answer means the move
    // is the program's own. With no shared data found, the move is not counted.
    auto* shared = dynamic_cast<CWindowSharedData*>(findObject(CString("ui.window-shared-data")));
    if (shared && !shared->pointer().takeIgnoredMove())
        ++handledMoves;
    return nullptr;
}

void CRecordingCloser::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CRecordingCloser, "confirm-close-window", onConfirm);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CRecordingCloser, "deny-close-window", onDeny);
}

namespace {

// Builds one answer line, so a confirmation of queue 3 for ui.root reads "confirm 3 ui.root".
// Without a window name the line still ends in a space.
std::string answerOf(const char* event, CAttrMap& attrs)
{
    int32_t id = -1;
    attrs.findOrInsert("queue-id")->readInt(id);
    const CString* window = attrs.findOrInsert("window")->readString();
    return std::string(event) + " " + std::to_string(id) + " " + (window ? textOf(*window) : "");
}

} // namespace

CError* CRecordingCloser::onConfirm(CAttrMap& attrs)
{
    answers.push_back(answerOf("confirm", attrs));
    return nullptr;
}

CError* CRecordingCloser::onDeny(CAttrMap& attrs)
{
    answers.push_back(answerOf("deny", attrs));
    return nullptr;
}

void WindowAccessTest::SetUp()
{
    ViewsTest::SetUp();
    static const CCreatorRecord creators[] = {
        ZUL_CREATOR("test:recording-closer", CRecordingCloser),
        ZUL_CREATOR("test:window", CTestWindow),
        ZUL_CREATOR_TABLE_END,
    };
    // The registry is filled once for the whole run while SetUp comes before each test, so the
    // flag and the table are both static.
    static bool registered = false;
    if (!registered) {
        registered = true;
        ASSERT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
    }
    m_window = dynamic_cast<CTestWindow*>(addObject(*m_ui, "test:window", "test-window"));
    m_closer = dynamic_cast<CRecordingCloser*>(addObject(*m_ui, "test:recording-closer", "closer"));
    m_settings = dynamic_cast<CGlobalSettings*>(addObject(*m_ui, "ui:global-settings", "global-settings"));
    ASSERT_TRUE(m_window && m_closer && m_settings);
    m_sharedData->registerRenderer(m_window->fullName());
    m_sharedData->pointer().ignoreNextMove = false;
    resetStandInPointer();
}

CodeNode WindowAccessTest::windowRoot(std::vector<CodeNode> children, const char* height)
{
    return node("ui:view", "root",
                {{"is-root-view", "1"}, {"window", "ui.test-window"}, {"width", "800"}, {"height", height}},
                std::move(children));
}

bool WindowAccessTest::resetStandInPointer()
{
#ifdef _WIN32
    return false;
#else
    CStandInPointer::instance().reset();
    CStandInWindows& windows = CStandInWindows::instance();
    // The lock is held until the return, so cursor, monitors and call log change together for
    // other users of the same lock.
    std::lock_guard<std::mutex> lock(windows.lock);
    windows.cursorX = windows.cursorY = 0;
    windows.monitors = {CStandInWindows::kPrimaryMonitor};
    windows.callLog.clear();
    return true;
#endif
}

} // namespace zul::views_test
