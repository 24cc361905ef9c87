// The text wrapper against a plain greedy word wrap over the same glyph
// advances, timed in the same run: layout of a 1k and a 10k-character
// paragraph (plain, heavy markup, 5,000 unmatched '['), the re-layout of a
// 2,000-item list after a width change, Backspace auto-repeat at the end
// of a 10k text (each key a snapshot for undo and a re-layout), and pointer
// moves over a 5,000-item pop-up list with hover on (the layout check and the
// line lookup a text view makes per move) against a binary search over the
// same line tops in a plain vector; and a paste of 1,000 and 4,000 short
// lines, into an empty text and before 4,000 paragraphs, against the whole
// text's lines given as paragraphs and laid out once (a paste that laid
// the text out or moved the paragraphs behind it per line grew with the
// square of the line count), and a copy of all those lines against joining
// them in a standard string. The closing table gives each case's time as a
// ratio of its reference and the heap calls per glyph laid out.
#include "Core/CString.h"
#include "Core/CSystem.h"
#include "Graphics/CFont.h"
#include "Graphics/CImage.h"
#include "HeapCallCounter.h"
#include "RatioReporter.h"
#include "UI/KeyCodes.h"
#include "UI/Text/CTextWrapper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using zul::CString;
using zul::CTextWrapper;

constexpr double kWidth = 400;
constexpr int kAdvances[CTextWrapper::kFontSlots] = {12, 13, 11, 10, 6};

// Glyphs with advances and no pixels: layout reads only their geometry.
struct Fonts {
    Fonts()
    {
        for (int slot = 0; slot < CTextWrapper::kFontSlots; ++slot) {
            fonts[slot] = new zul::CFont(1.0);
            for (int code = 32; code < 127; ++code) {
                auto* image = new zul::CImage;
                auto* layer = new zul::CImageLayer;
                layer->geometry.advance = kAdvances[slot] - (code == ' ' ? 4 : 0);
                layer->geometry.fullWidth = int(layer->geometry.advance);
                layer->geometry.fullHeight = 12;
                image->layers.add(layer);
                fonts[slot]->setImage(code, image);
            }
            fonts[slot]->ascent = 12;
            fonts[slot]->descent = 4;
            fonts[slot]->capGap = 2;
        }
    }
    zul::CFont* fonts[CTextWrapper::kFontSlots];
};

const zul::CFont* const* fontSlots()
{
    static Fonts fonts;
    return fonts.fonts;
}

std::string plainText(int length)
{
    static const char* const words[] = {"gain", "frequency", "band", "q", "dynamic", "threshold", "ratio", "attack"};
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < length; ++i)
        text += std::string(words[i % 8]) + " ";
    text.resize(length);
    return text;
}

std::string markupText(int length)
{
    static const char* const words[] = {"[B]gain[/B]", "[I]band[/I]", "[C1]q[/C1]", "[SUP]2[/SUP]", "[C2]ratio[/C2]"};
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < length; ++i)
        text += std::string(words[i % 5]) + " ";
    text.resize(length);
    return text;
}

std::string bracketText(int length)
{
    std::string text(5000, '[');
    text += plainText(length - 5000);
    return text;
}

std::string caseText(int kind, int length)
{
    return kind == 0 ? plainText(length) : kind == 1 ? markupText(length) : bracketText(length);
}

void setUp(CTextWrapper& wrapper, double width)
{
    wrapper.setFonts(fontSlots(), 1.0);
    wrapper.setWidth(width);
    wrapper.setWrapped(true);
    wrapper.setAlignment(CTextWrapper::kAlignLeft);
}

