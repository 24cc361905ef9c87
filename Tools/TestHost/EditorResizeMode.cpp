/*
 * Opens an effect's editor in a host window, drags its corner grip with real pointer input and
 * checks that every party agrees on the new size. The checks run in a fixed order, each starting
 * from the editor state the one before left, and the first non-empty problem text ends the run.
 * The effect's size requests come back through resizeHost, which has no other way to reach the run
 * than the globals g_host and g_sizesAsked, so only one run can exist at a time. ResizeRun owns
 * the effects and their modules, and its destructor tears everything down on success and failure
 * alike.
 */
#include "EditorResizeMode.h"

#include "EditorCapture.h"
#include "EditorInput.h"
#include "Render.h"
#include "UIScaleItem.h"

#include "VST/VSTEditorRect.h"
#include "VST/VSTEffect.h"
#include "VST/VSTOpcodes.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testhost {

namespace {

using namespace zul::vst;

// The grip's centre from the editor's bottom-right corner: 12 x 12 pixels,
// 3 from the right edge and 2 from the bottom.
constexpr int kGripFromRight = 9;
constexpr int kGripFromBottom = 8;
constexpr int kDragSteps = 10;
// How long a check waits at most for what it checks: long enough for a
// loaded machine, short of the test's own time-out.
constexpr DWORD kWaitLimitMs = 60000;

// The one host window and what the effect asked of it.
HWND g_host = nullptr;
// Width and height of each request, oldest first; checkDrag empties it before the drag and judges
// the last entry.
std::vector<std::pair<int, int>> g_sizesAsked;

// The host follows every size the effect asks for with its window.
VstIntPtr ZUL_VSTCALL resizeHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterSizeWindow:
        // The request carries the width in index and the height in value. It is recorded even
        // while g_host is null, as it is when the effect is being created, before the host's
        // window is made.
        g_sizesAsked.emplace_back(index, static_cast<int>(value));
        if (g_host)
            SetWindowPos(g_host, nullptr, 0, 0, index, static_cast<int>(value), SWP_NOMOVE | SWP_NOZORDER);
        return 1;
    default:
        return 0;
    }
}

