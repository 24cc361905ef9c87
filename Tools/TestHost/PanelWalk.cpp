#include "PanelWalk.h"

#include "EditorWindowWatch.h"
#include "FileDialogAnswer.h"
#include "Settings.h"
#include "UIScaleItem.h"

#include "VST/VSTOpcodes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testhost {

namespace {

using namespace zul::vst;

const char kTopBar[] = "ui.main-window.c.top-bar";
const char kPresets[] = "ui.main-window.c.top-bar.presets.";
const char kControls[] = "ui.main-window.c.top-bar.controls.";
const char kFreeze[] = "ui.main-window.c.eq-frame.tools.freeze";
const char kSnapshots[] = "ui.main-window.c.eq-frame.tools.snapshots";
const char kManager[] = "ui.main-window.c.top-bar.presets.row2.preset-manager";
const char kManagerWindow[] = "ui.main-window.c.top-bar.presets.row2.preset-manager.*.";
// The rows of the manager's lists are about this high, in units.
constexpr double kListRowUnits = 16;
const char kSnapshotSlots[] = "ui.main-window.c.eq-frame.tools.snapshots.*.c.v.title-frame.view";
const char kSpectrum[] = "ui.main-window.c.eq-frame.eq-parametric.main-container.spectrum-container";
// A frozen spectrum stays as it is over this time while the audio plays.
constexpr DWORD kHeldSpanMs = 600;
// A knob drag is watched over stretches of this many pixels.
constexpr int kKnobStretch = 20;
// The scale selector's buttons, 80%, 100% and 125%, share its width.
constexpr double kScale100 = 0.5, kScale125 = 5.0 / 6.0;

std::string under(const char* prefix, const char* path)
{
    return std::string(prefix) + path;
}

} // namespace

PanelWalk::PanelWalk(Run run) : m_run(std::move(run)), m_gestures({m_run.effect}) {}

bool PanelWalk::walk()
{
    const Panel panels[] = {
        {"presets-list", "row1.quick-preset-list", nullptr},
        {"routing-list", "row2.routing.quick-preset-list", nullptr},
        {"global-settings", "row2.global-settings", "row2.global-settings.*.close-row.close"},
    };
    for (const Panel& panel : panels)
        if (!openAndClose({panel.shot, under(kPresets, panel.opener).c_str(),
                           panel.closer ? under(kPresets, panel.closer).c_str() : nullptr}))
            return false;
    const std::string history = under(kControls, "history.button-select");
    return openAndClose({"history-list", history.c_str(), nullptr}) && undoAndRedo() && compareStates() && bypass() &&
           oversampling() && gainKnob() && scale() && palette() && freeze() && snapshots() && managerFiles();
}

bool PanelWalk::view(const std::string& path, ViewRect& found)
{
    return findView(m_run.effect, path, found) || m_run.fail("the editor has no view at " + path);
}

bool PanelWalk::clickOn(const std::string& path, double fx, double fy)
{
    ViewRect found;
    if (!view(path, found))
        return false;
    const POINT at = screenPoint(found, fx, fy);
    m_gestures.click(at.x, at.y);
    return true;
}