// The reference: a greedy wrap of the characters' advances at spaces into a
// buffer that is reused, with no markup, no lines kept and no positions.
int greedyWrap(const CString& text, double width, std::vector<double>& lineBuffer)
{
    const zul::CFont& font = *fontSlots()[CTextWrapper::kSlotRegular];
    int lines = 1;
    double x = 0;
    double atSpace = -1;
    lineBuffer.clear();
    for (int i = 0; i < text.length(); ++i) {
        const zul::CImageLayer* glyph = font.glyph(text.at(i));
        const double advance = glyph ? glyph->geometry.advance : 0;
        if (x + advance > width && atSpace >= 0) {
            ++lines;
            x -= atSpace;
            atSpace = -1;
        }
        if (text.at(i) == ' ')
            atSpace = x + advance;
        lineBuffer.push_back(x);
        x += advance;
    }
    return lines;
}

// The heap calls of the measured layouts per glyph they laid out.
void setHeapCallsPerGlyph(benchmark::State& state, double heapCalls, double glyphs)
{
    if (glyphs > 0)
        state.counters["heap calls/glyph"] = heapCalls / glyphs;
}

void BM_Layout(benchmark::State& state)
{
    const CString text(caseText(int(state.range(0)), int(state.range(1))).c_str());
    CTextWrapper wrapper(nullptr);
    setUp(wrapper, kWidth);
    wrapper.addParagraph(text);
    wrapper.updateLayout();
    long heapCalls = 0, glyphs = 0;
    for (auto _ : state) {
        wrapper.setParagraphText(0, text);
        g_heapCalls = 0;
        g_countHeapCalls = true;
        wrapper.updateLayout();
        g_countHeapCalls = false;
        heapCalls += g_heapCalls;
        for (const zul::CTextLine* line : wrapper.getParagraph(0).lines)
            glyphs += line->items.count();
    }
    setHeapCallsPerGlyph(state, double(heapCalls), double(glyphs));
}

void BM_LayoutReference(benchmark::State& state)
{
    const CString text(caseText(int(state.range(0)), int(state.range(1))).c_str());
    std::vector<double> buffer;
    buffer.reserve(text.length());
    for (auto _ : state)
        benchmark::DoNotOptimize(greedyWrap(text, kWidth, buffer));
}

std::vector<CString> listItems()
{
    std::vector<CString> items;
    for (int i = 0; i < 2000; ++i)
        items.emplace_back(("Preset " + std::to_string(i) + " [B]bright[/B] lead").c_str());
    return items;
}

void BM_ListWidthChange(benchmark::State& state)
{
    const std::vector<CString> items = listItems();
    CTextWrapper wrapper(nullptr);
    setUp(wrapper, kWidth);
    for (const CString& item : items)
        wrapper.addParagraph(item);
    wrapper.updateLayout();
    double width = kWidth;
    long heapCalls = 0;
    for (auto _ : state) {
        width = width == kWidth ? kWidth + 1 : kWidth;
        wrapper.setWidth(width);
        g_heapCalls = 0;
        g_countHeapCalls = true;
        wrapper.updateLayout();
        g_countHeapCalls = false;
        heapCalls += g_heapCalls;
    }
    double glyphs = 0;
    for (int p = 0; p < wrapper.paragraphCount(); ++p)
        for (const zul::CTextLine* line : wrapper.getParagraph(p).lines)
            glyphs += line->items.count();
    setHeapCallsPerGlyph(state, double(heapCalls), glyphs * double(state.iterations()));
}

void BM_ListWidthChangeReference(benchmark::State& state)
{
    const std::vector<CString> items = listItems();
    std::vector<double> buffer;
    buffer.reserve(64);
    double width = kWidth;
    for (auto _ : state) {
        width = width == kWidth ? kWidth + 1 : kWidth;
        int lines = 0;
        for (const CString& item : items)
            lines += greedyWrap(item, width, buffer);
        benchmark::DoNotOptimize(lines);
    }
}

