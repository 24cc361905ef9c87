#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "Core/Object/ObjectTestSupport.h"
#include "UI/Views/CViewClip.h"

#include <cmath>
#include <limits>

namespace zul::curve_test {

namespace {

// The note of a frequency from the MIDI numbering, 69 + 12 log2(f / 440),
// with C as the first note of each octave.
std::string midiNote(double frequency, int& cents)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const double m = 69 + 12 * std::log2(frequency / 440);
    const long n = std::lround(m);
    cents = int(std::lround(100 * (m - double(n))));
    const long octave = (n >= 0 ? n / 12 : -((11 - n) / 12)) - 1;
    return std::string(names[((n % 12) + 12) % 12]) + std::to_string(octave);
}

std::string noteOf(double frequency, int32_t& cents)
{
    CString name;
    CControlSurfaceBase::formatNoteName(frequency, name, cents);
    return textOf(name);
}

class ReadoutTest : public CurveEditorTest {
protected:
    void SetUp() override
    {
        CurveEditorTest::SetUp();
        bridges = addEqBridges(3);
        ASSERT_EQ(buildEditor({{"is-export-x", "1"},
                               {"is-export-y", "1"},
                               {"is-export-bw", "1"},
                               {"placement", "overlay"},
                               {"width", "full"},
                               {"height", "full"}},
                              {eqLayer()}),
                  "");
        ASSERT_EQ(m_renderer->render(), nullptr);
        surface = editor();
        surface->isMouseOutside = false;
        // The pointer is read only for a renderer with a window; the window
        // at the screen's origin is never asked for more than its place,
        // which a handle of no window does not give.
        m_renderer->setWindowHandle(reinterpret_cast<WindowHandle>(uintptr_t(1)));
    }
    void TearDown() override
    {
        m_renderer->setWindowHandle(nullptr);
        CurveEditorTest::TearDown();
    }

    // The pointer at a view pixel of the editor, then a readout pass.
    void readAt(double x, double y)
    {
        setPointer(x, y);
        ASSERT_EQ(surface->updateCursorReadout(), nullptr);
    }

    std::string text(const char* name) { return textOf(surface->getAttrStringCopy(CString(name))); }
    int flag(const char* name) { return surface->getAttrInt(CString(name), -7); }
    const CRectD& clipRect(int index) { return surface->clip(index)->requested; }

    EqBridges bridges;
    CControlSurface* surface = nullptr;
};

} // namespace

TEST(NoteNameTest, NotesAndCentsFollowTheMidiNumbering)
{
    struct Row {
        double frequency;
        const char* note;
        int cents;
    };
    const Row rows[] = {{440, "A4", 0},   {466.16, "A#4", 0}, {452, "A4", 47},   {455, "A#4", -42},
                        {20, "D#0", 49},  {261.63, "C4", 0},  {415.3, "G#4", 0}, {27.5, "A0", 0},
                        {16.35, "C0", 0}, {20000, "D#10", 8}, {439.99, "A4", 0}, {3.0, "G-3", -36}};
    for (const Row& row : rows) {
        int32_t cents = 99;
        EXPECT_EQ(noteOf(row.frequency, cents), row.note) << row.frequency;
        EXPECT_EQ(cents, row.cents) << row.frequency;
        int expectedCents = 0;
        EXPECT_EQ(noteOf(row.frequency, cents), midiNote(row.frequency, expectedCents)) << row.frequency;
        EXPECT_EQ(cents, expectedCents) << row.frequency;
    }
    for (double f = 5; f < 30000; f *= 1.0137) {
        int32_t cents = 0;
        int expectedCents = 0;
        const std::string note = noteOf(f, cents);
        const std::string expected = midiNote(f, expectedCents);
        // Exactly half way between two notes the rounding may differ.
        if (std::fabs(std::fabs(double(expectedCents)) - 50) > 0.01) {
            EXPECT_EQ(note, expected) << f;
            EXPECT_EQ(cents, expectedCents) << f;
        }
    }
}

