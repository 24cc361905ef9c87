// Lays out marked-up text in a text wrapper and edits it with a sequence of
// operations decoded from the input: keys, typed characters and markup,
// pointer presses, moves and releases, clipboard texts to paste, changes of
// the settings, of the paragraphs, of the focus and of the accepted
// characters. After every operation the laid-out text must hold together:
// the paragraphs' lines form one chain in order, each line knows its
// paragraph and is found again at its top, items lie inside their
// paragraph's displayed text in order, sizes are finite, paragraphs keep
// their length limit and undo its bounds.
//
// Input: four bytes of settings (flags; alignment and length limit; width;
// height), the markup text up to a zero byte, then the operations.
// In the text, byte 1 starts a new paragraph, byte 2 followed by b is the
// character 0x300 + b, and byte 3 followed by b is markup token b.

#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CSystem.h"
#include "Graphics/CFont.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageSet.h"
#include "UI/KeyCodes.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/ResourcesCreators.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Text/CTextWrapperOwner.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace zul;

namespace {

// Stops at a broken invariant, naming the line that checks it.
void require(bool condition, int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "invariant of line %d broken\n", line);
    std::abort();
}

// Markup the input names by number: every tag of the markup, images found
// and not found, the rule, and texts that only look like tags.
const char* const kTokens[] = {"[B]",
                               "[/B]",
                               "[I]",
                               "[/I]",
                               "[C1]",
                               "[/C1]",
                               "[C2]",
                               "[/C2]",
                               "[SUP]",
                               "[/SUP]",
                               "[BR]",
                               "[N/A]",
                               "[IMG=is.test#Star:go]",
                               "[IMG=is.test#Dot]",
                               "[IMG=is.test#Missing:x]",
                               "[IMG=is.none#Star]",
                               "[IMG=is.button#HR:Action]",
                               "[IMG=]",
                               "[IMG=#:]",
                               "[",
                               "]",
                               "[X]",
                               " ",
                               "\n",
                               "\r\n",
                               "word "};
constexpr int kTokenCount = sizeof(kTokens) / sizeof(kTokens[0]);

const int32_t kKeys[] = {KeyCode::kEscape,    KeyCode::kInsert,   KeyCode::kDelete,         KeyCode::kBackspace,
                         KeyCode::kTab,       KeyCode::kEnter,    KeyCode::kHome,           KeyCode::kEnd,
                         KeyCode::kPageUp,    KeyCode::kPageDown, KeyCode::kLeft,           KeyCode::kRight,
                         KeyCode::kUp,        KeyCode::kDown,     KeyCode::kReservedFirst,  KeyCode::kShift,
                         KeyCode::kSelectAll, KeyCode::kCut,      KeyCode::kCopy,           KeyCode::kPaste,
                         KeyCode::kUndo,      KeyCode::kRedo,     KeyCode::kCharactersBelow};
constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    uint8_t next() { return atEnd() ? 0 : m_data[m_at++]; }
    // A signed value around 0, for coordinates and indexes out of range.
    int signedNext() { return static_cast<int8_t>(next()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Every invalidation must be of a finite rectangle.
class CCheckingOwner : public CTextWrapperOwner {
public:
    void invalidateTextRect(const CRectD& rect) override
    {
        require(std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                std::isfinite(rect.height));
    }
    void invalidateWholeText() override {}
    void queueTextClipUpdate() override {}
};

CImage* imageOf(int width, int height, double advance)
{
    auto* image = new CImage;
    auto* layer = new CImageLayer;
    layer->geometry.fullWidth = width;
    layer->geometry.fullHeight = height;
    layer->geometry.advance = advance;
    image->layers.add(layer);
    return image;
}

// Five styles of glyphs with advances and no pixels (layout reads only their
// geometry), for printable ASCII and the Greek capitals and small letters.
struct Fonts {
    Fonts()
    {
        static const double advances[CTextWrapper::kFontSlots] = {12, 13, 11, 10, 6};
        for (int slot = 0; slot < CTextWrapper::kFontSlots; ++slot) {
            fonts[slot] = std::make_unique<CFont>(1.0);
            for (int code = 32; code < 127; ++code)
                fonts[slot]->setImage(code, imageOf(int(advances[slot]), 12, advances[slot]));
            for (int code = 0x391; code < 0x3CA; ++code)
                fonts[slot]->setImage(code, imageOf(int(advances[slot]), 12, advances[slot]));
            fonts[slot]->ascent = slot == CTextWrapper::kSlotSuperscript ? 8 : 12;
            fonts[slot]->descent = slot == CTextWrapper::kSlotSuperscript ? 2 : 4;
            fonts[slot]->capGap = 2;
            slots[slot] = fonts[slot].get();
        }
    }
    std::unique_ptr<CFont> fonts[CTextWrapper::kFontSlots];
    const CFont* slots[CTextWrapper::kFontSlots] = {};
};

CObject* addObject(CObject& parent, const char* tag, const char* name)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    error = error ? error : child->init();
    error = error ? error : child->createChilds();
    error = error ? error : child->initChilds();
    require(!error);
    return child;
}

struct ImageSpec {
    const char* range;
    int width, height;
};

void addImageSet(CObject& group, const char* name, std::initializer_list<ImageSpec> images)
{
    auto* object = dynamic_cast<CImageSetObject*>(addObject(group, "imageset", name));
    require(object != nullptr);
    auto set = std::make_unique<CImageSet>(1.0);
    int32_t number = 0;
    for (const ImageSpec& image : images) {
        set->setImage(number, imageOf(image.width, image.height, 0));
        set->ranges.set(CString(image.range), CImageRange{number, number});
        ++number;
    }
    object->adoptDataSet(std::move(set));
}

// The shared root with the image sets the tokens name: the rule and an
// arrow under "is.button", a tall and a small image under "is.test".
CObject* g_shared = nullptr;

void makeImageSets()
{
    require(!CCreatorRegistry::registerTable(kCoreCreators));
    require(!CCreatorRegistry::registerTable(kResourcesCreators));
    g_shared = new CObject;
    g_shared->makeRoot();
    g_shared->setNotifyServer(nullptr);
    CObject::setSharedRoot(g_shared);
    CObject* group = addObject(*g_shared, "core:object", "is");
    addImageSet(*group, "button", {{"HR", 30, 2}, {"DynListArrow", 6, 6}});
    addImageSet(*group, "test", {{"Star", 9, 20}, {"Dot", 4, 4}});
    // The tree lives in the framework's pools, where the leak check does not
    // look for pointers: it goes before the check runs.
    std::atexit([] {
        CObject::setSharedRoot(nullptr);
        g_shared->destroyTree();
    });
}

// Appends what byte stands for in a text: byte 2 and the next make a
// 16-bit character, byte 3 and the next a markup token, any other byte is
// its own character.
void appendDecoded(CString& text, uint8_t byte, CInput& input)
{
    if (byte == 2)
        text.appendChar(0x300u + input.next());
    else if (byte == 3)
        text.append(kTokens[input.next() % kTokenCount]);
    else
        text.appendChar(byte);
}

// The markup text up to a zero byte as paragraphs, byte 1 between two.
void addParagraphs(CTextWrapper& wrapper, CInput& input)
{
    CString text;
    for (uint8_t byte = input.next(); byte != 0; byte = input.next()) {
        if (byte == 1) {
            wrapper.addParagraph(text);
            text = CString();
        } else {
            appendDecoded(text, byte, input);
        }
    }
    wrapper.addParagraph(text);
}

// A short text for the clipboard or a paragraph: a length, then that many
// bytes read as in the markup text, byte 1 a line feed.
CString shortText(CInput& input)
{
    const int length = input.next() % 48;
    CString text;
    for (int i = 0; i < length && !input.atEnd(); ++i) {
        const uint8_t byte = input.next();
        appendDecoded(text, byte == 1 ? 10 : byte, input);
    }
    return text;
}

// A short text repeated up to 64 times: long pastes of many lines.
void setClipboard(CInput& input)
{
    const int repeats = 1 + input.next() % 64;
    const CString piece = shortText(input);
    CString text;
    for (int i = 0; i < repeats; ++i)
        text.append(piece);
    setClipboardText(text);
}

void setUp(CTextWrapper& wrapper, CInput& input, const Fonts& fonts)
{
    const uint8_t flags = input.next();
    const uint8_t shape = input.next();
    wrapper.setFonts(fonts.slots, 1.0);
    wrapper.setWrapped(flags & 1);
    wrapper.setTopAligned(flags & 2 ? 1 : 0);
    wrapper.isPassword = flags & 4 ? 1 : 0;
    wrapper.allowNoParagraphs = flags & 8 ? 1 : 0;
    wrapper.isHoverable = flags & 16 ? 1 : 0;
    wrapper.isSelectable = flags & 32 ? 1 : 0;
    wrapper.isReadOnly = (flags & 0xC0) == 0xC0 ? 1 : 0;
    wrapper.setAlignment(shape & 3);
    wrapper.maxParagraphLength = shape >> 2;
    wrapper.setWidth(input.next());
    wrapper.setHeight(input.next());
    wrapper.setLineHeightModifier(flags & 64 ? 3 : 0);
    wrapper.setParagraphSpacing(flags & 128 ? 2 : 0);
}

void runKey(CTextWrapper& wrapper, CInput& input)
{
    const int32_t code = kKeys[input.next() % kKeyCount];
    const uint8_t modifiers = input.next();
    bool leave = false;
    wrapper.handleKey(code, modifiers & 1, modifiers & 2, leave);
    require(!leave || code == KeyCode::kEscape);
}

void typeText(CTextWrapper& wrapper, const CString& text)
{
    bool leave = false;
    for (int32_t i = 0; i < text.length(); ++i)
        wrapper.handleKey(static_cast<int32_t>(text.at(i)), false, false, leave);
}

void runPointer(CTextWrapper& wrapper, CInput& input)
{
    const double x = input.signedNext() * 2.0;
    const double y = input.signedNext() * 0.5 + 0.25 * (input.next() & 3);
    switch (input.next() % 6) {
    case 0:
        wrapper.trackPointer(x, y, false);
        break;
    case 1:
        wrapper.trackPointer(x, y, true);
        break;
    case 2:
        wrapper.pressAt(x, y, false);
        break;
    case 3:
        wrapper.pressAt(x, y, true);
        break;
    case 4:
        wrapper.releaseAt(x, y);
        break;
    default:
        wrapper.isDisabledAt(x, y);
        break;
    }
}

void changeSetting(CTextWrapper& wrapper, CInput& input)
{
    const uint8_t value = input.next();
    switch (input.next() % 8) {
    case 0:
        wrapper.setWidth(value);
        break;
    case 1:
        wrapper.setHeight(value);
        break;
    case 2:
        wrapper.setWrapped(value & 1);
        break;
    case 3:
        wrapper.setAlignment(value & 3);
        break;
    case 4:
        wrapper.setTopAligned(value & 1);
        break;
    case 5:
        wrapper.setMarkedParagraph(static_cast<int8_t>(value) % 8);
        break;
    case 6:
        wrapper.setMarkerText(CString(kTokens[value % kTokenCount]));
        break;
    default:
        wrapper.invalidateLayout();
        wrapper.refreshCaret();
        break;
    }
}

void changeParagraphs(CTextWrapper& wrapper, CInput& input)
{
    const int count = wrapper.paragraphCount();
    const int index = input.signedNext();
    const uint8_t kind = input.next();
    const int inRange = count > 0 ? ((index % count) + count) % count : 0;
    switch (kind % 6) {
    case 0:
        wrapper.insertParagraph(((index % (count + 1)) + count + 1) % (count + 1), shortText(input));
        break;
    case 1:
        if (count > 0)
            wrapper.removeParagraph(inRange);
        break;
    case 2:
        if (count > 0)
            wrapper.setParagraphText(inRange, shortText(input));
        break;
    case 3:
        wrapper.updateParagraphText(index, shortText(input));
        break;
    case 4:
        wrapper.addParagraph(shortText(input));
        break;
    default:
        if (kind & 8)
            wrapper.clear();
        else
            wrapper.layoutParagraph(index);
        break;
    }
}

void changeFocus(CTextWrapper& wrapper, CInput& input)
{
    const uint8_t value = input.next();
    switch (value % 8) {
    case 0:
        wrapper.showCaret(value & 8, value & 16);
        break;
    case 1:
        wrapper.hideCaret();
        break;
    case 2:
        wrapper.blinkCaret();
        break;
    case 3:
        wrapper.refreshCaret();
        break;
    case 4:
        wrapper.selectAll(value & 8);
        break;
    case 5:
        wrapper.collapseSelection(value & 8);
        break;
    case 6:
        wrapper.setSelectedParagraph(static_cast<int8_t>(input.next()) % 8);
        break;
    default:
        wrapper.setCaretPosition(input.signedNext(), input.signedNext(), wrapper.caret, true, value & 8, value & 16);
        wrapper.collapseSelection(false);
        break;
    }
}

void runOperation(CTextWrapper& wrapper, CInput& input)
{
    switch (input.next() % 9) {
    case 0:
    case 1:
        runKey(wrapper, input);
        break;
    case 2:
        typeText(wrapper, shortText(input));
        break;
    case 3:
        runPointer(wrapper, input);
        break;
    case 4:
        setClipboard(input);
        break;
    case 5:
        changeSetting(wrapper, input);
        break;
    case 6:
        changeParagraphs(wrapper, input);
        break;
    case 7:
        changeFocus(wrapper, input);
        break;
    default:
        wrapper.setAcceptChars(shortText(input));
        break;
    }
}

bool isFiniteRect(const CRectD& rect)
{
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height);
}