// One Backspace and one typed character per iteration, so the text keeps its
// length: the key's snapshot copies the whole text, and both keys lay out
// the paragraph again.
void BM_BackspaceRepeat(benchmark::State& state)
{
    const CString text(plainText(10000).c_str());
    CTextWrapper wrapper(nullptr);
    setUp(wrapper, kWidth);
    wrapper.addParagraph(text);
    wrapper.setCaretPosition(0, text.length(), wrapper.caret, false, true, false);
    bool leave = false;
    for (auto _ : state) {
        wrapper.handleKey(zul::KeyCode::kBackspace, false, false, leave);
        wrapper.handleKey('x', false, false, leave);
        wrapper.updateLayout();
    }
    state.counters["snapshots"] = wrapper.undoStates.count();
}

void BM_BackspaceRepeatReference(benchmark::State& state)
{
    const CString text(plainText(10000).c_str());
    std::vector<double> buffer;
    buffer.reserve(text.length());
    for (auto _ : state) {
        benchmark::DoNotOptimize(greedyWrap(text, kWidth, buffer));
        benchmark::DoNotOptimize(greedyWrap(text, kWidth, buffer));
    }
}

// Clipboard text of count short lines.
CString pastedLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Preset " + std::to_string(i) + "\r\n";
    return CString(text.c_str());
}

// One paste of count short lines, as Ctrl+V gives it, at the start of a
// text of after paragraphs (laid out before the clock runs).
void BM_PasteLines(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int after = int(state.range(1));
    zul::setClipboardText(pastedLines(count));
    for (auto _ : state) {
        state.PauseTiming();
        CTextWrapper wrapper(nullptr);
        setUp(wrapper, kWidth);
        wrapper.setWrapped(false);
        for (int i = 0; i < after; ++i)
            wrapper.addParagraph(CString("After"));
        wrapper.updateLayout();
        wrapper.setCaretPosition(0, 0, wrapper.caret, false, true, false);
        state.ResumeTiming();
        bool leave = false;
        wrapper.handleKey(zul::KeyCode::kPaste, false, false, leave);
        wrapper.updateLayout();
        benchmark::DoNotOptimize(wrapper.textHeight);
    }
}

// The reference: the same lines given to a text as its paragraphs and laid
// out once, which a paste cannot undercut.
void BM_PasteLinesReference(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<CString> lines;
    for (int i = 0; i < count; ++i)
        lines.emplace_back(("Preset " + std::to_string(i)).c_str());
    for (auto _ : state) {
        CTextWrapper wrapper(nullptr);
        setUp(wrapper, kWidth);
        wrapper.setWrapped(false);
        for (const CString& line : lines)
            wrapper.addParagraph(line);
        wrapper.updateLayout();
        benchmark::DoNotOptimize(wrapper.textHeight);
    }
}

// Select all and copy of count short lines, as Ctrl+A and Ctrl+C give it.
void BM_CopyLines(benchmark::State& state)
{
    const int count = int(state.range(0));
    CTextWrapper wrapper(nullptr);
    setUp(wrapper, kWidth);
    wrapper.setWrapped(false);
    for (int i = 0; i < count; ++i)
        wrapper.addParagraph(CString(("Preset " + std::to_string(i)).c_str()));
    wrapper.setCaretPosition(0, 0, wrapper.caret, false, true, false);
    bool leave = false;
    for (auto _ : state) {
        wrapper.handleKey(zul::KeyCode::kSelectAll, false, false, leave);
        wrapper.handleKey(zul::KeyCode::kCopy, false, false, leave);
    }
}

// The reference: the same clipboard text joined in a standard string.
void BM_CopyLinesReference(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<std::u16string> lines;
    for (int i = 0; i < count; ++i) {
        const std::string line = "Preset " + std::to_string(i);
        lines.emplace_back(line.begin(), line.end());
    }
    for (auto _ : state) {
        std::u16string text;
        for (const std::u16string& line : lines) {
            if (!text.empty())
                text += u"\r\n";
            text += line;
        }
        benchmark::DoNotOptimize(text.data());
    }
}

constexpr int kHoverItems = 5000;
constexpr int kMovesPerIteration = 1000;

// Pointer positions spread over the whole list, in a fixed scattered order.
std::vector<double> hoverPositions(double textHeight)
{
    std::vector<double> positions;
    for (int i = 0; i < kMovesPerIteration; ++i)
        positions.push_back(std::fmod(i * 7919.0 * 3.7, textHeight));
    return positions;
}

