// The EQ frame of the product's editor on a real instance, in the stand-in
// window system: the curve editor adds and moves bands of the instance, the
// graph sums them, spectra come with the audio, the EQ areas edit as single
// undo steps.
#ifndef _WIN32

#include "EqFrameEditorSupport.h"

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Core/CStringList.h"
#include "Support/PngWriter.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Params/CParamGroupSelector.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CUIParamValue.h"
#include "UI/Params/CValueList.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"

#include <cmath>
#include <cstring>
#include <map>

namespace zul::vst_test {
namespace {

const char* const kContainer = "c.eq-frame.eq-parametric.main-container";

// The ruler's mapping of the curve editor's columns and rows: 20 Hz at the
// left edge to 20 kHz at the right on a log scale, +15 dB at the top to
// -15 dB at the bottom.
double freqAt(double fraction)
{
    return 20.0 * std::pow(1000.0, fraction);
}

double gainDbAt(double fraction)
{
    return 15.0 - 30.0 * fraction;
}

double dbOf(double linear)
{
    return 20.0 * std::log10(linear);
}

class EqFrameBands : public EqFrameEditor {
protected:
    void SetUp() override
    {
        EqFrameEditor::SetUp();
        ASSERT_TRUE(open());
        curveRect(left, top, width, height);
        ASSERT_GT(width, 100);
        ASSERT_GT(height, 100);
    }
    int xAt(double fraction) const { return left + int(std::lround(fraction * (width - 1))); }
    int yAt(double fraction) const { return top + int(std::lround(fraction * (height - 1))); }
    // The fraction of the plot a pixel stands for, as the ruler maps it.
    double xFraction(int x) const { return double(x - left) / (width - 1); }
    double yFraction(int y) const { return double(y - top) / (height - 1); }
    int bandCount() const { return int(std::lround(bandValue("band-count", 0))); }
    // Double-clicks at the pixel and waits for the instance to take the band.
    int addBandAt(int x, int y)
    {
        const int before = bandCount();
        doubleClick(x, y);
        EXPECT_TRUE(waitFor([&] { return bandCount() == before + 1; })) << x << ", " << y;
        return before;
    }
    std::vector<std::string> history() const
    {
        CStringList lines;
        effectObject(effect)->interfaceBase->getHistory(lines);
        std::vector<std::string> texts;
        for (int i = 0; i < lines.count(); ++i)
            texts.push_back(test::text(*lines[i]));
        return texts;
    }

    // Sets a band's filter type as the band panel's selector does.
    void setMode(int band, double mode)
    {
        auto* param =
            dynamic_cast<CUIParam*>(mainObject(std::string(kContainer) + ".control-surface.eq.ui-param-filter-mode"));
        ASSERT_NE(param, nullptr);
        CUIParamValue value;
        value[0] = mode;
        param->setValue(band, value, -1);
    }

    // The window point of a band's marker.
    int markerX(int band) const { return int(std::lround(markerOf(band).first)); }
    int markerY(int band) const { return int(std::lround(markerOf(band).second)); }
    std::pair<double, double> markerOf(int band) const
    {
        auto* surface = dynamic_cast<CControlSurface*>(curveEditor());
        for (const CSPointMarker* marker : surface->markers)
            if (marker->point.point == band)
                return {marker->centreX + left, marker->centreY + top};
        return {-1000.0, -1000.0};
    }
    // Whether the band's marker stands within a pixel of the window point.
    bool markerNear(int band, int x, int y) const
    {
        auto* surface = dynamic_cast<CControlSurface*>(curveEditor());
        for (const CSPointMarker* marker : surface->markers)
            if (marker->point.point == band)
                return std::fabs(marker->centreX + left - x) <= 1.0 && std::fabs(marker->centreY + top - y) <= 1.0;
        return false;
    }

