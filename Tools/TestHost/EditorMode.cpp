/*
 * Checks an effect's editor the way a host would use it, and supplies the window, loop and capture
 * helpers declared in EditorCapture.h. runEditorMode reads the options and calls runEditor once
 * per scale, which stores the scale, loads the library, checks the announced rectangle and takes
 * an EditorCheck through its stages: closed, open, wheel, captures, close and optional open-close
 * cycles. Each stage returns an empty string or a description of the problem, and the first
 * problem skips the remaining stages but not the clean-up. The effect's calls and the host's
 * message loop share one thread.
 */
#include "EditorMode.h"

#include "EditorCapture.h"
#include "UIScaleItem.h"

#include "Core/CError.h"
#include "Graphics/CLinearBitmap.h"
#include "ProcessFigures.h"
#include "Render.h"
#include "Support/PngWriter.h"
#include "VST/VSTEditorRect.h"
#include "VST/VSTEffect.h"
#include "VST/VSTOpcodes.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace testhost {

namespace {

using namespace zul::vst;

// How long the screen may take to show a painted window.
constexpr DWORD kScreenSettleLimitMs = 20000;
const wchar_t kHostClassName[] = L"TavelEQTestHostWindow";

// A snapshot of what the process and this thread hold, taken before and after the cycles and
// compared field by field.
struct EditorFigures {
    ProcessFigures process;
    DWORD gdiObjects;
    DWORD userObjects;
    int threadWindows;
};

// Holds the effect and the host window for the stages but owns neither: runEditor closes the
// effect and destroys the window.
class EditorCheck {
public:
    EditorCheck(AEffect* effect, HWND host) : m_effect(effect), m_host(host) {}

    // Needs a live effect, so it must not be called after forgetEffect; pump may be, because it
    // skips null effects.
    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr)
    {
        return m_effect->dispatcher(m_effect, opcode, 0, 0, ptr, 0.0f);
    }
    VstIntPtr wheel(float distance)
    {
        // The distance travels in the dispatcher's float argument, with the index and value naming
        // the request.
        return m_effect->dispatcher(m_effect, effVendorSpecific, kVendorEditorIndex, kVendorWheelValue, nullptr,
                                    distance);
    }
    // The editor is found as the host window's first child, so null means that no editor window is
    // left.
    HWND child() const { return GetWindow(m_host, GW_CHILD); }
    // The effect is gone: the loop runs on without idle calls.
    void forgetEffect() { m_effect = nullptr; }

    // Runs the host's loop for a while, with idle calls; false when a quit
    // message came.
    bool pump(DWORD milliseconds) { return testhost::pump(milliseconds, {m_effect}); }

    std::string checkClosedCalls()
    {
        // An idle call to a closed editor has no answer to check; it only has to return.
        dispatch(effEditIdle);
        if (wheel(-1.0f) != 0 || wheel(1.0f) != 0)
            return "the closed editor took a wheel step";
        return "";
    }

    std::string checkOpenWindow(const ERect& rect);
    std::string checkWheel();
    std::string checkCaptures(const std::string& outPath);
    std::string checkClose();
    std::string checkCycles(int count);

private:
    AEffect* m_effect;
    HWND m_host;
};

} // namespace

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Handles the queued messages, makes the idle calls that are due, sleeps a millisecond and repeats
// until the time is up. The effects run on the calling thread, so a slow message or idle call
// lengthens the wait.
bool pump(DWORD milliseconds, const std::vector<AEffect*>& effects)
{
    const DWORD start = GetTickCount();
    // Set one interval back, so that the first round already makes an idle call, however short the
    // pump.
    DWORD lastIdle = start - kIdleIntervalMs;
    // The unsigned difference stays right when the tick count wraps around to 0.
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The quit message is already off the queue here, so the caller learns of it only
            // through this result.
            if (message.message == WM_QUIT)
                return false;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (GetTickCount() - lastIdle >= kIdleIntervalMs) {
            lastIdle = GetTickCount();
            for (AEffect* effect : effects)
                if (effect)
                    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        }
        Sleep(1);
    }
    return true;
}

