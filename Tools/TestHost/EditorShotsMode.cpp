#include "EditorShotsMode.h"

#include "EditorAudio.h"
#include "EditorBlitWatch.h"
#include "EditorCapture.h"
#include "EditorInput.h"
#include "EditorViews.h"
#include "EditorWindowWatch.h"
#include "MessageTally.h"
#include "PanelWalk.h"
#include "Render.h"
#include "ServerTimes.h"
#include "SoundCompare.h"
#include "UIScaleItem.h"

#include "VST/VSTEditorRect.h"
#include "VST/VSTEffect.h"
#include "VST/VSTOpcodes.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testhost {

namespace {

using namespace zul::vst;

constexpr int kUnitWidth = 770;
constexpr int kUnitHeight = 630;
constexpr int kSkipped = 77;
// How long a check waits at most for what it checks: far longer than a
// loaded machine needs, short of the test's own time-out.
constexpr DWORD kWaitLimitMs = 20000;
// The picture counts as settled when it stays the same over this time. The
// short form checks nothing of a settled picture and does not wait for it.
constexpr DWORD kSettleSpanMs = 400;

const char kCurveEditorPath[] = "ui.main-window.c.eq-frame.eq-parametric.main-container.control-surface";
const char kSpectrumPath[] = "ui.main-window.c.eq-frame.eq-parametric.main-container.spectrum-container";
const char kMeterColumnPath[] = "ui.main-window.c.meter-column";
const char kDefaultPresetOpener[] = "ui.main-window.c.top-bar.presets.row2.preset-manager";
// The manager's window is the opener's child, named as it opens.
const char kDefaultBankList[] = "ui.main-window.c.top-bar.presets.row2.preset-manager.*.c.banks.frame.list";
const char kDefaultPresetList[] = "ui.main-window.c.top-bar.presets.row2.preset-manager.*.c.presets.frame.list";
const char kDefaultPresetClose[] = "ui.main-window.c.top-bar.presets.row2.preset-manager.*.close-row.close";
const char kTypeButtonPath[] = "ui.main-window.c.band-panel.band.controls.type.open";
const char kDefaultDynamicsMode[] = "ui.main-window.c.band-panel.dynamics.title-row.mode";
// The default preset's five bands, the bands a host can automate, all at
// 0 dB: their frequencies on the curve editor's axis (log, 20 Hz .. 20 kHz,
// the plot filling the view; 0 dB half-way down, 15 dB a quarter).
const double kDefaultBandHz[5] = {30, 125, 500, 2000, 8000};
// Where each is dragged: its new frequency and gain.
const double kBandTargets[5][2] = {{45, 0}, {110, 5}, {420, -6}, {2600, 4}, {7000, -3}};
// The size the grip drags the editor to, in units.
constexpr int kResizedWidth = 870;
constexpr int kResizedHeight = 710;
// The grip's centre from the editor's bottom-right corner, in units.
constexpr double kGripFromRight = 9;
constexpr double kGripFromBottom = 8;
const char kSpectrumModeOpener[] = "ui.main-window.c.eq-frame.tools.spectrum";
const char kSpectrumModeSmoothing[] = "ui.main-window.c.eq-frame.tools.spectrum.*.c.display.smoothing.value";
const char kSpectrumModeFill[] = "ui.main-window.c.eq-frame.tools.spectrum.*.c.display.fill.value";
// An enumerated row steps a choice per this many pixels of a drag, whatever
// the number of its choices; a frame of the picture may come a few pixels
// later.
constexpr int kPixelsPerChoice = 16;
constexpr int kFramePixels = 4;
const char kSpectrumModeClose[] = "ui.main-window.c.eq-frame.tools.spectrum.*.c.buttons.close";
const char kGainRange[] = "ui.main-window.c.eq-frame.tools.range.value";
const char kSpectrumPan[] = "ui.main-window.c.eq-frame.scroll-row.spec-pan";
// What shows the zoom: the three scroller bars and the axes' scales.
const char* const kZoomPaths[] = {
    "ui.main-window.c.eq-frame.scroll-row",    "ui.main-window.c.eq-frame.gain-scroller",
    "ui.main-window.c.eq-frame.spec-scroller", "ui.main-window.c.eq-frame.ruler-freq",
    "ui.main-window.c.eq-frame.ruler-gain",    "ui.main-window.c.eq-frame.ruler-spec",
};
// The rows of the manager's lists are about this high, in units: a click
// this far below a list's top lands in its second row, twice as far in its
// third.
constexpr double kListRowUnits = 16;

// The main window's parts, by which a changing or repainted region is named.
const char* const kRegionPaths[] = {
    "ui.main-window.c.top-bar",
    "ui.main-window.c.band-panel",
    "ui.main-window.c.meter-column",
    "ui.main-window.c.eq-frame",
};

// The fraction of the curve editor's width and height at a frequency and a
// gain.
double curveX(double hz)
{
    return std::log10(hz / 20.0) / 3.0;
}

double curveY(double db)
{
    return 0.5 - db / 30.0;
}

// The host's window, which follows the sizes the effect asks for.
HWND g_shotsHost = nullptr;

VstIntPtr ZUL_VSTCALL shotsHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (opcode != audioMasterSizeWindow)
        return renderHost(effect, opcode, index, value, ptr, opt);
    if (g_shotsHost)
        SetWindowPos(g_shotsHost, nullptr, 0, 0, index, static_cast<int>(value), SWP_NOMOVE | SWP_NOZORDER);
    return 1;
}

// The smallest rectangle around the pixels that differ; empty when none.
RECT differingBounds(const Capture& a, const Capture& b)
{
    RECT bounds = {0, 0, 0, 0};
    if (a.width != b.width || a.height != b.height)
        return bounds;
    bool any = false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = static_cast<size_t>(y) * a.width + x;
            if ((a.pixels[i] & 0xFFFFFF) == (b.pixels[i] & 0xFFFFFF))
                continue;
            const RECT pixel = {x, y, x + 1, y + 1};
            if (any)
                UnionRect(&bounds, &bounds, &pixel);
            else
                bounds = pixel;
            any = true;
        }
    return bounds;
}

// The rectangle, and the main window's parts it touches.
std::string regionText(AEffect* effect, const RECT& region)
{
    std::string text = std::to_string(region.left) + ", " + std::to_string(region.top) + " to " +
                       std::to_string(region.right) + ", " + std::to_string(region.bottom);
    std::string parts;
    for (const char* path : kRegionPaths) {
        ViewRect view;
        RECT part, common;
        if (!findView(effect, path, view))
            continue;
        part = {view.left, view.top, view.left + view.width, view.top + view.height};
        if (IntersectRect(&common, &part, &region))
            parts += std::string(parts.empty() ? "" : ", ") + path;
    }
    return text + (parts.empty() ? "" : " (" + parts + ")");
}