// The items of a paragraph's lines in order inside its displayed text.
void checkItems(const CTextWrapper& wrapper, const CTextParagraph& paragraph, int32_t index)
{
    const int32_t marker = index == wrapper.markedParagraph ? wrapper.markerText.length() : 0;
    const int32_t displayed = marker + paragraph.text.length();
    int32_t previous = -1;
    for (const CTextLine* line : paragraph.lines) {
        require(line->firstChar >= 0 && line->firstChar <= displayed);
        for (const CTextItem& item : line->items) {
            require(item.charIndex > previous && item.charIndex < displayed);
            require(std::isfinite(item.advance) && item.advance >= 0 && std::isfinite(item.offsetY));
            require(item.action < paragraph.actions.count());
            previous = item.charIndex;
        }
    }
}

void checkLines(CTextWrapper& wrapper)
{
    const CTextLine* previous = nullptr;
    double widest = 0;
    for (int32_t p = 0; p < wrapper.paragraphCount(); ++p) {
        const CTextParagraph& paragraph = wrapper.getParagraph(p);
        require(wrapper.maxParagraphLength <= 0 || paragraph.text.length() <= wrapper.maxParagraphLength);
        double height = 0;
        for (CTextLine* line : paragraph.lines) {
            require(line->paragraph == p && line->prev == previous && (!previous || previous->next == line));
            require(std::isfinite(line->top) && std::isfinite(line->height) && line->height >= 0);
            require(std::isfinite(line->x) && std::isfinite(line->width) && std::isfinite(line->spaceExtra));
            require(!previous || line->top >= previous->top);
            // A position on the line finds it again, above the view's top too.
            CTextPosition position;
            position.lineTop = line->top;
            const CTextLine* found = wrapper.lineOf(position);
            require(line->height <= 0 || paragraph.text == CTextWrapper::kRuleParagraph || found == line);
            height += line->height;
            widest = std::max(widest, line->width);
            previous = line;
        }
        require(paragraph.height == height);
        checkItems(wrapper, paragraph, p);
    }
    require(!previous || !previous->next);
    double textWidth = 0, textHeight = 0;
    wrapper.getTextSize(textWidth, textHeight);
    require(textWidth == widest && std::isfinite(textHeight));
}