// The condition is tested before any pumping, so one that already holds returns at once, even with
// a limit of 0.
bool pumpUntil(const std::function<bool()>& done, DWORD limitMs, const std::vector<AEffect*>& effects)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        // After the limit or a quit message the condition gets one last test, since the final pump
        // may have brought it about.
        if (GetTickCount() - start >= limitMs || !pump(10, effects))
            return done();
    }
    return true;
}

// A top-level window at the screen's top-left corner, white where nothing
// paints, that does not draw over its children.
HWND makeHostWindow(int width, int height)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &hostWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kHostClassName;
    // Later calls in the same process find the class already registered; the failed registration
    // does no harm, because the window is then made from the existing class.
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, kHostClassName, L"TavelEQ TestHost", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Also refuses an empty window, for which no section could be made.
bool windowSize(HWND window, RECT& screen, int& width, int& height)
{
    if (!GetWindowRect(window, &screen))
        return false;
    width = screen.right - screen.left;
    height = screen.bottom - screen.top;
    return width > 0 && height > 0;
}

// What the screen shows where the window is.
bool captureScreen(HWND window, Capture& capture)
{
    RECT screen;
    int width = 0, height = 0;
    MemorySurface surface;
    if (!windowSize(window, screen, width, height) || !surface.make(width, height))
        return false;
    HDC screenContext = GetDC(nullptr);
    // Reads from the screen's own context rather than the window's, so whatever covers the window
    // is captured too.
    const bool copied = BitBlt(surface.context, 0, 0, width, height, screenContext, screen.left, screen.top, SRCCOPY);
    ReleaseDC(nullptr, screenContext);
    surface.take(capture, width, height);
    return copied;
}

// What the window paints into a context of the caller's, the whole window
// made invalid first. The context starts magenta, which the editor never
// paints, so that a pixel it leaves shows.
bool capturePaint(HWND window, Capture& capture)
{
    RECT screen;
    int width = 0, height = 0;
    MemorySurface surface;
    if (!windowSize(window, screen, width, height) || !surface.make(width, height))
        return false;
    std::vector<uint32_t> magenta(static_cast<size_t>(width) * height, kUnpainted);
    // The section has 32 bits a pixel and therefore no padding between rows, so one copy fills it.
    std::memcpy(surface.bits, magenta.data(), magenta.size() * 4);
    InvalidateRect(window, nullptr, FALSE);
    // The context to paint into is passed as the message's first parameter. SendMessage returns
    // only after the window has handled it, so the surface can be read straight afterwards.
    SendMessageW(window, WM_PAINT, reinterpret_cast<WPARAM>(surface.context), 0);
    surface.take(capture, width, height);
    return true;
}

bool writePng(const Capture& capture, const std::string& path)
{
    zul::CLinearBitmap bitmap;
    // The error object belongs to the caller, who deletes it here and reports the failure as
    // false.
    if (zul::CError* error = bitmap.resize(capture.width, capture.height)) {
        delete error;
        return false;
    }
    // Copied row by row through pixelAt, so the bitmap may space its rows differently from the
    // tightly packed capture.
    for (int y = 0; y < capture.height; ++y)
        std::memcpy(bitmap.pixelAt(0, y), capture.pixels.data() + static_cast<size_t>(y) * capture.width,
                    static_cast<size_t>(capture.width) * 4);
    return zul::test::PngWriter::write(bitmap, path);
}

std::string pathBesides(const std::string& path, const std::string& suffix)
{
    // Replaces the extension: "out.png" with "-paint" becomes "out-paint.png", and a path without
    // a dot just gets both added.
    const size_t dot = path.rfind('.');
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    return stem + suffix + ".png";
}

std::string hexOf(uint32_t colour)
{
    char text[16];
    // The unused top byte is masked off, so 0x00FF00FF prints as #FF00FF.
    std::snprintf(text, sizeof(text), "#%06X", static_cast<unsigned>(colour & 0xFFFFFF));
    return text;
}