    // Runs the event on the target; neither an error nor a log line.
    void runQuietly(CObject& target, const char* event, CAttrMap attrs = CAttrMap())
    {
        LogLines log;
        EXPECT_EQ(firstLine(target.runEvent(CString(event), attrs)), "") << event;
        for (const std::string& line : log.lines)
            ADD_FAILURE() << line;
    }
    // Opens the pop-up window of the template from the main window, as its
    // button does; its renderer, or null.
    CWindowRenderer* openPopup(const char* tag)
    {
        CView* root = renderer()->rootView();
        CAttrMap attrs;
        attrs.findOrInsert("popup-tag")->setFromChars(tag);
        runQuietly(*root, "popup-toggle", attrs);
        CObject* popup = root->popupName.isEmpty() ? nullptr : root->findObject(root->popupName);
        return dynamic_cast<CWindowRenderer*>(popup);
    }
    void writePicture(CWindowRenderer& window, const char* file)
    {
        CLinearBitmap shot;
        ASSERT_TRUE(capture(window, shot));
        EXPECT_TRUE(test::PngWriter::write(shot, file));
    }

    int left = 0, top = 0, width = 0, height = 0;
};

TEST_F(EqFrameEditor, OpeningReadsEveryAttributeTheFrameNeeds)
{
    std::vector<std::string> lines;
    {
        LogLines log;
        ASSERT_TRUE(open());
        lines = log.lines;
    }
    for (const std::string& line : lines)
        ADD_FAILURE() << line;
    for (const char* path :
         {"c.eq-frame.ruler-freq", "c.eq-frame.ruler-gain", kContainer,
          "c.eq-frame.eq-parametric.main-container.spectrum-container.switched-view",
          "c.eq-frame.eq-parametric.main-container.eqareas", "c.eq-frame.eq-parametric.main-container.graph",
          "c.eq-frame.eq-parametric.main-container.control-surface"})
        EXPECT_NE(mainObject(path), nullptr) << path;
}

// The edited group starts at the first active one, the second group at
// none; the list they check against names the instance's one group.
TEST_F(EqFrameEditor, TheGroupSelectorsFollowTheActiveGroups)
{
    ASSERT_TRUE(open());
    auto* groups = dynamic_cast<CValueList*>(editor->uiRoot()->findObject(CString("ui.active-groups")));
    auto* edited = dynamic_cast<CParamGroupSelector*>(editor->uiRoot()->findObject(CString("ui.groupsel")));
    auto* alternative = dynamic_cast<CParamGroupSelector*>(editor->uiRoot()->findObject(CString("ui.groupsel-alt")));
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(alternative, nullptr);
    ASSERT_TRUE(waitFor([&] { return groups->texts().count() == 1; }));
    EXPECT_EQ(test::text(*groups->values()[0]), "1;1");
    EXPECT_EQ(edited->currentGroupIndex(), 0);
    EXPECT_EQ(alternative->currentGroupIndex(), -1);
    // A group the instance does not have falls back to the first.
    ASSERT_EQ(firstLine(edited->selectGroup(3)), "");
    EXPECT_EQ(edited->currentGroupIndex(), 0);
}

// A double click adds a band where the pointer is, of the type the
// frequency suggests: a high-pass at the bottom of the range, a low-pass at
// its top, a bell between.
TEST_F(EqFrameBands, ADoubleClickAddsABandAtThePointer)
{
    struct Case {
        double x, y;
        int type;
    };
    const Case cases[] = {{0.5, 0.25, 1}, {0.03, 0.5, 8}, {0.98, 0.6, 7}, {0.3, 0.8, 1}};
    for (const Case& c : cases) {
        const int x = xAt(c.x), y = yAt(c.y);
        const int band = addBandAt(x, y);
        // One pixel of the log scale is a factor of 1000^(1/width).
        const double pixel = std::log(1000.0) / (width - 1);
        EXPECT_NEAR(std::log(bandValue("freq", band) / freqAt(xFraction(x))), 0.0, pixel) << c.x;
        EXPECT_NEAR(dbOf(bandValue("gain", band)), gainDbAt(yFraction(y)), 30.0 / (height - 1)) << c.y;
        EXPECT_EQ(bandValue("mode", band), c.type) << c.x;
    }
    // Named after the edited channel group, "1".
    EXPECT_EQ(history().back(), "Control point add (1)");
}

// A drag from a band's marker moves its frequency and gain with the pointer
// and ends as one undo step.
TEST_F(EqFrameBands, ADragMovesABandsFrequencyAndGain)
{
    const int band = addBandAt(xAt(0.5), yAt(0.25));
    const size_t steps = history().size();
    int x = xAt(0.5), y = yAt(0.25);
    move(x, y);
    press(x, y);
    for (int i = 0; i < 10; ++i) {
        x -= 12, y += 9;
        move(x, y, true);
        CWindowSystem::pumpMessages();
    }
    release(x, y);
    ASSERT_TRUE(waitFor([&] { return std::fabs(std::log(bandValue("freq", band) / freqAt(xFraction(x)))) < 0.02; }));
    const double pixel = std::log(1000.0) / (width - 1);
    EXPECT_NEAR(std::log(bandValue("freq", band) / freqAt(xFraction(x))), 0.0, pixel);
    EXPECT_NEAR(dbOf(bandValue("gain", band)), gainDbAt(yFraction(y)), 30.0 / (height - 1));
    EXPECT_EQ(history().size(), steps + 1);
}

// Dragging a band that is off turns it into a bell and moves it; the host
// hears of an edit of that band's parameters only, each begun once and
// ended once, however many other bands the editor shows.
TEST_F(EqFrameBands, ADragTellsTheHostOfTheDraggedBandsParametersOnly)
{
    ASSERT_TRUE(waitFor([&] { return bandCount() == 5 && markerNear(2, markerX(2), markerY(2)); }));
    ASSERT_EQ(bandValue("mode", 2), 0.0);
    fakeHost().clearRequests();
    int x = markerX(2), y = markerY(2);
    move(x, y);
    press(x, y);
    for (int i = 0; i < 6; ++i) {
        x += 6, y -= 8;
        move(x, y, true);
        CWindowSystem::pumpMessages();
    }
    release(x, y);
    // The gesture's end closes its edits.
    ASSERT_TRUE(waitFor([&] { return bandValue("mode", 2) == 1.0 && fakeHost().count(audioMasterEndEdit) >= 3; }));
    // The host's parameters of band k (from 0): mode 4 + 5 k, then its
    // frequency, width, gain and dynamics.
    const std::map<VstInt32, std::string> band3{{14, "1Mode3"}, {15, "1Freq3"}, {16, "1BW3"}, {17, "1Gain3"}};
    std::map<VstInt32, int> begun, ended;
    for (const auto& [opcode, index] : fakeHost().edits()) {
        EXPECT_TRUE(band3.count(index)) << "an edit of host parameter " << index;
        ++(opcode == audioMasterBeginEdit ? begun : ended)[index];
    }
    for (VstInt32 index : {14, 15, 17}) {
        EXPECT_EQ(begun[index], 1) << band3.at(index);
        EXPECT_EQ(ended[index], 1) << band3.at(index);
    }
}

// The graph's summed curve runs through the marker of a lone bell: its
// peak is the band's gain at the band's frequency.
TEST_F(EqFrameBands, TheSummedCurvePassesThroughALoneBellsMarker)
{
    auto* surface = curveEditor();
    const int x = xAt(0.45), y = yAt(0.2);
    addBandAt(x, y);
    // Without the markers, what changes in the column is the curve alone.
    ASSERT_EQ(firstLine(surface->setAttrString(CString("is-hidden"), CString("true"), true)), "");
    CLinearBitmap flat, bell;
    ASSERT_TRUE(waitFor([&] { return capture(bell); }));
    const int band = bandCount() - 1;
    setMode(band, 0.0);
    ASSERT_TRUE(waitFor([&] { return bandValue("mode", band) == 0.0; }));
    ASSERT_TRUE(waitFor([&] { return capture(flat) && std::memcmp(flat.pixelAt(x, y), bell.pixelAt(x, y), 3) != 0; }));
    int nearest = 1000;
    for (int row = top; row < top + height; ++row)
        if (std::memcmp(flat.pixelAt(x, row), bell.pixelAt(x, row), 3) != 0 && std::abs(row - yAt(0.5)) > 3)
            nearest = std::min(nearest, std::abs(row - y));
    EXPECT_LE(nearest, 2);
}

// The own spectrum's view shows what the analyser measures while audio runs.
TEST_F(EqFrameEditor, TheSpectrumViewShowsTheRunningAudio)
{
    ASSERT_TRUE(open());
    CObject* container = mainObject(std::string(kContainer) + ".spectrum-container.switched-view");
    ASSERT_NE(container, nullptr);
    std::vector<CSpectrum*> views;
    for (int i = 0; i < container->childCount(); ++i)
        if (auto* view = dynamic_cast<CSpectrum*>(container->childAt(i)))
            views.push_back(view);
    ASSERT_FALSE(views.empty());
    CObject* exchange = editor->uiRoot()->findObject(CString("ui.viz-exchange"));
    ASSERT_NE(exchange, nullptr);
    const bool shown = runAudioUntil([&] {
        firstLine(exchange->runEvent(CString("on-timer")));
        for (CSpectrum* view : views)
            for (int32_t k = 0; k < view->heldCount(); ++k)
                if (view->isHeldPresent(k))
                    return true;
        return false;
    });
    EXPECT_TRUE(shown);
}

// The EQ frame's spectrum views (the live ones unless told) and the
// editor's visualisation exchange, once the editor is open.
class EqFrameSpectrum : public EqFrameEditor {
protected:
    void SetUp() override
    {
        EqFrameEditor::SetUp();
        ASSERT_TRUE(open());
        CObject* container = mainObject(std::string(kContainer) + ".spectrum-container.switched-view");
        ASSERT_NE(container, nullptr);
        exchange = editor->uiRoot()->findObject(CString("ui.viz-exchange"));
        ASSERT_NE(exchange, nullptr);
        for (int i = 0; i < container->childCount(); ++i)
            if (auto* view = dynamic_cast<CSpectrum*>(container->childAt(i)))
                if (!view->isStatic())
                    views.push_back(view);
        ASSERT_FALSE(views.empty());
    }
    CObject* exchange = nullptr;
    std::vector<CSpectrum*> views;
};

// One sample that is not a number, endless or far beyond any signal
// leaves the spectrum as the meters: once the input is clean again the own
// spectrum's view holds numbers and draws a curve of finite points.
TEST_F(EqFrameSpectrum, TheSpectrumRecoversFromOneBadSample)
{
    // Some view holds a spectrum, and every held spectrum and drawn point is a number.
    const auto showsNumbers = [&] {
        firstLine(exchange->runEvent(CString("on-timer")));
        bool shown = false;
        for (CSpectrum* view : views) {
            bool held = false;
            for (int32_t k = 0; k < view->heldCount(); ++k) {
                if (!view->isHeldPresent(k))
                    continue;
                held = true;
                const CAudioVizDataSpectrum& spectrum = *view->heldSpectrum(k);
                for (int32_t b = 0; b < spectrum.count(); ++b)
                    if (!std::isfinite(spectrum.values()[b]))
                        return false;
            }
            if (held && view->curve().isEmpty())
                return false;
            for (int32_t p = 0; p < view->curve().count(); ++p)
                if (!std::isfinite(view->curve()[p].x) || !std::isfinite(view->curve()[p].y))
                    return false;
            shown = shown || held;
        }
        return shown;
    };
    ASSERT_TRUE(runAudioUntil(showsNumbers));
    for (float bad : {std::nanf(""), float(INFINITY), 1e30f}) {
        SCOPED_TRACE(bad);
        int blocks = 0;
        ASSERT_TRUE(runAudioUntil([&] { return ++blocks > 2; },
                                  [&](std::vector<float>& block) {
                                      if (blocks == 0)
                                          block[100] = bad;
                                  }));
        EXPECT_TRUE(runAudioUntil(showsNumbers));
    }
}

// While audio runs, the spectrum views combine what arrives (both channels,
// several frames between two passes) in the render passes only, at most
// once per pass.
TEST_F(EqFrameSpectrum, TheSpectrumCurveIsComputedAtMostOncePerRenderPass)
{
    ASSERT_TRUE(runAudioUntil([&] {
        firstLine(exchange->runEvent(CString("on-timer")));
        for (CSpectrum* view : views)
            if (!view->curve().isEmpty())
                return true;
        return false;
    }));
    const auto counts = [&] {
        std::vector<int64_t> computed;
        for (CSpectrum* view : views)
            computed.push_back(view->curveComputations());
        return computed;
    };
    std::vector<float> in(512), out[2] = {std::vector<float>(512), std::vector<float>(512)};
    double phase = 0.0;
    int64_t computedInPasses = 0;
    for (int pass = 0; pass < 30; ++pass) {
        const std::vector<int64_t> before = counts();
        // About three frames of the analyser, each a spectrum per channel.
        for (int block = 0; block < 10; ++block) {
            for (float& sample : in) {
                sample = float(0.5 * std::sin(phase));
                phase += 2.0 * 3.141592653589793 * (1000.0 + 20.0 * pass) / 48000.0;
            }
            float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {out[0].data(), out[1].data()};
            effect->processReplacing(effect, ins, outs, 512);
        }
        ASSERT_EQ(firstLine(exchange->runEvent(CString("on-timer"))), "");
        CWindowSystem::pumpMessages();
        EXPECT_EQ(counts(), before) << "computed while the spectra arrived, pass " << pass;
        ASSERT_EQ(firstLine(renderer()->render()), "");
        const std::vector<int64_t> after = counts();
        for (size_t v = 0; v < views.size(); ++v) {
            EXPECT_LE(after[v] - before[v], 1) << "pass " << pass << " view " << v;
            computedInPasses += after[v] - before[v];
        }
    }
    EXPECT_GT(computedInPasses, 10);
}

// Adding and deleting an EQ area are one undo step each, however many of
// its parameters they write.
TEST_F(EqFrameBands, EqAreasAddAndDeleteAsOneUndoStepEach)
{
    CObject* areas = mainObject(std::string(kContainer) + ".eqareas");
    ASSERT_NE(areas, nullptr);
    auto count = [&] {
        CAudioParam* found =
            effectObject(effect)->collector->getParam(CString("plugin.modMain.modTavelEQ.eqareas-params.count"));
        if (!found)
            return -1.0;
        CAudioParamGuard guard(*found, nullptr);
        return found->current().value(0, 0);
    };
    const size_t steps = history().size();
    for (double added : {1.0, 2.0}) {
        ASSERT_EQ(firstLine(areas->runEvent(CString("add-area"))), "");
        ASSERT_TRUE(waitFor([&] { return count() == added; }));
        EXPECT_EQ(history().size(), steps + size_t(added));
        EXPECT_EQ(history().back(), "EQ area add (1)");
    }
    // Deleting the first area moves the second into its place.
    CAttrMap attrs;
    attrs.findOrInsert("index")->setInt(0);
    ASSERT_EQ(firstLine(areas->runEvent(CString("delete-area"), attrs)), "");
    ASSERT_TRUE(waitFor([&] { return count() == 1.0; }));
    EXPECT_EQ(history().size(), steps + 3);
    EXPECT_EQ(history().back(), "EQ area remove (1)");
}

// The static spectrum editor opens whole; its Take button snapshots the
// running spectrum into slot 0 as one undo step, which makes the slot active.
TEST_F(EqFrameBands, TheStaticSpectrumEditorTakesASnapshotOfTheRunningSpectrum)
{
    CWindowRenderer* popup = openPopup("ui:specstatic-editor");
    ASSERT_NE(popup, nullptr);
    CObject* window = popup->parent();
    CObject* slot = window->findObject(CString(".c.v.title-frame.view0"));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->getAttrBool(CString("is-inactive"), false));
    EXPECT_EQ(slot->getAttrInt(CString("is-inactive"), 0), 1);
    CObject* exchange = editor->uiRoot()->findObject(CString("ui.viz-exchange"));
    CObject* container = mainObject(std::string(kContainer) + ".spectrum-container.switched-view");
    auto* own = dynamic_cast<CSpectrum*>(container->findChild(CString("spectrum#2")));
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(runAudioUntil([&] {
        firstLine(exchange->runEvent(CString("on-timer")));
        return own->heldCount() > 0 && own->isHeldPresent(0);
    }));
    // A snapshot is the curve the view last drew.
    ASSERT_TRUE(waitFor([&] { return !own->isCurveDirty(); }));
    const size_t steps = history().size();
    CObject* take = slot->findObject(CString(".row.take"));
    ASSERT_NE(take, nullptr);
    runQuietly(*take, "mouse-release");
    ASSERT_TRUE(waitFor([&] { return slot->getAttrInt(CString("is-inactive"), 1) == 0; }));
    EXPECT_EQ(history().size(), steps + 1);
    EXPECT_EQ(history().back(), "Static spectrum take (1)");
    writePicture(*popup, "eq-frame-static-spectrums.png");
    writePicture(*renderer(), "eq-frame-spectrum.png");
}

// The EQ areas editor adds an area per click of its Add button and gains
// a row for it; a row's delete button, once confirmed, deletes that area
// (a pop-up result closes the window it reaches, this one too).
TEST_F(EqFrameBands, TheEqAreasEditorAddsRowsAndDeletesTheConfirmedOne)
{
    CWindowRenderer* popup = openPopup("ui:eqareas-editor");
    ASSERT_NE(popup, nullptr);
    CObject* window = popup->parent();
    CObject* add = window->findObject(CString(".c.buttons.add"));
    CObject* rows = window->findObject(CString(".c.rows"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(rows, nullptr);
    auto count = [&] {
        CAudioParam* found =
            effectObject(effect)->collector->getParam(CString("plugin.modMain.modTavelEQ.eqareas-params.count"));
        CAudioParamGuard guard(*found, nullptr);
        return found->current().value(0, 0);
    };
    const size_t steps = history().size();
    for (double added : {1.0, 2.0}) {
        runQuietly(*add, "mouse-release");
        const char* last = added == 1.0 ? "object0" : "object1";
        ASSERT_TRUE(waitFor([&] { return count() == added && rows->findChild(CString(last)) != nullptr; }));
    }
    EXPECT_EQ(history().size(), steps + 2);
    writePicture(*popup, "eq-frame-eqareas-editor.png");
    auto* remove = dynamic_cast<CView*>(rows->findObject(CString(".object0.delete")));
    ASSERT_NE(remove, nullptr);
    // The delete button asks first; the confirmation's confirm button answers.
    runQuietly(*remove, "mouse-release");
    CObject* confirmation = remove->popupName.isEmpty() ? nullptr : remove->findObject(remove->popupName);
    ASSERT_NE(confirmation, nullptr);
    CObject* confirm = confirmation->parent()->findObject(CString(".c.buttons.confirm"));
    ASSERT_NE(confirm, nullptr);
    const CString confirmationName = confirmation->fullName(), editorName = popup->fullName();
    runQuietly(*confirm, "mouse-release");
    ASSERT_TRUE(waitFor([&] { return count() == 1.0; }));
    EXPECT_EQ(history().size(), steps + 3);
    EXPECT_EQ(history().back(), "EQ area remove (1)");
    // The question goes; the editor of the areas stays open with a row less.
    CObject* uiRoot = editor->uiRoot();
    EXPECT_TRUE(waitFor([&] { return uiRoot->findObject(confirmationName) == nullptr; }));
    auto* stillOpen = dynamic_cast<CWindowRenderer*>(uiRoot->findObject(editorName));
    ASSERT_NE(stillOpen, nullptr) << "confirming the delete closed the EQ areas window";
    EXPECT_TRUE(stillOpen->isWindowCreated());
    EXPECT_TRUE(waitFor([&] { return rows->findChild(CString("object1")) == nullptr; }));
}

// What a producer sees: the editor as it opens, and with three bands added,
// one of them dragged.
TEST_F(EqFrameBands, PicturesOfTheEditorBeforeAndAfterAddingBands)
{
    CLinearBitmap opened, edited;
    ASSERT_TRUE(capture(opened));
    EXPECT_TRUE(test::PngWriter::write(opened, "eq-frame-opened.png"));
    addBandAt(xAt(0.2), yAt(0.35));
    addBandAt(xAt(0.55), yAt(0.7));
    const int dragged = addBandAt(xAt(0.8), yAt(0.4));
    int x = xAt(0.8), y = yAt(0.4);
    move(x, y);
    press(x, y);
    for (int i = 0; i < 5; ++i)
        move(x += 8, y -= 10, true);
    release(x, y);
    EXPECT_TRUE(waitFor([&] { return std::fabs(std::log(bandValue("freq", dragged) / freqAt(xFraction(x)))) < 0.02; }));
    // The marker follows once the editor has read the band back.
    EXPECT_TRUE(waitFor([&] { return markerNear(dragged, x, y); }));
    ASSERT_TRUE(capture(edited));
    EXPECT_TRUE(test::PngWriter::write(edited, "eq-frame-bands.png"));
}

} // namespace
} // namespace zul::vst_test

#endif