void checkInvariants(CTextWrapper& wrapper)
{
    wrapper.updateLayout();
    require(wrapper.allowNoParagraphs || wrapper.paragraphCount() > 0);
    checkLines(wrapper);
    for (const CRectD& rect : wrapper.selectionRects)
        require(isFiniteRect(rect));
    require(std::isfinite(wrapper.caret.x) && std::isfinite(wrapper.caret.goalX));
    require(wrapper.undoIndex >= -1 && wrapper.undoIndex < wrapper.undoStates.count());
    require(wrapper.undoStates.count() <= CTextWrapper::kMaxUndoStates);
}

constexpr int64_t kLongestText = 1 << 18;

int64_t textLength(CTextWrapper& wrapper)
{
    int64_t length = 0;
    for (int32_t p = 0; p < wrapper.paragraphCount(); ++p)
        length += wrapper.getParagraph(p).text.length();
    return length;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeImageSets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Fonts fonts;
    CInput input(data, size);
    // The clipboard outlives an input: each starts from an empty one, so
    // that an input does the same whatever ran before it.
    setClipboardText(CString());
    CCheckingOwner owner;
    CTextWrapper wrapper(&owner);
    setUp(wrapper, input, fonts);
    addParagraphs(wrapper, input);
    checkInvariants(wrapper);
    // Enough operations for any edit to follow any other; copies and pastes
    // may double the text each time, so a text grown past what any view
    // shows ends the input.
    for (int i = 0; i < 64 && !input.atEnd() && textLength(wrapper) < kLongestText; ++i) {
        runOperation(wrapper, input);
        checkInvariants(wrapper);
    }
    return 0;
}