long firstPixelOf(const Capture& capture, uint32_t colour)
{
    // Only the pixel is masked, so the colour passed in must have a top byte of 0 to be found.
    for (size_t i = 0; i < capture.pixels.size(); ++i)
        if ((capture.pixels[i] & 0xFFFFFF) == colour)
            return static_cast<long>(i);
    return -1;
}

std::string paintedWhole(const Capture& painted)
{
    // The index is turned back into a column and a row: in a capture 770 wide, pixel 1545 is at 5,
    // 2.
    if (const long left = firstPixelOf(painted, kUnpainted); left >= 0)
        return "the editor is not painted whole: pixel " + std::to_string(left % painted.width) + ", " +
               std::to_string(left / painted.width) + " is left as it was";
    const bool black = std::all_of(painted.pixels.begin(), painted.pixels.end(),
                                   [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; });
    return black ? "the editor is all black: it shows no skin" : "";
}

std::string samePixels(const Capture& screen, const Capture& painted)
{
    // Compares the number of pixels, which also keeps the loop below within both captures.
    if (screen.pixels.size() != painted.pixels.size())
        return "the two captures differ in size";
    // The top byte is ignored because it carries no colour and may differ between the screen and
    // the paint.
    for (size_t i = 0; i < screen.pixels.size(); ++i)
        if ((screen.pixels[i] & 0xFFFFFF) != (painted.pixels[i] & 0xFFFFFF))
            return "the screen shows " + hexOf(screen.pixels[i]) + " where the paint gave " + hexOf(painted.pixels[i]) +
                   " (pixel " + std::to_string(i % screen.width) + ", " + std::to_string(i / screen.width) + ")";
    return "";
}

namespace {

BOOL CALLBACK countWindow(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    // TRUE keeps the enumeration going; FALSE would end the count at the first window.
    return TRUE;
}

// A top-level window and its descendants.
BOOL CALLBACK countWindowTree(HWND window, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    // EnumChildWindows visits grandchildren as well, so countWindow needs no recursion of its own.
    EnumChildWindows(window, &countWindow, counter);
    return TRUE;
}

// GDI objects of the process. Wine answers 0 to GetGuiResources; its handle
// table is found by index instead (a handle whose upper word is 0 names the
// entry at that index).
DWORD gdiObjectCount()
{
    if (const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS))
        return reported;
    DWORD count = 0;
    // Index 0 is skipped because it is the null handle, and the range covers every value of the
    // lower 16 bits.
    for (uintptr_t index = 1; index < 0x10000; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0)
            ++count;
    return count;
}

// Window objects of this thread: where the system does not report them (wine
// answers 0), its windows with their children and its message-only windows.
DWORD windowObjectCount()
{
    if (const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS))
        return reported;
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &countWindowTree, reinterpret_cast<LPARAM>(&count));
    const DWORD thread = GetCurrentThreadId();
    // Each window found is the starting point of the next search, which ends when null comes back.
    // Message-only windows need this walk because EnumThreadWindows does not list them.
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr));)
        if (GetWindowThreadProcessId(window, nullptr) == thread)
            ++count;
    return static_cast<DWORD>(count);
}

EditorFigures editorFigures()
{
    int threadWindows = 0;
    // Top-level windows only: a popup the editor leaves behind shows here even if it is no child
    // of the host.
    EnumThreadWindows(GetCurrentThreadId(), &countWindow, reinterpret_cast<LPARAM>(&threadWindows));
    return {figures(), gdiObjectCount(), windowObjectCount(), threadWindows};
}