// How many pixels differ between the captures inside the views that show
// the zoom, as the effect lays them out.
long zoomPixelsDiffering(AEffect* effect, const Capture& a, const Capture& b)
{
    long count = 0;
    for (const char* path : kZoomPaths) {
        ViewRect view;
        if (findView(effect, path, view))
            count += std::max(0L, differingPixels(a, b, view));
    }
    return count;
}

double secondsNow()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

double processCpuSeconds()
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
        return 0;
    const auto seconds = [](const FILETIME& t) {
        return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// The host's loop for the measured runs: the time the editor takes on the
// window thread (every message to a window other than the host's, and the
// idle calls) and the frames the editor's window was shown, counted: the
// messages and idle calls during which the library copied pixels into it
// (EditorBlitWatch).
class FramePump {
public:
    // A pump that counts the frames looks at every copy the library makes
    // into a window; the CPU run leaves that cost out.
    FramePump(AEffect* effect, HWND host, bool countsFrames = true)
        : m_effect(effect), m_host(host), m_countsFrames(countsFrames)
    {
    }

    bool pump(DWORD milliseconds)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < milliseconds) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT)
                    return false;
                dispatch(message);
            }
            if (GetTickCount() - m_lastIdle >= kIdleIntervalMs) {
                m_lastIdle = GetTickCount();
                const double before = secondsNow();
                m_effect->dispatcher(m_effect, effEditIdle, 0, 0, nullptr, 0.0f);
                const double after = secondsNow();
                busySeconds += after - before;
                tally.addIdle(after - before);
                countFrame(after);
            }
            Sleep(1);
        }
        return true;
    }
    bool pumpUntil(const std::function<bool()>& done, DWORD limitMs)
    {
        const DWORD start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start >= limitMs || !pump(10))
                return done();
        }
        return true;
    }
    void reset()
    {
        tally.clear();
        busySeconds = 0;
        paints = 0;
        paintedRegion = {0, 0, 0, 0};
    }

    double busySeconds = 0;
    MessageTally tally;
    // Frames shown: messages and idle calls that put pixels in the window.
    int paints = 0;
    // The union of what the editor's window was given.
    RECT paintedRegion = {0, 0, 0, 0};
    // When the first frame of the editor's window was shown (0 before).
    double firstPaintEnd = 0;

private:
    void dispatch(const MSG& message)
    {
        TranslateMessage(&message);
        if (message.hwnd == m_host) {
            DispatchMessageW(&message);
            return;
        }
        const double before = secondsNow();
        DispatchMessageW(&message);
        const double after = secondsNow();
        busySeconds += after - before;
        tally.add(message, after - before);
        countFrame(after);
    }
    // The copies into the editor's window since the last look make one
    // frame; copies into other windows are another pump's.
    void countFrame(double when)
    {
        if (!m_countsFrames)
            return;
        const HWND editor = GetWindow(m_host, GW_CHILD);
        bool shown = false;
        for (const EditorBlitWatch::Copy& copy : EditorBlitWatch::take()) {
            if (!editor || copy.window != editor)
                continue;
            UnionRect(&paintedRegion, &paintedRegion, &copy.rect);
            shown = true;
        }
        if (!shown)
            return;
        ++paints;
        if (firstPaintEnd == 0)
            firstPaintEnd = when;
    }

    AEffect* m_effect;
    HWND m_host;
    bool m_countsFrames;
    DWORD m_lastIdle = 0;
};

struct ShotsOptions {
    std::string library;
    std::string folder;
    std::vector<double> scales;
    bool quick = false;
    std::string curveEditor = kCurveEditorPath;
    std::string spectrum = kSpectrumPath;
    std::string presetOpener = kDefaultPresetOpener;
    std::string bankList = kDefaultBankList;
    std::string presetList = kDefaultPresetList;
    std::string presetClose = kDefaultPresetClose;
    std::string dynamicsMode = kDefaultDynamicsMode;
};

// One scale's run: the effect, the host's window, the audio and the checks.
class ShotsRun {
public:
    ShotsRun(const ShotsOptions& options, double scale) : m_options(options), m_scale(scale) {}
    ~ShotsRun();

    // 0 when every check passed, kSkipped when the tree has no curve
    // editor yet, 1 on a fault (said on stderr).
    int run();

private:
    bool fail(const std::string& problem);
    void note(const std::string& text) { std::printf("TestHost: [%s] %s\n", scaleText(m_scale).c_str(), text.c_str()); }
    HWND editor() const { return GetWindow(m_host, GW_CHILD); }
    std::string shotPath(const std::string& state) const;
    bool capture(Capture& shot);
    bool saveShot(const std::string& state, const Capture& shot);
    bool checkErrorWindows();
    bool openEditor();
    bool waitSettled(Capture& settled);
    bool waitChangeIn(const ViewRect& view, const Capture& before, Capture& after);
    bool shootOpened();
    bool shootBands(bool& skipped);
    bool shootPopupList();
    bool shootDynamicsMode();
    bool dismissPopups(PointerGestures& gestures);
    bool shootSpectrum();
    bool shootResized();
    bool shootPreset();
    bool shootSpectrumMode();
    bool walkPanels();
    bool checkRestoredState(AEffect* restored);
    bool dragChoices(PointerGestures& gestures, HWND window, const char* path, int dy, int choices);
    bool shootReopenedAndRestored();
    bool shootRestored(const std::vector<char>& state, const Capture& first, const ViewRect* mode, Capture& restored);
    bool waitSettledOf(HWND window, FramePump& pump, AEffect* effect, Capture& settled);
    HWND clickOpen(PointerGestures& gestures, const ViewRect& opener);
    void measureFrames();
    void measureIdle();

    const ShotsOptions& m_options;
    double m_scale;
    HMODULE m_module = nullptr;
    AEffect* m_effect = nullptr;
    HWND m_host = nullptr;
    std::unique_ptr<EditorAudio> m_audio;
    std::unique_ptr<FramePump> m_pump;
    EditorWindowWatch m_watch;
    Capture m_opened;
    Capture m_beforePreset;
    double m_openCallMs = 0;
    double m_firstFrameMs = 0;
    bool m_failed = false;
};