// Takes ptr before value, the reverse of the effect's own dispatcher, and passes index and opt as
// zero; a call that needs another index must use the dispatcher itself.
VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, void* ptr = nullptr, VstIntPtr value = 0)
{
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// Compares the outer window rectangle, not the client area. On failure problem is overwritten with
// what was expected and, when there is a window, what was found; on success it is left as it was,
// so callers clear it first.
bool windowSizeIs(HWND window, int width, int height, std::string& problem, const char* what)
{
    RECT rect;
    if (window && GetWindowRect(window, &rect) && rect.right - rect.left == width && rect.bottom - rect.top == height)
        return true;
    problem = std::string(what) + " is not " + sizeText(width, height) +
              (window ? ": it is " + sizeText(rect.right - rect.left, rect.bottom - rect.top) : "");
    return false;
}

// Both captures of the editor's window written and compared: the same on
// the screen as in the paint, and every pixel painted.
std::string checkPaintedWhole(AEffect* effect, HWND editor, const std::string& path)
{
    Capture screen, painted;
    bool captured = false;
    // The screen shows the paint once the window's paint has run.
    pumpUntil(
        [&] {
            captured = captureScreen(editor, screen) && capturePaint(editor, painted);
            // A failed capture ends the wait at once, while a difference keeps it going until the
            // limit. An empty text from samePixels means the two are equal.
            return !captured || samePixels(screen, painted).empty();
        },
        kWaitLimitMs, {effect});
    if (!captured)
        return "the editor's window could not be captured";
    // Both pictures are written before they are compared, so that a mismatch leaves them on disk
    // to look at.
    if (!writePng(screen, path) || !writePng(painted, pathBesides(path, "-paint")))
        return "cannot write " + path;
    std::printf("TestHost: the editor's window, %d x %d, captured as %s\n", screen.width, screen.height, path.c_str());
    if (std::string difference = samePixels(screen, painted); !difference.empty())
        return difference;
    return paintedWhole(painted);
}

// Press on the grip, move in steps to the target size, release at once.
void dragGrip(AEffect* effect, int fromWidth, int fromHeight, int toWidth, int toHeight)
{
    // With a 770 x 630 editor the press lands at 761, 622. These editor coordinates go to
    // sendPointer unchanged, so they hit the grip only while the editor's top-left corner lies at
    // the origin sendPointer counts from.
    const int x = fromWidth - kGripFromRight, y = fromHeight - kGripFromBottom;
    sendPointer(x, y, 0);
    pump(150, {effect});
    sendPointer(x, y, MOUSEEVENTF_LEFTDOWN);
    pump(150, {effect});
    for (int step = 1; step <= kDragSteps; ++step) {
        // Multiplying before dividing keeps the rounding from adding up: from 770 x 630 to 1000 x
        // 800 the first step is 23, 17 and the tenth exactly 230, 170. The pump after each step
        // lets the editor handle that move before the next is sent, since Windows merges mouse
        // moves left waiting in the queue.
        sendPointer(x + (toWidth - fromWidth) * step / kDragSteps, y + (toHeight - fromHeight) * step / kDragSteps, 0);
        pump(60, {effect});
    }
    sendPointer(x + toWidth - fromWidth, y + toHeight - fromHeight, MOUSEEVENTF_LEFTUP);
    pump(600, {effect});
}

struct ResizeRun {
    std::string library;
    HMODULE module = nullptr;
    HMODULE restoredModule = nullptr;
    AEffect* effect = nullptr;
    AEffect* restored = nullptr;
    // Paths of the pictures written once the editor has opened and once it has been dragged; each
    // gets a "-paint" companion.
    std::string before, after;
    // The size the drag aims at, which the reopened and restored editors must have too.
    int width = 1000, height = 800;

    std::string checkOpen(AEffect* opened, int width, int height, const char* what);
    std::string checkDrag();
    std::string checkRestored();
    ~ResizeRun();
};

// Leaves the editor open on success, so the caller must close it before opening another in the
// same host window. Returns an empty text when all is well, otherwise the problem with what put
// before it.
std::string ResizeRun::checkOpen(AEffect* opened, int expectedWidth, int expectedHeight, const char* what)
{
    ERect* rect = nullptr;
    if (dispatch(opened, effEditGetRect, &rect) != 1 || !rect)
        return std::string(what) + ": no editor rectangle";
    // Right and bottom are taken as width and height, which holds for a rectangle starting at 0,
    // 0.
    if (rect->right != expectedWidth || rect->bottom != expectedHeight)
        return std::string(what) + ": the rectangle is " + sizeText(rect->right, rect->bottom);
    SetWindowPos(g_host, nullptr, 0, 0, rect->right, rect->bottom, SWP_NOMOVE | SWP_NOZORDER);
    if (dispatch(opened, effEditOpen, g_host) != 1)
        return std::string(what) + ": the editor did not open";
    std::string problem;
    pumpUntil(
        [&] {
            // Cleared on each try, so that a size seen too early does not remain as a problem once
            // the window has reached the right one.
            problem.clear();
            return windowSizeIs(GetWindow(g_host, GW_CHILD), expectedWidth, expectedHeight, problem,
                                "the editor's window");
        },
        kWaitLimitMs, {opened});
    return problem.empty() ? "" : std::string(what) + ": " + problem;
}

std::string ResizeRun::checkDrag()
{
    // Requests made while the editor was opening must not count as the drag's.
    g_sizesAsked.clear();
    dragGrip(effect, 770, 630, width, height);
    // The resizer applies the drag's last size at one of its ticks, which a
    // loaded machine may run late.
    const auto asked = [this] { return !g_sizesAsked.empty() && g_sizesAsked.back() == std::make_pair(width, height); };
    const auto editorFollowed = [this] {
        RECT rect;
        const HWND editor = GetWindow(g_host, GW_CHILD);
        return editor && GetWindowRect(editor, &rect) && rect.right - rect.left == width &&
               rect.bottom - rect.top == height;
    };
    pumpUntil([&] { return asked() && editorFollowed(); }, kWaitLimitMs, {effect});
    // The wait also runs out when the request came but the editor did not follow; testing the
    // request alone first tells the two failures apart.
    if (!asked())
        return "the host was not asked for " + sizeText(width, height) +
               (g_sizesAsked.empty()
                    ? " (nothing asked)"
                    : " (last asked " + sizeText(g_sizesAsked.back().first, g_sizesAsked.back().second) + ")");
    std::printf("TestHost: the host was asked for %zu sizes, the last %s\n", g_sizesAsked.size(),
                sizeText(width, height).c_str());
    std::string problem;
    if (!windowSizeIs(g_host, width, height, problem, "the host's window") ||
        !windowSizeIs(GetWindow(g_host, GW_CHILD), width, height, problem, "the editor's window"))
        return problem;
    return checkPaintedWhole(effect, GetWindow(g_host, GW_CHILD), after);
}

// The size is the instance's: the reopened editor and a new instance given
// the first one's state open at it.
std::string ResizeRun::checkRestored()
{
    // The first editor is closed before the new instance opens its own, because both use g_host
    // and its child window is looked up without asking whose it is.
    dispatch(effect, effEditClose);
    if (std::string problem = checkOpen(effect, width, height, "reopened"); !problem.empty())
        return problem;
    void* chunk = nullptr;
    // The chunk's memory belongs to the first effect, which therefore has to stay loaded until
    // effSetChunk has handed the state on.
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f);
    dispatch(effect, effEditClose);
    std::string unopened;
    // Kept in the member rather than a local, so that the destructor unloads the new instance on
    // every way out.
    restored = openEffect(library, restoredModule, unopened, &resizeHost);
    if (!restored || size <= 0 || !chunk)
        return "no state to give a new instance";
    restored->dispatcher(restored, effSetChunk, 0, size, chunk, 0.0f);
    std::string problem = checkOpen(restored, width, height, "a new instance with the state");
    dispatch(restored, effEditClose);
    return problem;
}