// Opens the editor and leaves it open for the wheel and capture stages.
std::string EditorCheck::checkOpenWindow(const ERect& rect)
{
    if (dispatch(effEditOpen, m_host) != 1)
        return "the editor did not open";
    // The effect must answer 0 to a second open while the first editor is still there.
    if (dispatch(effEditOpen, m_host) != 0)
        return "a second open was not refused";
    const HWND editor = child();
    if (!editor)
        return "the open editor has no window in the host's window";
    if (!(GetWindowLongW(editor, GWL_STYLE) & WS_CHILD) || GetParent(editor) != m_host)
        return "the editor's window is no child of the host's window";
    RECT placed;
    GetWindowRect(editor, &placed);
    // The two corners go from screen to host coordinates, so a correctly placed editor has its
    // right and bottom equal to the announced size.
    MapWindowPoints(nullptr, m_host, reinterpret_cast<POINT*>(&placed), 2);
    if (placed.left != 0 || placed.top != 0 || placed.right != rect.right || placed.bottom != rect.bottom)
        return "the editor's window is at " + std::to_string(placed.left) + ", " + std::to_string(placed.top) + " of " +
               std::to_string(placed.right - placed.left) + " x " + std::to_string(placed.bottom - placed.top);
    // Half a second of the loop lets the editor handle its first messages and idle calls before
    // anything else is asked of it.
    return pump(500) ? "" : "the open editor ended the host's loop";
}

std::string EditorCheck::checkWheel()
{
    // An open editor answers 1 whatever the distance, even 0; checkClosedCalls expects 0 from the
    // same request when closed.
    if (wheel(-1.0f) != 1 || wheel(0.0f) != 1 || wheel(2.0f) != 1)
        return "the open editor did not take the wheel";
    return pump(100) ? "" : "a wheel step ended the host's loop";
}

std::string EditorCheck::checkCaptures(const std::string& outPath)
{
    Capture screen, painted;
    // The paint is captured first and serves as the reference that the repeated screen captures
    // are compared with.
    if (!capturePaint(child(), painted) || !captureScreen(child(), screen))
        return "the editor's window could not be captured";
    // The display server shows the window some time after it is painted, the
    // later the busier the machine: the screen is read again until it shows
    // what the window paints, within a limit that only a real fault reaches.
    pumpUntil([&] { return captureScreen(child(), screen) && samePixels(screen, painted).empty(); },
              kScreenSettleLimitMs, {m_effect});
    const std::string paintPath = pathBesides(outPath, "-paint");
    // Both pictures are written before they are judged, so a failed comparison leaves them on disk
    // to look at.
    if (!writePng(screen, outPath) || !writePng(painted, paintPath))
        return "cannot write " + outPath + " and " + paintPath;
    std::printf("TestHost: the editor's window, %d x %d, captured as %s and %s\n", screen.width, screen.height,
                outPath.c_str(), paintPath.c_str());
    // The result of the wait is not used; comparing once more gives the message that names the
    // first differing pixel.
    if (std::string difference = samePixels(screen, painted); !difference.empty())
        return difference;
    if (std::string problem = paintedWhole(painted); !problem.empty())
        return problem;
    std::printf("TestHost: the editor is painted whole\n");
    return "";
}

std::string EditorCheck::checkClose()
{
    dispatch(effEditClose);
    if (child())
        return "the closed editor left its window";
    if (!pump(200))
        return "closing the editor ended the host's loop";
    // A closed editor has to refuse the wheel again, just as it did before its first open.
    if (std::string problem = checkClosedCalls(); !problem.empty())
        return problem;
    // Opening once more shows that closing left the effect able to make a new editor.
    if (dispatch(effEditOpen, m_host) != 1 || !child())
        return "the editor did not open again";
    dispatch(effEditClose);
    return child() ? "the reopened editor left its window" : "";
}