ShotsRun::~ShotsRun()
{
    if (m_audio)
        m_audio->stop();
    if (m_effect)
        m_effect->dispatcher(m_effect, effEditClose, 0, 0, nullptr, 0.0f);
    m_audio.reset();
    if (m_host) {
        pump(100, {});
        g_shotsHost = nullptr;
        DestroyWindow(m_host);
    }
    if (m_effect)
        closeEffect(m_effect, m_module);
}

bool ShotsRun::fail(const std::string& problem)
{
    std::fprintf(stderr, "TestHost: [%s] %s\n", scaleText(m_scale).c_str(), problem.c_str());
    m_failed = true;
    return false;
}

std::string ShotsRun::shotPath(const std::string& state) const
{
    const std::string suffix = m_scale == 1.0 ? "" : "@" + scaleText(m_scale);
    return m_options.folder + "/" + state + suffix + ".png";
}

bool ShotsRun::capture(Capture& shot)
{
    return captureScreen(editor(), shot);
}

bool ShotsRun::saveShot(const std::string& state, const Capture& shot)
{
    const std::string path = shotPath(state);
    if (!writePng(shot, path))
        return fail("cannot write " + path);
    note(state + ": " + std::to_string(shot.width) + " x " + std::to_string(shot.height) + " in " + path);
    return true;
}

bool ShotsRun::checkErrorWindows()
{
    const std::vector<std::string> errors = m_watch.errorsSeen();
    for (const std::string& error : errors)
        fail("an error window opened: " + error);
    return errors.empty();
}

// The editor in a host window of the size it announces; the time the open
// call takes (the tree built) and until its window's first frame was shown.
bool ShotsRun::openEditor()
{
    std::string problem;
    m_effect = openEffect(m_options.library, m_module, problem, &shotsHost);
    if (!m_effect)
        return fail(problem);
    if (!EditorBlitWatch::install(m_module))
        return fail("the library imports no BitBlt to watch the frames by");
    ERect* rect = nullptr;
    if (m_effect->dispatcher(m_effect, effEditGetRect, 0, 0, &rect, 0.0f) != 1 || !rect)
        return fail("the effect answers no editor rectangle");
    const int width = static_cast<int>(std::lround(kUnitWidth * m_scale));
    const int height = static_cast<int>(std::lround(kUnitHeight * m_scale));
    if (rect->right - rect->left != width || rect->bottom - rect->top != height)
        return fail("the editor announces " + std::to_string(rect->right - rect->left) + " x " +
                    std::to_string(rect->bottom - rect->top) + ", not " + std::to_string(width) + " x " +
                    std::to_string(height));
    m_host = makeHostWindow(width, height);
    if (!m_host)
        return fail("cannot make the host's window");
    g_shotsHost = m_host;
    m_audio = std::make_unique<EditorAudio>(m_effect);
    m_pump = std::make_unique<FramePump>(m_effect, m_host);
    if (!m_audio->start())
        return fail("the audio thread did not start");
    const double start = secondsNow();
    if (m_effect->dispatcher(m_effect, effEditOpen, 0, 0, m_host, 0.0f) != 1 || !editor())
        return fail("the editor did not open");
    m_openCallMs = (secondsNow() - start) * 1000.0;
    if (!m_pump->pumpUntil([&] { return m_pump->firstPaintEnd > 0; }, kWaitLimitMs))
        return fail("the editor's window was never painted");
    m_firstFrameMs = (m_pump->firstPaintEnd - start) * 1000.0;
    return checkErrorWindows();
}

// Until two captures kSettleSpanMs apart are the same (the short form takes
// the picture as it is). A picture that keeps changing with no input and no
// signal is noted with where it changes, and the run goes on with the last
// capture.
bool ShotsRun::waitSettled(Capture& settled)
{
    return waitSettledOf(editor(), *m_pump, m_effect, settled);
}

bool ShotsRun::waitSettledOf(HWND window, FramePump& pump, AEffect* effect, Capture& settled)
{
    if (m_options.quick)
        return captureScreen(window, settled) || fail("the editor's window could not be captured");
    Capture previous;
    captureScreen(window, previous);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitLimitMs) {
        pump.pump(kSettleSpanMs);
        if (!captureScreen(window, settled))
            return fail("the editor's window could not be captured");
        if (samePixels(previous, settled).empty())
            return true;
        if (GetTickCount() - start >= kWaitLimitMs)
            break;
        previous = settled;
    }
    note("the picture keeps changing at " + regionText(effect, differingBounds(previous, settled)));
    return true;
}

bool ShotsRun::waitChangeIn(const ViewRect& view, const Capture& before, Capture& after)
{
    return m_pump->pumpUntil([&] { return capture(after) && differingPixels(before, after, view) > 0; }, kWaitLimitMs);
}

// Painted whole: what the screen shows is what the window paints into a
// context of the host's that starts magenta, no magenta is left and not all
// is black.
bool ShotsRun::shootOpened()
{
    Capture painted;
    m_pump->pumpUntil(
        [&] { return capturePaint(editor(), painted) && capture(m_opened) && samePixels(m_opened, painted).empty(); },
        kWaitLimitMs);
    if (std::string difference = samePixels(m_opened, painted); !difference.empty())
        return fail("the screen does not show what the editor paints: " + difference);
    if (std::string problem = paintedWhole(painted); !problem.empty())
        return fail(problem);
    const int width = static_cast<int>(std::lround(kUnitWidth * m_scale));
    const int height = static_cast<int>(std::lround(kUnitHeight * m_scale));
    if (m_opened.width != width || m_opened.height != height)
        return fail("the capture is " + std::to_string(m_opened.width) + " x " + std::to_string(m_opened.height));
    return saveShot("opened", m_opened);
}

// The five bands of the default preset dragged to new places, each seen to
// change the curve editor's pixels.
bool ShotsRun::shootBands(bool& skipped)
{
    ViewRect curve;
    if (!findView(m_effect, m_options.curveEditor, curve)) {
        note("no curve editor at " + m_options.curveEditor + " yet: bands, spectrum and preset left out");
        skipped = true;
        return true;
    }
    note("the curve editor is at " + std::to_string(curve.left) + ", " + std::to_string(curve.top) + ", " +
         std::to_string(curve.width) + " x " + std::to_string(curve.height));
    PointerGestures gestures({m_effect});
    Capture before = m_opened, after;
    for (int band = 0; band < 5; ++band) {
        const POINT from = screenPoint(curve, curveX(kDefaultBandHz[band]), curveY(0));
        const POINT to = screenPoint(curve, curveX(kBandTargets[band][0]), curveY(kBandTargets[band][1]));
        gestures.drag(from.x, from.y, to.x, to.y);
        if (!waitChangeIn(curve, before, after))
            return fail("dragging band " + std::to_string(band + 1) + " changed nothing in the curve editor");
        before = after;
    }
    // The pointer off the editor, so that no hover shows.
    gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    if (!waitSettled(after))
        return false;
    note(std::to_string(differingPixels(m_opened, after, curve)) + " pixels of the curve editor changed by the bands");
    return saveShot("bands", after) && checkErrorWindows();
}