// No pitch below or at 0 Hz: the note stays empty instead of reading the
// name tables outside their twelve entries.
TEST(NoteNameTest, NoNoteForFrequenciesWithoutAPitch)
{
    for (double f : {0.0, -5.0, -440.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        int32_t cents = 7;
        EXPECT_EQ(noteOf(f, cents), "") << f;
        EXPECT_EQ(cents, 0) << f;
    }
}

TEST_F(ReadoutTest, ThePointerPublishesFrequencyAndNoteAndPlacesTheCrosshair)
{
    readAt(200, 100);
    EXPECT_EQ(flag("curpos-hide-labels"), 0);
    EXPECT_EQ(flag("curpos-hide-spectrum"), 0);
    EXPECT_FALSE(text("curpos-x").empty());
    EXPECT_FALSE(text("curpos-note").empty());
    // No point in hand: no bandwidth.
    EXPECT_EQ(text("curpos-bw"), "");
    EXPECT_EQ(surface->getAttrDouble(CString("curpos-bw-opacity"), -1), 0);
    EXPECT_DOUBLE_EQ(clipRect(surface->crosshairClipV).x, 200);
    EXPECT_DOUBLE_EQ(clipRect(surface->crosshairClipH).y, 100);
    // A point in hand reads its bandwidth.
    surface->hoveredPoint = CSPointRef{0, 1};
    readAt(200, 100);
    EXPECT_FALSE(text("curpos-bw").empty());
    EXPECT_EQ(surface->getAttrDouble(CString("curpos-bw-opacity"), -1), 1);
}

TEST_F(ReadoutTest, OutsideTheLabelsHideAndTheCrosshairLeavesTheView)
{
    readAt(200, 100);
    const std::string x = text("curpos-x");
    surface->isMouseOutside = true;
    readAt(300, 50);
    EXPECT_EQ(flag("curpos-hide-labels"), 1);
    EXPECT_EQ(flag("curpos-hide-spectrum"), 1);
    EXPECT_EQ(text("curpos-x"), x);
    EXPECT_DOUBLE_EQ(clipRect(surface->crosshairClipH).y, -1);
    EXPECT_DOUBLE_EQ(clipRect(surface->crosshairClipV).x, -1);
}

TEST_F(ReadoutTest, CtrlShowsTheGainWhileGainDisplayIsOff)
{
    readAt(200, 100);
    EXPECT_EQ(text("curpos-y"), "");
    setCtrl(true);
    readAt(200, 100);
    EXPECT_FALSE(text("curpos-y").empty());
    EXPECT_EQ(surface->getAttrDouble(CString("curpos-y-opacity"), -1), 1);
    setCtrl(false);
    readAt(200, 100);
    EXPECT_EQ(text("curpos-y"), "");
    EXPECT_EQ(surface->getAttrDouble(CString("curpos-y-opacity"), -1), 0);
}

// Limits 30 px inside the Clip's top and bottom (the view is 200 high).
TEST_F(ReadoutTest, TheLabelsChangeSidesOnlyPastTheLimits)
{
    struct Row {
        double y;
        const char* alignment;
    };
    const Row rows[] = {{100, "bottom"}, {165, "bottom"}, {175, "top"},   {100, "top"},
                        {35, "top"},     {10, "bottom"},  {100, "bottom"}};
    for (const Row& row : rows) {
        readAt(200, row.y);
        EXPECT_EQ(text("curpos-alignment"), row.alignment) << row.y;
    }
}

// The readout takes the point in hand as other code left it; a reference
// that names no point (its band removed) reads as none.
TEST_F(ReadoutTest, AStaleReferenceIsReadAsNoPoint)
{
    for (CSPointRef stale : {CSPointRef{0, 3}, CSPointRef{0, 99}, CSPointRef{4, 0}}) {
        surface->hoveredPoint = stale;
        readAt(200, 100);
        EXPECT_EQ(text("curpos-bw"), "") << stale.layer << "," << stale.point;
        EXPECT_DOUBLE_EQ(clipRect(surface->crosshairClipV).x, 200);
    }
    surface->activeLayer = 5;
    surface->hoveredPoint = CSPointRef();
    readAt(200, 100);
    EXPECT_EQ(text("curpos-x"), "");
}

} // namespace zul::curve_test