void PanelWalk::pointerAway()
{
    m_gestures.moveTo(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
}

// The picture once two captures a moment apart agree in the part that
// shows what the step did (the top bar, for the editor's own steps: the
// spectrum and the meters run on).
bool PanelWalk::settledShot(HWND window, const std::string& shot)
{
    ViewRect still;
    const bool editorShot = window == editor();
    if (editorShot && !view(kTopBar, still))
        return false;
    Capture previous, now;
    captureScreen(window, previous);
    m_run.pumpUntil([&] {
        m_run.pump(200);
        const bool captured = captureScreen(window, now);
        const bool same =
            captured && (editorShot ? differingPixels(previous, now, still) == 0 : samePixels(previous, now).empty());
        previous = now;
        return same;
    });
    return m_run.saveShot(shot, now);
}

bool PanelWalk::openAndClose(const Panel& panel)
{
    if (!clickOn(panel.opener))
        return false;
    std::vector<HWND> opened;
    if (!m_run.pumpUntil([&] { return !(opened = EditorWindowWatch::otherWindows(m_run.host)).empty(); }))
        return m_run.fail(std::string("a click on ") + panel.opener + " opened nothing");
    m_run.note(std::string(panel.shot) + " opened: \"" + EditorWindowWatch::titleOf(opened.front()) + "\"");
    pointerAway();
    if (!settledShot(opened.front(), panel.shot))
        return false;
    if (panel.closer) {
        if (!clickOn(panel.closer))
            return false;
    } else {
        ViewRect bar;
        if (!view(kTopBar, bar))
            return false;
        const POINT away = screenPoint(bar, 0.45, 0.9);
        m_gestures.click(away.x, away.y);
    }
    if (!m_run.pumpUntil([&] { return EditorWindowWatch::otherWindows(m_run.host).empty(); }))
        return m_run.fail(std::string(panel.shot) + " did not close");
    return true;
}

std::vector<float> PanelWalk::hostValues() const
{
    std::vector<float> values;
    for (VstInt32 i = 0; i < m_run.effect->numParams; ++i)
        values.push_back(m_run.effect->getParameter(m_run.effect, i));
    return values;
}

float PanelWalk::hostValue(const char* name) const
{
    const int index = findParam(m_run.effect, name);
    return index < 0 ? -1.0f : m_run.effect->getParameter(m_run.effect, index);
}

bool PanelWalk::waitHostValues(const std::function<bool(const std::vector<float>&)>& done, const std::string& what)
{
    return m_run.pumpUntil([&] { return done(hostValues()); }) || m_run.fail(what);
}

// The last edit (the run's earlier gestures made some) taken back and done
// again, as the host's parameters show.
bool PanelWalk::undoAndRedo()
{
    const std::vector<float> edited = hostValues();
    if (!clickOn(under(kControls, "history.button-undo")) ||
        !waitHostValues([&](const std::vector<float>& now) { return now != edited; }, "undo changed no parameter"))
        return false;
    return clickOn(under(kControls, "history.button-redo")) &&
           waitHostValues([&](const std::vector<float>& now) { return now == edited; },
                          "redo did not bring the edit back");
}

// A copied to B, B shown with A's values, B reset to the defaults, A shown
// again with its own values.
bool PanelWalk::compareStates()
{
    const std::vector<float> a = hostValues();
    const std::string ab = under(kControls, "buttons.ab");
    if (!clickOn(under(kControls, "buttons.copy")) || !clickOn(ab) ||
        !waitHostValues([&](const std::vector<float>& now) { return now == a; }, "B does not hold A's copy"))
        return false;
    m_run.pump(300);
    if (hostValues() != a)
        return m_run.fail("B changed from A's copy by itself");
    if (!clickOn(under(kControls, "buttons.reset")) ||
        !waitHostValues([&](const std::vector<float>& now) { return now != a; }, "Reset left B as it was"))
        return false;
    pointerAway();
    if (!settledShot(editor(), "state-b-reset") || !clickOn(ab))
        return false;
    return waitHostValues([&](const std::vector<float>& now) { return now == a; }, "A did not come back as it was");
}

bool PanelWalk::bypass()
{
    const float before = hostValue("Bypass");
    const std::string button = under(kControls, "bypass-row.bypass");
    if (before < 0)
        return m_run.fail("the effect has no host parameter \"Bypass\"");
    if (!clickOn(button) || !m_run.pumpUntil([&] { return hostValue("Bypass") != before; }))
        return m_run.fail("the Bypass button did not switch the host's \"Bypass\"");
    pointerAway();
    if (!settledShot(editor(), "bypass") || !clickOn(button))
        return false;
    return m_run.pumpUntil([&] { return hostValue("Bypass") == before; }) ||
           m_run.fail("a second click on Bypass did not switch it back");
}

// The readout dragged up with the mouse as a device moves it steps a choice
// within a short drag; a wheel notch down takes it back.
bool PanelWalk::oversampling()
{
    ViewRect readout;
    if (!view(under(kControls, "oversampling-column.oversampling"), readout))
        return false;
    const float before = hostValue("Oversmp");
    const POINT at = screenPoint(readout, 0.5, 0.5);
    m_gestures.leftDown(at.x, at.y);
    const int reach = m_gestures.mouseUntil(-1, 20, [&] { return hostValue("Oversmp") != before; });
    m_gestures.leftUp();
    if (reach == 0)
        return m_run.fail("20 pixels of relative moves up on the oversampling readout stepped nothing");
    m_run.note("oversampling stepped after " + std::to_string(reach) + " pixels of relative moves");
    m_gestures.moveTo(at.x, at.y);
    sendMouseWheel(-120);
    return m_run.pumpUntil([&] { return hostValue("Oversmp") == before; }) ||
           m_run.fail("a wheel notch down did not take the oversampling back");
}

// The knob of the selected band (the third, which the run dragged last):
// four stretches of 20 pixels move its gain by the same amount, the
// pointer put back at 40 pixels from the press.
bool PanelWalk::gainKnob()
{
    ViewRect knob;
    if (!view("ui.main-window.c.band-panel.band.controls.gain.knob", knob))
        return false;
    const float before = hostValue("1Gain3");
    const POINT at = screenPoint(knob, 0.5, 0.5);
    m_gestures.leftDown(at.x, at.y);
    std::vector<double> steps;
    double last = before;
    for (int stretch = 0; stretch < 4; ++stretch) {
        m_gestures.mouseUntil(-1, kKnobStretch, [] { return false; });
        const double now = hostValue("1Gain3");
        steps.push_back(now - last);
        last = now;
    }
    m_gestures.leftUp();
    char text[160];
    std::snprintf(text, sizeof(text), "the gain knob moved by %.4f, %.4f, %.4f, %.4f over 20 pixels each", steps[0],
                  steps[1], steps[2], steps[3]);
    m_run.note(text);
    // The drag factor of the default drag precision (0.8): 0.05 x 0.02^0.8
    // of the range per pixel.
    const double expected = kKnobStretch * 0.05 * std::pow(0.02, 0.8);
    for (double step : steps)
        if (std::fabs(step - expected) > 0.02 * expected)
            return m_run.fail(std::string("the gain knob did not move by the drag factor (") +
                              std::to_string(expected) + " over 20 pixels): " + text);
    return clickOn(under(kControls, "history.button-undo")) && (m_run.pumpUntil([&] {
               return hostValue("1Gain3") == before;
           }) || m_run.fail("undo did not take the knob's drag back"));
}

// 100% and 125% in the scale selector store the scale the library takes
// at its next load (the run's own editor keeps its scale).
bool PanelWalk::scale()
{
    const auto stored = [] { return std::atof(storedLocalItem("ui-scale", "1.0").c_str()); };
    const std::string selector = under(kControls, "look.scale-selector");
    if (!clickOn(selector, kScale100, 0.5) || !m_run.pumpUntil([&] { return stored() == 1.0; }))
        return m_run.fail("100% in the scale selector stored no UI scale of 1.0");
    if (!clickOn(selector, kScale125, 0.5) || !m_run.pumpUntil([&] { return stored() == 1.25; }))
        return m_run.fail("125% in the scale selector stored no UI scale of 1.25");
    pointerAway();
    return settledShot(editor(), "scale-125");
}

// The third colour scheme stored and the top bar repainted in it; then the
// swatch of the scheme there was before, found by what it stores, brings
// the picture back.
bool PanelWalk::palette()
{
    ViewRect bar, selector;
    const std::string path = under(kControls, "look.palette-selector");
    if (!view(kTopBar, bar) || !view(path, selector))
        return false;
    const auto stored = [] { return storedLocalItem("ui-color-scheme", "Default"); };
    const std::string before = stored();
    pointerAway();
    Capture shown, now;
    m_run.pump(300);
    captureScreen(editor(), shown);
    // The swatches are 18 units wide (the top bar is 36 high), from the left.
    const double swatch = 18.0 * bar.height / 36.0 / selector.width;
    const auto clickSwatch = [&](int index) { return clickOn(path, swatch * (index + 0.5), 0.5); };
    if (!clickSwatch(2) || !m_run.pumpUntil([&] { return stored() != before; }))
        return m_run.fail("the third colour swatch stored no other scheme than \"" + before + "\"");
    pointerAway();
    if (!m_run.pumpUntil([&] { return captureScreen(editor(), now) && differingPixels(shown, now, bar) > 0; }))
        return m_run.fail("the colour scheme \"" + stored() + "\" left the top bar as it was");
    if (!settledShot(editor(), "palette"))
        return false;
    // Each click stores its scheme before its release has been handled.
    for (int index = 0; index < 5 && stored() != before; ++index)
        if (!clickSwatch(index))
            return false;
    pointerAway();
    return m_run.pumpUntil([&] { return captureScreen(editor(), now) && differingPixels(shown, now, bar) == 0; }) ||
           m_run.fail("the scheme \"" + before + "\" chosen again did not bring the top bar back");
}

bool PanelWalk::freeze()
{
    ViewRect spectrum;
    if (!view(kSpectrum, spectrum) || !clickOn(kFreeze))
        return false;
    pointerAway();
    Capture held, later;
    // Held once two captures a span apart agree while the audio plays.
    const bool frozen = m_run.pumpUntil([&] {
        captureScreen(editor(), held);
        m_run.pump(kHeldSpanMs);
        return captureScreen(editor(), later) && differingPixels(held, later, spectrum) == 0;
    });
    if (!frozen)
        return m_run.fail("Freeze did not hold the spectrum");
    if (!m_run.saveShot("frozen", later) || !clickOn(kFreeze))
        return false;
    pointerAway();
    return m_run.pumpUntil([&] {
        return captureScreen(editor(), later) && differingPixels(held, later, spectrum) > 0;
    }) || m_run.fail("a second click on Freeze did not let the spectrum run");
}

bool PanelWalk::clickSlot(int slot, const char* button)
{
    return clickOn(std::string(kSnapshotSlots) + std::to_string(slot) + ".row." + button);
}

bool PanelWalk::snapshots()
{
    if (!clickOn(kSnapshots))
        return false;
    std::vector<HWND> opened;
    if (!m_run.pumpUntil([&] { return !(opened = EditorWindowWatch::otherWindows(m_run.host)).empty(); }))
        return m_run.fail("a click on Snapshots opened nothing");
    const HWND panel = opened.front();
    m_run.note("snapshots opened: \"" + EditorWindowWatch::titleOf(panel) + "\"");
    ViewRect first, second;
    if (!view(std::string(kSnapshotSlots) + "0", first) || !view(std::string(kSnapshotSlots) + "1", second))
        return false;
    pointerAway();
    Capture empty, now;
    m_run.pump(300);
    captureScreen(panel, empty);
    const auto slotShows = [&](const ViewRect& slot, bool filled) {
        return m_run.pumpUntil(
            [&] { return captureScreen(panel, now) && (differingPixels(empty, now, slot) > 0) == filled; });
    };
    if (!clickSlot(0, "take") || !slotShows(first, true))
        return m_run.fail("Take put no snapshot into the first slot");
    const std::wstring file = scratchFile(L"TestHost Snapshot.csf");
    const std::string slots = kSnapshotSlots;
    if (!saveThroughDialog(slots + "0.row.save", file, "aspc") ||
        !loadThroughDialog(slots + "1.row.load", file, [&] { return slotShows(second, true); }))
        return false;
    DeleteFileW(file.c_str());
    pointerAway();
    if (!settledShot(panel, "snapshots") || !settledShot(editor(), "snapshot-drawn") || !clickSlot(0, "reset") ||
        !clickSlot(1, "reset"))
        return false;
    pointerAway();
    // A removed snapshot leaves its slot inactive again: its Save is disabled, as it was before Take.
    ViewRect firstSave, secondSave;
    if (!view(slots + "0.row.save", firstSave) || !view(slots + "1.row.save", secondSave))
        return false;
    if (!slotShows(firstSave, false) || !slotShows(secondSave, false))
        return m_run.fail("removed snapshots left their slots filled");
    // It closes as a pop-up does, on a click beside it.
    ViewRect bar;
    if (!view(kTopBar, bar))
        return false;
    const POINT away = screenPoint(bar, 0.45, 0.9);
    m_gestures.click(away.x, away.y);
    if (!m_run.pumpUntil([&] { return EditorWindowWatch::otherWindows(m_run.host).empty(); }))
        return m_run.fail("a click beside the Static Spectrums Editor left it open");
    return openedAndClosedByItsOpener(kSnapshots, "Snapshots");
}

// A second click on the opener closes its window, and the click's release
// opens no new one once the press has closed it: a few of the editor's
// passes later the host still shows no window of the editor's.
bool PanelWalk::openedAndClosedByItsOpener(const char* opener, const std::string& title)
{
    if (!clickOn(opener))
        return false;
    if (!m_run.pumpUntil([&] { return !EditorWindowWatch::otherWindows(m_run.host).empty(); }))
        return m_run.fail("a click on " + title + " opened nothing");
    if (!clickOn(opener))
        return false;
    if (!m_run.pumpUntil([&] { return EditorWindowWatch::otherWindows(m_run.host).empty(); }))
        return m_run.fail("a second click on " + title + " left its window open");
    m_run.pump(500);
    return EditorWindowWatch::otherWindows(m_run.host).empty() ||
           m_run.fail("a second click on " + title + " opened its window again");
}

std::wstring PanelWalk::scratchFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring file = std::wstring(folder) + name;
    DeleteFileW(file.c_str());
    return file;
}