// Pop-up windows closed by a click on the top bar's empty middle, where no
// control lies, as a user dismisses a menu.
bool ShotsRun::dismissPopups(PointerGestures& gestures)
{
    ViewRect bar;
    if (!findView(m_effect, "ui.main-window.c.top-bar", bar))
        return fail("no top bar to click beside the pop-up list");
    const POINT away = screenPoint(bar, 0.45, 0.9);
    gestures.click(away.x, away.y);
    if (!m_pump->pumpUntil([&] { return EditorWindowWatch::otherWindows(m_host).empty(); }, kWaitLimitMs))
        return fail("a click beside the pop-up list left it open");
    return true;
}

// The filter-type list opened by a right click on the third band, and by
// the band panel's Type button, each photographed open and dismissed.
bool ShotsRun::shootPopupList()
{
    ViewRect curve, type;
    if (!findView(m_effect, m_options.curveEditor, curve))
        return fail("the curve editor went from " + m_options.curveEditor);
    PointerGestures gestures({m_effect});
    const POINT band = screenPoint(curve, curveX(kBandTargets[2][0]), curveY(kBandTargets[2][1]));
    struct Opening {
        const char* state;
        std::function<void()> open;
    };
    const Opening openings[] = {
        {"popup-list", [&] { gestures.rightClick(band.x, band.y); }},
        {"popup-type",
         [&] {
             if (findView(m_effect, kTypeButtonPath, type)) {
                 const POINT at = screenPoint(type, 0.5, 0.5);
                 gestures.click(at.x, at.y);
             }
         }},
    };
    for (const Opening& opening : openings) {
        opening.open();
        if (!m_pump->pumpUntil([&] { return !EditorWindowWatch::otherWindows(m_host).empty(); }, kWaitLimitMs))
            return fail(std::string("no pop-up list opened for ") + opening.state);
        gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
        Capture shot;
        if (!waitSettled(shot) || !saveShot(opening.state, shot) || !dismissPopups(gestures))
            return false;
    }
    return checkErrorWindows();
}

// A dynamics mode chosen on the band panel's mode control: the second item
// of the list it opens (or its next value, when it opens none).
bool ShotsRun::shootDynamicsMode()
{
    ViewRect mode;
    if (!findView(m_effect, m_options.dynamicsMode, mode)) {
        note("no dynamics mode control at " + m_options.dynamicsMode + " yet: dynamics left out");
        return true;
    }
    Capture before, after;
    capture(before);
    PointerGestures gestures({m_effect});
    // The list the control opens; none opened, the click stepped the value.
    if (const HWND window = clickOpen(gestures, mode)) {
        RECT list;
        GetWindowRect(window, &list);
        const int row = static_cast<int>(std::lround(kListRowUnits * m_scale));
        gestures.click((list.left + list.right) / 2, list.top + row + row / 2);
    }
    if (!waitChangeIn(wholeOf(before, editor()), before, after))
        return fail("choosing a dynamics mode changed nothing in the editor");
    gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    return waitSettled(after) && saveShot("dynamics", after) && checkErrorWindows();
}

// With the audio playing the spectrum and the meters move: two frames
// differ inside the spectrum.
bool ShotsRun::shootSpectrum()
{
    ViewRect spectrum;
    Capture silent, first, second;
    capture(silent);
    m_audio->setSignalOn(true);
    if (!findView(m_effect, m_options.spectrum, spectrum)) {
        note("no spectrum at " + m_options.spectrum + " yet: the whole window is watched");
        spectrum = wholeOf(silent, editor());
    }
    if (!waitChangeIn(spectrum, silent, first))
        return fail("the spectrum does not move with the audio playing");
    if (!waitChangeIn(spectrum, first, second))
        return fail("the spectrum stands still between two frames with the audio playing");
    note(std::to_string(differingPixels(first, second, spectrum)) +
         " pixels of the spectrum differ between two frames");
    ViewRect meters;
    if (findView(m_effect, kMeterColumnPath, meters))
        note(std::to_string(differingPixels(silent, second, meters)) + " pixels of the meter column moved");
    return saveShot("spectrum", second) && checkErrorWindows();
}

// The grip dragged to 870 x 710 units: the host's window follows the size
// the effect asks for, and the editor's panels share the new width.
bool ShotsRun::shootResized()
{
    const int fromWidth = static_cast<int>(std::lround(kUnitWidth * m_scale));
    const int fromHeight = static_cast<int>(std::lround(kUnitHeight * m_scale));
    const int toWidth = static_cast<int>(std::lround(kResizedWidth * m_scale));
    const int toHeight = static_cast<int>(std::lround(kResizedHeight * m_scale));
    const ViewRect whole = {0, 0, fromWidth, fromHeight, editor()};
    const POINT grip =
        screenPoint(whole, 1.0 - kGripFromRight * m_scale / fromWidth, 1.0 - kGripFromBottom * m_scale / fromHeight);
    PointerGestures gestures({m_effect});
    gestures.drag(grip.x, grip.y, grip.x + toWidth - fromWidth, grip.y + toHeight - fromHeight);
    RECT rect = {0, 0, 0, 0};
    const auto resized = [&] {
        return GetWindowRect(editor(), &rect) && rect.right - rect.left == toWidth &&
               rect.bottom - rect.top == toHeight;
    };
    if (!m_pump->pumpUntil(resized, kWaitLimitMs))
        return fail("the grip left the editor at " + std::to_string(rect.right - rect.left) + " x " +
                    std::to_string(rect.bottom - rect.top) + ", not " + std::to_string(toWidth) + " x " +
                    std::to_string(toHeight));
    gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    Capture shot;
    return waitSettled(shot) && saveShot("resized", shot) && checkErrorWindows();
}

// A click in the middle of the opener; the window it opened, or null.
HWND ShotsRun::clickOpen(PointerGestures& gestures, const ViewRect& opener)
{
    const POINT at = screenPoint(opener, 0.5, 0.5);
    gestures.click(at.x, at.y);
    std::vector<HWND> popups;
    m_pump->pumpUntil([&] { return !(popups = EditorWindowWatch::otherWindows(m_host)).empty(); }, kWaitLimitMs);
    return popups.empty() ? nullptr : popups.front();
}