ResizeRun::~ResizeRun()
{
    // The order matters: editors close while their parent window still exists, pending messages
    // are run, the window goes, and only then are the libraries holding the editors' code
    // unloaded. Null entries are effects never made.
    for (AEffect* made : {restored, effect})
        if (made)
            dispatch(made, effEditClose);
    if (g_host) {
        pump(100, {});
        DestroyWindow(g_host);
        // Reset before the effects are closed, so that a late size request finds no window to
        // resize.
        g_host = nullptr;
    }
    if (restored)
        closeEffect(restored, restoredModule);
    if (effect)
        closeEffect(effect, module);
}

int runResize(ResizeRun& run)
{
    std::string problem;
    run.effect = openEffect(run.library, run.module, problem, &resizeHost);
    g_host = makeHostWindow(770, 630);
    if (!run.effect)
        problem = "cannot make an effect of " + run.library;
    else if (!g_host)
        problem = "cannot make the host's window";
    if (problem.empty())
        problem = run.checkOpen(run.effect, 770, 630, "opened");
    if (problem.empty())
        problem = checkPaintedWhole(run.effect, GetWindow(g_host, GW_CHILD), run.before);
    if (problem.empty())
        problem = run.checkDrag();
    if (problem.empty())
        problem = run.checkRestored();
    if (!problem.empty()) {
        std::fprintf(stderr, "TestHost: %s\n", problem.c_str());
        return 1;
    }
    std::printf("TestHost: the grip resized the editor to %s; reopened and restored editors open at it\n",
                sizeText(run.width, run.height).c_str());
    return 0;
}

} // namespace

bool runEditorResizeMode(int argc, char** argv, int& exitCode)
{
    // With another mode or too few arguments exitCode stays untouched and the caller may try other
    // modes.
    if (argc < 5 || std::string(argv[1]) != "--editor-resize")
        return false;
    ResizeRun run;
    run.library = argv[2];
    run.before = argv[3];
    run.after = argv[4];
    // The size counts only when both numbers are given; with a width alone the default 1000 x 800
    // stays.
    if (argc >= 7) {
        run.width = std::atoi(argv[5]);
        run.height = std::atoi(argv[6]);
    }
    // The sizes above are those of scale 1.0, whatever an earlier run stored.
    const std::string previousScale = uiScaleItem();
    if (!setUIScaleItem("1.0")) {
        std::fprintf(stderr, "TestHost: cannot write the ui-scale item\n");
        return exitCode = 1, true;
    }
    exitCode = runResize(run);
    // Put back whether the run passed or failed. The effects are still loaded here; run's
    // destructor closes them on return.
    setUIScaleItem(previousScale);
    return true;
}

} // namespace testhost