void fillHoverList(CTextWrapper& wrapper)
{
    setUp(wrapper, kWidth);
    wrapper.setWrapped(false);
    wrapper.isHoverable = 1;
    for (int i = 0; i < kHoverItems; ++i)
        wrapper.addParagraph(CString(("Preset " + std::to_string(i)).c_str()));
    wrapper.updateLayout();
}

void BM_HoverMoves(benchmark::State& state)
{
    CTextWrapper wrapper(nullptr);
    fillHoverList(wrapper);
    const std::vector<double> positions = hoverPositions(wrapper.textHeight);
    for (auto _ : state) {
        for (double y : positions) {
            wrapper.updateLayout();
            wrapper.trackPointer(10, y, false);
        }
        benchmark::DoNotOptimize(wrapper.hoveredParagraph);
    }
}

void BM_HoverMovesReference(benchmark::State& state)
{
    CTextWrapper wrapper(nullptr);
    fillHoverList(wrapper);
    std::vector<double> tops;
    std::vector<int32_t> paragraphs;
    for (auto it = wrapper.lineIndex.begin(); it != wrapper.lineIndex.end(); ++it) {
        tops.push_back(it.key());
        paragraphs.push_back(it.value()->paragraph);
    }
    const std::vector<double> positions = hoverPositions(wrapper.textHeight);
    int32_t hovered = -1;
    for (auto _ : state) {
        for (double y : positions) {
            const auto above = std::upper_bound(tops.begin(), tops.end(), y);
            hovered = above == tops.begin() ? -1 : paragraphs[size_t(above - tops.begin()) - 1];
        }
        benchmark::DoNotOptimize(hovered);
    }
}

void layoutArgs(benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < 3; ++kind)
        for (int length : {1000, 10000})
            if (kind != 2 || length == 10000)
                b->Args({kind, length});
}

BENCHMARK(BM_Layout)->Apply(layoutArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutReference)->Apply(layoutArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListWidthChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListWidthChangeReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackspaceRepeat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackspaceRepeatReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteLines)->Args({1000, 0})->Args({4000, 0})->Args({4000, 4000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteLinesReference)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLines)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyLinesReference)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverMovesReference)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.addRatios("Each case against its reference of the same run (us)",
                       {{"plain 1k", "BM_Layout/0/1000", "BM_LayoutReference/0/1000"},
                        {"plain 10k", "BM_Layout/0/10000", "BM_LayoutReference/0/10000"},
                        {"markup 1k", "BM_Layout/1/1000", "BM_LayoutReference/1/1000"},
                        {"markup 10k", "BM_Layout/1/10000", "BM_LayoutReference/1/10000"},
                        {"5,000 '[' in 10k", "BM_Layout/2/10000", "BM_LayoutReference/2/10000"},
                        {"2,000 items, width change", "BM_ListWidthChange", "BM_ListWidthChangeReference"},
                        {"Backspace + key in 10k", "BM_BackspaceRepeat", "BM_BackspaceRepeatReference"},
                        {"paste of 1,000 lines", "BM_PasteLines/1000/0", "BM_PasteLinesReference/1000"},
                        {"paste of 4,000 lines", "BM_PasteLines/4000/0", "BM_PasteLinesReference/4000"},
                        {"paste of 4,000 before 4,000", "BM_PasteLines/4000/4000", "BM_PasteLinesReference/8000"},
                        {"copy of 1,000 lines", "BM_CopyLines/1000", "BM_CopyLinesReference/1000"},
                        {"copy of 4,000 lines", "BM_CopyLines/4000", "BM_CopyLinesReference/4000"},
                        {"1,000 moves, 5,000 items", "BM_HoverMoves", "BM_HoverMovesReference"}},
                       {{"heap calls/glyph", "heap calls/glyph", "%16.5f"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