// The Spectrum Mode Editor opened from the EQ frame, its smoothing dragged
// wider; closed, the gain range dragged wider too: the running spectrum
// filled and smoothed under a curve editor that spans more gain.
bool ShotsRun::shootSpectrumMode()
{
    ViewRect opener, range;
    if (!findView(m_effect, kSpectrumModeOpener, opener) || !findView(m_effect, kGainRange, range)) {
        note(std::string("no spectrum mode opener at ") + kSpectrumModeOpener + " yet: spectrum mode left out");
        return true;
    }
    PointerGestures gestures({m_effect});
    const HWND window = clickOpen(gestures, opener);
    if (!window)
        return fail(std::string("a click on ") + kSpectrumModeOpener + " opened no window");
    note("the spectrum mode editor opened: \"" + EditorWindowWatch::titleOf(window) + "\"");
    ViewRect smoothing, close;
    m_pump->pumpUntil([&] { return findView(m_effect, kSpectrumModeSmoothing, smoothing); }, kWaitLimitMs);
    if (!findView(m_effect, kSpectrumModeSmoothing, smoothing) || !findView(m_effect, kSpectrumModeClose, close))
        return fail(std::string("the spectrum mode editor has no smoothing at ") + kSpectrumModeSmoothing);
    // Fill off and on again, smoothing four choices wider: past the point
    // where the editor puts the pointer back.
    if (!dragChoices(gestures, window, kSpectrumModeFill, 1, 1) ||
        !dragChoices(gestures, window, kSpectrumModeFill, -1, 1) ||
        !dragChoices(gestures, window, kSpectrumModeSmoothing, -1, 4))
        return false;
    Capture after;
    gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    m_pump->pump(kSettleSpanMs);
    captureScreen(window, after);
    saveShot("spectrum-mode-editor", after);
    const POINT closeAt = screenPoint(close, 0.5, 0.5);
    gestures.click(closeAt.x, closeAt.y);
    if (!m_pump->pumpUntil([&] { return EditorWindowWatch::otherWindows(m_host).empty(); }, kWaitLimitMs))
        return fail("the spectrum mode editor's close button left its window open");
    Capture narrow, wide;
    capture(narrow);
    const POINT rangeAt = screenPoint(range, 0.5, 0.5);
    gestures.drag(rangeAt.x, rangeAt.y, rangeAt.x, rangeAt.y - static_cast<int>(std::lround(60 * m_scale)));
    if (!waitChangeIn(wholeOf(narrow, editor()), narrow, wide))
        return fail("dragging the gain range changed nothing in the editor");
    gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    m_pump->pump(kSettleSpanMs);
    capture(wide);
    if (!saveShot("spectrum-display", wide))
        return false;
    ViewRect pan;
    if (!findView(m_effect, kSpectrumPan, pan)) {
        note(std::string("no spectrum pan at ") + kSpectrumPan + " yet: zoomed left out");
        return checkErrorWindows();
    }
    // A right-button drag left and down on the pan zooms into the middle of
    // the frequency and spectrum level axes.
    Capture zoomed;
    const POINT panAt = screenPoint(pan, 0.5, 0.5);
    const int reach = static_cast<int>(std::lround(60 * m_scale));
    gestures.drag(panAt.x, panAt.y, panAt.x - reach, panAt.y + reach, 10, true);
    if (!waitChangeIn(wholeOf(wide, editor()), wide, zoomed))
        return fail("a right-button drag on the spectrum's pan changed nothing in the editor");
    gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    m_pump->pump(kSettleSpanMs);
    capture(zoomed);
    return saveShot("spectrum-zoomed", zoomed) && checkErrorWindows();
}

// The top bar's lists, windows, buttons and switches and the freeze, used
// as a producer uses them with the spectrum running (PanelWalk.h); the
// dynamics mode chosen last is the edit that undo takes back.
bool ShotsRun::walkPanels()
{
    PanelWalk::Run run;
    run.effect = m_effect;
    run.host = m_host;
    run.pumpUntil = [this](const std::function<bool()>& done) { return m_pump->pumpUntil(done, kWaitLimitMs); };
    run.pump = [this](DWORD milliseconds) { m_pump->pump(milliseconds); };
    run.saveShot = [this](const std::string& state, const Capture& shot) { return saveShot(state, shot); };
    run.note = [this](const std::string& text) { note(text); };
    run.fail = [this](const std::string& problem) { return fail(problem); };
    return PanelWalk(std::move(run)).walk() && checkErrorWindows();
}

// A row of the Spectrum Mode Editor dragged with the mouse as a device
// moves it, a pixel at a time up (dy -1) or down, through so many choices:
// each shows (the row's picture changes) within a choice's distance of the
// one before, whatever the row's number of choices.
bool ShotsRun::dragChoices(PointerGestures& gestures, HWND window, const char* path, int dy, int choices)
{
    ViewRect row;
    if (!findView(m_effect, path, row))
        return fail(std::string("the spectrum mode editor has no row at ") + path);
    const POINT at = screenPoint(row, 0.5, 0.5);
    gestures.leftDown(at.x, at.y);
    m_pump->pump(kSettleSpanMs);
    Capture last, now;
    captureScreen(window, last);
    for (int choice = 1; choice <= choices; ++choice) {
        const int reach = gestures.mouseUntil(dy, kPixelsPerChoice + kFramePixels, [&] {
            return captureScreen(window, now) && differingPixels(last, now, row) > 0;
        });
        if (reach == 0) {
            gestures.leftUp();
            return fail(std::string("a drag of ") + std::to_string(kPixelsPerChoice + kFramePixels) +
                        " pixels with relative moves stepped no choice of " + path);
        }
        note(std::string("a choice of ") + path + " after " + std::to_string(reach) + " pixels of relative moves");
        last = now;
    }
    gestures.leftUp();
    return true;
}