// Opens and closes the editor count times and compares the process's figures from before and
// after, so that anything kept per open shows as a difference.
std::string EditorCheck::checkCycles(int count)
{
    // Resumed, as hosts keep an effect, but no block runs: as with the
    // transport stopped, nothing the editor writes may pile up meanwhile.
    m_effect->dispatcher(m_effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    m_effect->dispatcher(m_effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    // What the process keeps once: the first editor's classes, caches and
    // the runtime's lazily made state.
    for (int i = 0; i < 2; ++i) {
        // These two rounds come before the first snapshot, so that one-time allocations are not
        // taken for leaks.
        dispatch(effEditOpen, m_host);
        pump(50);
        dispatch(effEditClose);
    }
    // Lets messages left over from the last close be handled before counting; the same pause
    // precedes the second snapshot.
    pump(50);
    const EditorFigures before = editorFigures();
    for (int i = 0; i < count; ++i) {
        if (dispatch(effEditOpen, m_host) != 1)
            return "open " + std::to_string(i + 1) + " failed";
        pump(20);
        dispatch(effEditClose);
    }
    pump(50);
    const EditorFigures after = editorFigures();
    // Suspends the effect before the figures are judged, so that every verdict below returns with
    // it switched off.
    m_effect->dispatcher(m_effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    std::printf("TestHost: after %d opens: free thread-local slots %d -> %d, handles %d -> %d (probed %d -> %d), "
                "GDI objects %lu -> %lu, window objects %lu -> %lu, thread windows %d -> %d, heap bytes %lld -> "
                "%lld\n",
                count, before.process.tlsSlots, after.process.tlsSlots, before.process.handles, after.process.handles,
                before.process.probedHandles, after.process.probedHandles, before.gdiObjects, after.gdiObjects,
                before.userObjects, after.userObjects, before.threadWindows, after.threadWindows,
                before.process.heapBytes, after.process.heapBytes);
    // Slots, handles, objects and windows must match exactly, so even a drop counts as a failure;
    // the heap alone is given some slack.
    if (after.process.tlsSlots != before.process.tlsSlots)
        return "opening and closing the editor takes thread-local slots";
    if (after.process.handles != before.process.handles || after.process.probedHandles != before.process.probedHandles)
        return "opening and closing the editor leaves handles open";
    if (after.gdiObjects != before.gdiObjects || after.userObjects != before.userObjects)
        return "opening and closing the editor leaves GDI or window objects";
    if (after.threadWindows != before.threadWindows)
        return "opening and closing the editor leaves windows";
    // A negative heap figure fails the check too, since no growth can be worked out from it.
    if (before.process.heapBytes < 0 || after.process.heapBytes - before.process.heapBytes > kHeapSlackBytes)
        return "opening and closing the editor leaves heap memory behind";
    return "";
}

// Prints the message and returns the exit code 1, so that callers can return both in one
// statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "TestHost: %s\n", message.c_str());
    return 1;
}

// The editor's size in units at scale 1.0.
constexpr int kUnitWidth = 770;
constexpr int kUnitHeight = 630;

// The settings of one pass; runEditorMode reuses a single object and changes only the scale and
// the output path between passes.
struct EditorRun {
    std::string library;
    std::string outPath;
    // The host window's client size; 0 x 0 takes the rectangle the effect
    // announces, as a host does.
    int width = 0, height = 0;
    int cycles = 0;
    double scale = 1.0;
};

// The rectangle the effect announces: at 0, 0 and laid out at the stored
// scale.
std::string checkRect(const ERect* rect, double scale)
{
    if (!rect || rect->top != 0 || rect->left != 0)
        return "the effect answers no editor rectangle at 0, 0";
    // Halves round away from zero: at scale 1.25, 770 x 630 units give 962.5 x 787.5 and so 963 x
    // 788 pixels.
    const long width = std::lround(kUnitWidth * scale), height = std::lround(kUnitHeight * scale);
    if (rect->right != width || rect->bottom != height)
        return "at the stored scale " + scaleText(scale) + " the editor announces " + std::to_string(rect->right) +
               " x " + std::to_string(rect->bottom) + ", not " + std::to_string(width) + " x " + std::to_string(height);
    return "";
}

// Runs one whole pass at one scale and returns its exit code. Once the effect is open, every path
// goes through the clean-up at the end.
int runEditor(const EditorRun& run)
{
    // Stored before the library is loaded, so that the effect finds this scale from the start.
    if (!setUIScaleItem(scaleText(run.scale)))
        return fail("cannot write the ui-scale item");
    HMODULE module = nullptr;
    std::string problem;
    AEffect* effect = openEffect(run.library, module, problem);
    if (!effect)
        return fail(problem);
    ERect* rect = nullptr;
    if (!(effect->flags & effFlagsHasEditor))
        problem = "the effect has no editor";
    else if (effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f) != 1)
        problem = "the effect answers no editor rectangle";
    else
        problem = checkRect(rect, run.scale);
    // The rectangle is read only when no problem was found, since it may still be null otherwise.
    // If either given dimension is 0, the announced size is used.
    const HWND host = !problem.empty()          ? nullptr
                      : run.width && run.height ? makeHostWindow(run.width, run.height)
                                                : makeHostWindow(rect->right, rect->bottom);
    EditorCheck check(effect, host);
    if (problem.empty() && !host)
        problem = "cannot make the host's window";
    if (problem.empty())
        problem = check.checkClosedCalls();
    if (problem.empty())
        problem = check.checkOpenWindow(*rect);
    if (problem.empty())
        problem = check.checkWheel();
    if (problem.empty())
        problem = check.checkCaptures(run.outPath);
    if (problem.empty())
        problem = check.checkClose();
    if (problem.empty() && run.cycles > 0)
        problem = check.checkCycles(run.cycles);
    // Sent whatever happened above, so that an editor left open by a failed stage is closed before
    // the effect goes; after a full pass it reaches an editor that is already closed.
    check.dispatch(effEditClose);
    closeEffect(effect, module);
    // From here on the pointer is stale, and the pump below would otherwise make idle calls
    // through it.
    check.forgetEffect();
    // Nothing the editor posted may arrive once the library is gone.
    if (host) {
        // The host window outlives the effect for this pump, so messages still queued for it are
        // dispatched before it is destroyed.
        check.pump(100);
        DestroyWindow(host);
    }
    if (!problem.empty())
        return fail(problem);
    std::printf("TestHost: at scale %s the editor opened, painted, closed and opened again in the host's window\n",
                scaleText(run.scale).c_str());
    return 0;
}

} // namespace