bool PanelWalk::saveThroughDialog(const std::string& button, const std::wstring& file, const char* block)
{
    {
        FileDialogAnswer answer(file);
        if (!clickOn(button))
            return false;
        m_run.pumpUntil([&] { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; });
        if (!answer.answered())
            return m_run.fail(button + " opened no file dialog");
        m_run.note(button + " was answered in \"" + answer.title() + "\"");
    }
    char id[4] = {};
    std::ifstream(file.c_str(), std::ios::binary).read(id, 4);
    return std::string(id, 4) == block ||
           m_run.fail(button + "'s dialog was answered, but no file holding '" + block + "' was written");
}

bool PanelWalk::loadThroughDialog(const std::string& button, const std::wstring& file,
                                  const std::function<bool()>& done)
{
    FileDialogAnswer answer(file);
    if (!clickOn(button))
        return false;
    const bool loaded = m_run.pumpUntil(done);
    if (!answer.answered())
        return m_run.fail(button + " opened no file dialog");
    return loaded || m_run.fail(button + "'s dialog was answered, but the file did not load");
}

// The manager's files: Factory ROM's third preset saved to a preset file
// and the bank to a bank file; then, with the first bank chosen, both
// loaded again, each showing in its list.
bool PanelWalk::managerFiles()
{
    ViewRect bar, banks, presets;
    if (!view(kTopBar, bar) || !clickOn(kManager))
        return false;
    std::vector<HWND> opened;
    if (!m_run.pumpUntil([&] { return !(opened = EditorWindowWatch::otherWindows(m_run.host)).empty(); }))
        return m_run.fail("a click on Manager opened nothing");
    const HWND manager = opened.front();
    const std::string window = kManagerWindow;
    if (!view(window + "c.banks.frame.list", banks) || !view(window + "c.presets.frame.list", presets))
        return false;
    const double rowPixels = kListRowUnits * bar.height / 36.0;
    Capture before, now;
    const auto clickRow = [&](const ViewRect& list, int index) {
        pointerAway();
        captureScreen(manager, before);
        const POINT top = screenPoint(list, 0.5, 0.0);
        m_gestures.click(top.x, top.y + static_cast<int>(std::lround((index + 0.5) * rowPixels)));
        return m_run.pumpUntil([&] { return captureScreen(manager, now) && differingPixels(before, now, list) > 0; });
    };
    const auto listChanged = [&](const ViewRect& list) {
        return [&, list] { return captureScreen(manager, now) && differingPixels(before, now, list) > 0; };
    };
    const std::wstring preset = scratchFile(L"TestHost Preset.cpf"), bank = scratchFile(L"TestHost Bank.cbf");
    if (!clickRow(banks, 1) || !clickRow(presets, 2))
        return m_run.fail("Factory ROM's third preset could not be chosen in the manager");
    if (!saveThroughDialog(window + "c.presets.buttons.save", preset, "aprs") ||
        !saveThroughDialog(window + "c.banks.buttons.save", bank, "abnk") || !clickRow(banks, 0))
        return false;
    pointerAway();
    captureScreen(manager, before);
    if (!loadThroughDialog(window + "c.banks.buttons.load", bank, listChanged(banks)))
        return false;
    pointerAway();
    captureScreen(manager, before);
    if (!loadThroughDialog(window + "c.presets.buttons.load", preset, listChanged(presets)))
        return false;
    pointerAway();
    DeleteFileW(preset.c_str());
    DeleteFileW(bank.c_str());
    if (!settledShot(manager, "manager-files") || !clickOn(window + "close-row.close"))
        return false;
    return m_run.pumpUntil([&] { return EditorWindowWatch::otherWindows(m_run.host).empty(); }) ||
           m_run.fail("the manager's Close left it open");
}

} // namespace testhost