// With the chosen dynamics mode and the zoomed view, silence playing: the
// editor closed and opened again shows the zoom as it did; a new instance
// given the state (effGetChunk, effSetChunk) opens on it, and shows it
// again when its editor is closed and opened again. What the restored
// editor shows of the mode and the zoom beside the first one is noted.
bool ShotsRun::shootReopenedAndRestored()
{
    PointerGestures gestures({m_effect});
    gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    m_audio->setSignalOn(false);
    Capture closed, reopened, restored;
    if (!waitSettled(closed))
        return false;
    ViewRect mode;
    const bool hasMode = findView(m_effect, m_options.dynamicsMode, mode);
    void* chunk = nullptr;
    const VstIntPtr size = m_effect->dispatcher(m_effect, effGetChunk, 0, 0, &chunk, 0.0f);
    if (size <= 0 || !chunk)
        return fail("the effect gives no state to restore");
    const std::vector<char> state(static_cast<const char*>(chunk), static_cast<const char*>(chunk) + size);
    m_effect->dispatcher(m_effect, effEditClose, 0, 0, nullptr, 0.0f);
    m_pump->pump(100);
    if (!shootRestored(state, closed, hasMode ? &mode : nullptr, restored))
        return false;
    m_pump->firstPaintEnd = 0;
    if (m_effect->dispatcher(m_effect, effEditOpen, 0, 0, m_host, 0.0f) != 1 || !editor())
        return fail("the editor did not open again");
    if (!m_pump->pumpUntil([&] { return m_pump->firstPaintEnd > 0; }, kWaitLimitMs))
        return fail("the reopened editor's window was never painted");
    if (!waitSettled(reopened) || !saveShot("reopened", reopened))
        return false;
    if (const long differing = zoomPixelsDiffering(m_effect, closed, reopened); differing != 0)
        return fail("the reopened editor shows the zoom otherwise: " + std::to_string(differing) +
                    " pixels of the scroller bars and scales differ");
    note(std::to_string(differingPixels(closed, reopened, wholeOf(closed, editor()))) +
         " pixels of the whole editor differ after it was closed and opened again");
    m_audio->setSignalOn(true);
    return checkErrorWindows();
}

// A new instance given the state, its editor in a host window of its own:
// photographed as it opens ("restored") and once closed and opened again
// ("restored-reopened"), which must show the same zoom.
bool ShotsRun::shootRestored(const std::vector<char>& state, const Capture& first, const ViewRect* mode,
                             Capture& restored)
{
    HMODULE module = nullptr;
    std::string problem;
    AEffect* effect = openEffect(m_options.library, module, problem, &renderHost);
    if (!effect)
        return fail("no new instance to restore into: " + problem);
    EditorBlitWatch::install(module);
    std::vector<char> chunk = state;
    const bool accepted =
        effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(), 0.0f) == 1;
    const int width = static_cast<int>(std::lround(kUnitWidth * m_scale));
    const int height = static_cast<int>(std::lround(kUnitHeight * m_scale));
    const HWND host = accepted ? makeHostWindow(width, height) : nullptr;
    bool passed = accepted && host;
    if (!passed)
        fail(accepted ? "cannot make the restored instance's window" : "the new instance refused the state");
    {
        EditorAudio audio(effect);
        FramePump pump(effect, host);
        Capture again;
        const auto openAndShoot = [&](const char* state, Capture& shot) {
            pump.firstPaintEnd = 0;
            if (effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f) != 1 || !GetWindow(host, GW_CHILD))
                return fail(std::string("the restored instance's editor did not open for ") + state);
            if (!pump.pumpUntil([&] { return pump.firstPaintEnd > 0; }, kWaitLimitMs))
                return fail(std::string("the restored instance's editor was never painted for ") + state);
            return waitSettledOf(GetWindow(host, GW_CHILD), pump, effect, shot) && saveShot(state, shot);
        };
        passed = passed && audio.start() && openAndShoot("restored", restored);
        if (passed) {
            // The restored instance shows the zoom and the dynamics mode of the one whose state it took.
            const long zoomDiffering = zoomPixelsDiffering(effect, first, restored);
            const long modeDiffering = mode ? differingPixels(first, restored, *mode) : 0;
            note(std::to_string(zoomDiffering) +
                 " pixels of the scroller bars and scales differ between the first editor and the restored one");
            note(std::to_string(modeDiffering) +
                 " pixels of the dynamics mode differ between the first editor and the restored one");
            if (zoomDiffering != 0 || modeDiffering != 0)
                passed = fail("the restored instance does not show the zoom and dynamics mode of the state it took");
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
            pump.pump(100);
            passed = openAndShoot("restored-reopened", again);
        }
        if (passed && zoomPixelsDiffering(effect, restored, again) != 0)
            passed = fail("the restored editor opened again shows the zoom otherwise: " +
                          std::to_string(zoomPixelsDiffering(effect, restored, again)) + " pixels differ");
        audio.stop();
        passed = passed && checkRestoredState(effect);
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        pump.pump(100);
    }
    if (host)
        DestroyWindow(host);
    closeEffect(effect, module);
    return passed && checkErrorWindows();
}

// The project as a host restores it: the new instance's host parameters
// are the first one's, and the same signal sounds the same through both.
bool ShotsRun::checkRestoredState(AEffect* restored)
{
    if (restored->numParams != m_effect->numParams)
        return fail("the restored instance has " + std::to_string(restored->numParams) + " host parameters");
    for (VstInt32 i = 0; i < m_effect->numParams; ++i) {
        if (m_effect->getParameter(m_effect, i) == restored->getParameter(restored, i))
            continue;
        char name[256] = {};
        m_effect->dispatcher(m_effect, effGetParamName, i, 0, name, 0.0f);
        return fail(std::string("the restored instance's host parameter ") + name + " is " +
                    std::to_string(restored->getParameter(restored, i)) + ", not " +
                    std::to_string(m_effect->getParameter(m_effect, i)));
    }
    m_audio->stop();
    const double difference = soundDifference(m_effect, restored, EditorAudio::kRate, EditorAudio::kBlockFrames);
    if (!m_audio->start())
        return fail("the audio thread did not start again");
    char text[200];
    std::snprintf(text, sizeof(text),
                  "the restored instance has the first one's %d host parameters; its sound "
                  "differs from the first one's by at most %.3g",
                  m_effect->numParams, difference);
    note(text);
    return difference <= 1e-6 || fail("the restored instance does not sound as the first one");
}