// Returns false when the arguments do not ask for this mode, leaving exitCode alone; true means
// the mode was handled and exitCode holds the result, a usage error included.
bool runEditorMode(int argc, char** argv, int& exitCode)
{
    if (argc < 4 || std::string(argv[1]) != "--editor")
        return false;
    EditorRun run;
    run.library = argv[2];
    run.outPath = argv[3];
    std::vector<double> scales;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        // The bounds check makes an option without all its values fall through to the usage
        // message.
        if (option == "--size" && i + 2 < argc) {
            run.width = std::atoi(argv[++i]);
            run.height = std::atoi(argv[++i]);
        } else if (option == "--cycles" && i + 1 < argc) {
            run.cycles = std::atoi(argv[++i]);
        } else if (option == "--scale" && i + 1 < argc) {
            scales.push_back(std::atof(argv[++i]));
        } else {
            exitCode =
                fail("usage: TestHost --editor <plug-in.dll> <out.png> [--size W H] [--cycles N] [--scale S]...");
            return true;
        }
    }
    if (scales.empty())
        scales.push_back(1.0);
    // The stored scale is remembered because each pass overwrites it; it is put back after the
    // last one.
    const std::string outPath = run.outPath, previousScale = uiScaleItem();
    exitCode = 0;
    // The library is loaded anew for each scale, as a host reloads it.
    for (double scale : scales) {
        run.scale = scale;
        // Scales other than 1.0 get file names of their own, so that passes do not overwrite each
        // other's pictures.
        run.outPath = scale == 1.0 ? outPath : pathBesides(outPath, "@" + scaleText(scale));
        // A failed scale sets the exit code but does not stop the remaining scales from being
        // checked.
        if (runEditor(run) != 0)
            exitCode = 1;
    }
    setUIScaleItem(previousScale);
    return true;
}

} // namespace testhost