// The preset manager opened from its control; a click on its bank list's
// second row ("Factory ROM") shows that bank's presets, a double click on
// the third of them activates it, which the editor shows.
bool ShotsRun::shootPreset()
{
    ViewRect opener;
    if (!findView(m_effect, m_options.presetOpener, opener)) {
        note("no preset manager opener at " + m_options.presetOpener + " yet: preset left out");
        return true;
    }
    capture(m_beforePreset);
    PointerGestures gestures({m_effect});
    const POINT at = screenPoint(opener, 0.5, 0.5);
    const HWND manager = clickOpen(gestures, opener);
    if (!manager)
        return fail("a click on " + m_options.presetOpener + " opened no window");
    note("the preset manager opened: \"" + EditorWindowWatch::titleOf(manager) + "\"");
    ViewRect banks, presets;
    Capture managerShot, managerBefore;
    m_pump->pumpUntil([&] { return findView(m_effect, m_options.presetList, presets); }, kWaitLimitMs);
    const bool hasLists =
        findView(m_effect, m_options.bankList, banks) && findView(m_effect, m_options.presetList, presets);
    if (!hasLists || banks.window != manager || presets.window != manager) {
        if (captureScreen(manager, managerShot))
            saveShot("preset-manager", managerShot);
        return fail("the preset manager has no lists at " + m_options.bankList + " and " + m_options.presetList);
    }
    const int row = static_cast<int>(std::lround(kListRowUnits * m_scale));
    captureScreen(manager, managerBefore);
    const POINT bank = screenPoint(banks, 0.5, 0.0);
    gestures.click(bank.x, bank.y + row + row / 2);
    if (!m_pump->pumpUntil(
            [&] {
                return captureScreen(manager, managerShot) &&
                       differingPixels(managerBefore, managerShot, wholeOf(managerShot, manager)) > 0;
            },
            kWaitLimitMs))
        return fail("a click on the bank list's second row changed nothing in the preset manager");
    const POINT preset = screenPoint(presets, 0.5, 0.0);
    gestures.doubleClick(preset.x, preset.y + 2 * row + row / 2);
    Capture after;
    if (!waitChangeIn(wholeOf(m_beforePreset, editor()), m_beforePreset, after))
        return fail("activating a preset changed nothing in the editor");
    if (captureScreen(manager, managerShot))
        saveShot("preset-manager", managerShot);
    // The manager closed with its own button, so that the picture shows the
    // preset; then opened again, for the host to close the editor with it
    // open.
    ViewRect close;
    if (!findView(m_effect, m_options.presetClose, close) || close.window != manager)
        return fail("the preset manager has no close button at " + m_options.presetClose);
    const POINT closeAt = screenPoint(close, 0.5, 0.5);
    gestures.click(closeAt.x, closeAt.y);
    if (!m_pump->pumpUntil([&] { return EditorWindowWatch::otherWindows(m_host).empty(); }, kWaitLimitMs))
        return fail("the preset manager's close button left its window open");
    if (!waitSettled(after) || !saveShot("preset", after))
        return false;
    gestures.click(at.x, at.y);
    if (!m_pump->pumpUntil([&] { return !EditorWindowWatch::otherWindows(m_host).empty(); }, kWaitLimitMs))
        return fail("the preset manager did not open again");
    return checkErrorWindows();
}

// The editor's time per frame shown, with the spectrum and meters running,
// next to copies of a back buffer of the editor's size into its window.
void ShotsRun::measureFrames()
{
    constexpr DWORD kMeasureMs = 3000;
    constexpr int kCopies = 50;
    m_pump->reset();
    m_pump->pump(kMeasureMs);
    const double frameMs = m_pump->paints ? m_pump->busySeconds * 1000.0 / m_pump->paints : 0;
    const double framesPerSecond = m_pump->paints * 1000.0 / kMeasureMs;
    RECT client;
    GetClientRect(editor(), &client);
    MemorySurface surface;
    surface.make(client.right, client.bottom);
    HDC window = GetDC(editor());
    const double start = secondsNow();
    for (int i = 0; i < kCopies; ++i) {
        BitBlt(window, 0, 0, client.right, client.bottom, surface.context, 0, 0, SRCCOPY);
        GdiFlush();
    }
    const double copyMs = (secondsNow() - start) * 1000.0 / kCopies;
    ReleaseDC(editor(), window);
    const RECT painted = m_pump->paintedRegion;
    InvalidateRect(editor(), nullptr, FALSE);
    char line[320];
    std::snprintf(line, sizeof(line),
                  "figures: open call %.1f ms, first frame on the screen %.1f ms; with audio %.1f frames/s, %.3f ms "
                  "per frame; one full-window copy %.3f ms; frame / copy %.2f",
                  m_openCallMs, m_firstFrameMs, framesPerSecond, frameMs, copyMs, copyMs > 0 ? frameMs / copyMs : 0);
    note(line + std::string(", painting ") + regionText(m_effect, painted));
}

// Once the signal stopped (the host still processing silence) and the
// picture settled, an idle editor paints nothing; nor once the host stops
// processing.
void ShotsRun::measureIdle()
{
    constexpr DWORD kIdleMs = 2000;
    m_audio->setSignalOn(false);
    Capture settled;
    sendPointer(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2, 0);
    for (const char* state : {"silence playing", "processing stopped"}) {
        if (!waitSettled(settled))
            return;
        m_pump->reset();
        m_pump->pump(kIdleMs);
        char line[200];
        std::snprintf(line, sizeof(line),
                      "figures: idle with %s, %d frames shown in %lu ms, %.3f ms of the window thread", state,
                      m_pump->paints, static_cast<unsigned long>(kIdleMs), m_pump->busySeconds * 1000.0);
        note(line + (m_pump->paints ? ", painting " + regionText(m_effect, m_pump->paintedRegion) : std::string()));
        m_audio->stop();
    }
}

int ShotsRun::run()
{
    if (!setUIScaleItem(scaleText(m_scale)))
        return fail("cannot write the ui-scale item"), 1;
    bool skipped = false;
    if (!openEditor() || !shootOpened() || !shootBands(skipped))
        return 1;
    if (skipped)
        return checkErrorWindows() ? kSkipped : 1;
    if (!shootPopupList() || !shootDynamicsMode() || !shootSpectrum() || !walkPanels() || !shootSpectrumMode() ||
        !shootReopenedAndRestored())
        return 1;
    if (!m_options.quick)
        measureFrames();
    if (!shootResized() || !shootPreset())
        return 1;
    if (!m_options.quick)
        measureIdle();
    // The host closes the editor with the preset manager still open, as a
    // user closing the host's window does: every window of the editor goes.
    m_audio->stop();
    m_effect->dispatcher(m_effect, effEditClose, 0, 0, nullptr, 0.0f);
    m_pump->pump(200);
    if (editor())
        return fail("the closed editor left its window"), 1;
    if (const std::vector<HWND> left = EditorWindowWatch::otherWindows(m_host); !left.empty())
        return fail("the closed editor left the window \"" + EditorWindowWatch::titleOf(left.front()) + "\" open"), 1;
    return checkErrorWindows() && !m_failed ? 0 : 1;
}

int runShots(const ShotsOptions& options)
{
    CreateDirectoryA(options.folder.c_str(), nullptr);
    const std::string previousScale = uiScaleItem();
    int result = 0;
    for (double scale : options.scales) {
        const int scaleResult = ShotsRun(options, scale).run();
        if (scaleResult == 1 || (scaleResult == kSkipped && result == 0))
            result = scaleResult;
    }
    setUIScaleItem(previousScale);
    if (result == 0)
        std::printf("TestHost: the editor was photographed in every state at every scale\n");
    else if (result == kSkipped)
        std::printf("TestHost: the editor's tree has no curve editor yet: only the opened states were checked\n");
    return result;
}

// A server's share of a core with the host alone and with the editor open,
// from its process times before and after each run.
void reportServer(const char* name, const ServerTimes before[2], const ServerTimes after[2], const double wall[2],
                  double ServerTimes::*seconds)
{
    std::string shares[2];
    for (int open = 0; open < 2; ++open)
        shares[open] = addedShare(before[open].*seconds, after[open].*seconds, wall[open]);
    std::string added = "not seen";
    if (shares[0] != "not seen" && shares[1] != "not seen") {
        const double alone = (after[0].*seconds - before[0].*seconds) / wall[0];
        const double open = (after[1].*seconds - before[1].*seconds) / wall[1];
        char text[32];
        std::snprintf(text, sizeof(text), "%+.2f %%", (open - alone) * 100.0);
        added = text;
    }
    std::printf("TestHost: the %s with the host alone %s of one core, with the editor open %s, added by the editor "
                "%s\n",
                name, shares[0].c_str(), shares[1].c_str(), added.c_str());
}

// The process's CPU time with the host alone, then with the editor open,
// audio playing in both; the wineserver's and the X server's too, where
// their /proc files can be read.
int runCpu(const std::string& library, double scale, int seconds)
{
    const std::string previousScale = uiScaleItem();
    setUIScaleItem(scaleText(scale));
    HMODULE module = nullptr;
    std::string problem;
    AEffect* effect = openEffect(library, module, problem);
    if (!effect) {
        std::fprintf(stderr, "TestHost: %s\n", problem.c_str());
        return 1;
    }
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    const HWND host = makeHostWindow(rect ? rect->right : kUnitWidth, rect ? rect->bottom : kUnitHeight);
    double percent[2] = {}, audioPercent[2] = {}, windowPercent[2] = {};
    ServerTimes serversBefore[2], serversAfter[2];
    double wall[2] = {};
    MessageTally tally;
    {
        EditorAudio audio(effect);
        audio.setSignalOn(true);
        audio.start();
        FramePump loop(effect, host, false);
        for (int open = 0; open < 2; ++open) {
            if (open)
                effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f);
            loop.pump(1000);
            serversBefore[open] = ServerTimes::now();
            loop.reset();
            const double cpu = processCpuSeconds(), start = secondsNow();
            const double audioCpu = audio.cpuSeconds(), windowCpu = threadCpuSeconds(GetCurrentThread());
            loop.pump(static_cast<DWORD>(seconds) * 1000);
            wall[open] = secondsNow() - start;
            percent[open] = (processCpuSeconds() - cpu) / wall[open] * 100.0;
            audioPercent[open] = (audio.cpuSeconds() - audioCpu) / wall[open] * 100.0;
            windowPercent[open] = (threadCpuSeconds(GetCurrentThread()) - windowCpu) / wall[open] * 100.0;
            serversAfter[open] = ServerTimes::now();
        }
        tally = loop.tally;
        audio.stop();
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    }
    pump(100, {});
    DestroyWindow(host);
    closeEffect(effect, module);
    setUIScaleItem(previousScale);
    std::printf("TestHost: CPU over %d s at scale %s with audio playing: host alone %.2f %% of one core, with the "
                "editor open %.2f %%, the editor's share %.2f %%\n",
                seconds, scaleText(scale).c_str(), percent[0], percent[1], percent[1] - percent[0]);
    reportServer("wineserver", serversBefore, serversAfter, wall, &ServerTimes::wineserver);
    reportServer("X server", serversBefore, serversAfter, wall, &ServerTimes::xServer);
    std::printf("TestHost: of the process, the window thread %.2f %% and %.2f %%, the audio thread %.2f %% and "
                "%.2f %%\n",
                windowPercent[0], windowPercent[1], audioPercent[0], audioPercent[1]);
    std::printf("TestHost: what the window thread handled for the editor:\n");
    tally.print(wall[1]);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: TestHost --editor-shots <plug-in.dll> <folder> [--scale S]... [--quick] "
                         "[--curve-editor PATH] [--spectrum PATH] [--preset-opener PATH] [--bank-list PATH] "
                         "[--preset-list PATH] [--dynamics-mode PATH]\n"
                         "       TestHost --editor-cpu <plug-in.dll> [--scale S] [--seconds N]\n");
    return 2;
}

} // namespace

bool runEditorShotsMode(int argc, char** argv, int& exitCode)
{
    if (argc < 3)
        return false;
    const std::string mode = argv[1];
    if (mode == "--editor-cpu") {
        double scale = 1.5;
        int seconds = 30;
        for (int i = 3; i < argc; ++i) {
            const std::string option = argv[i];
            if (option == "--scale" && i + 1 < argc)
                scale = std::atof(argv[++i]);
            else if (option == "--seconds" && i + 1 < argc)
                seconds = std::atoi(argv[++i]);
            else
                return exitCode = usage(), true;
        }
        exitCode = runCpu(argv[2], scale, seconds);
        return true;
    }
    if (mode != "--editor-shots" || argc < 4)
        return false;
    ShotsOptions options;
    options.library = argv[2];
    options.folder = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--scale" && i + 1 < argc)
            options.scales.push_back(std::atof(argv[++i]));
        else if (option == "--quick")
            options.quick = true;
        else if (option == "--curve-editor" && i + 1 < argc)
            options.curveEditor = argv[++i];
        else if (option == "--spectrum" && i + 1 < argc)
            options.spectrum = argv[++i];
        else if (option == "--preset-opener" && i + 1 < argc)
            options.presetOpener = argv[++i];
        else if (option == "--bank-list" && i + 1 < argc)
            options.bankList = argv[++i];
        else if (option == "--preset-list" && i + 1 < argc)
            options.presetList = argv[++i];
        else if (option == "--dynamics-mode" && i + 1 < argc)
            options.dynamicsMode = argv[++i];
        else
            return exitCode = usage(), true;
    }
    if (options.scales.empty())
        options.scales = {1.0, 1.5};
    exitCode = runShots(options);
    return true;
}

} // namespace testhost
