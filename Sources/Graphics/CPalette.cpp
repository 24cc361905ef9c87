/*
 * Keeps named colours and named colour sequences, reads and writes them as a data set and answers
 * lookups by name. load fills the colour map, then takes the default colour, then reads the
 * sequences, which hold just a step count; the colours of their steps are ordinary entries such as
 * "Name|0". getColor tries the colours, then the sequences, and ends in notFound if neither has an
 * answer, which logs the name and gives the default colour. The map owns its colours, and callers
 * get plain pointers to them.
 */
#include "Graphics/CPalette.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CLog.h"
#include "Core/COutputStream.h"

#include <cmath>

namespace zul {

namespace {

constexpr int32_t kVersion = 1;
const char kDefaultName[] = "Default";

// The default colour of a palette whose data set none.
const CColor& black()
{
    // Built on first use and shared by all palettes without a default of their own, so its address
    // stays the same.
    static const CColor color;
    return color;
}

CError* readCount(CInputStream& input, int32_t& count)
{
    count = 0;
    return ZUL_ERROR_PASS(input.readInt(count), CString());
}

CError* outOfMemory()
{
    return ZUL_ERROR(CString(), "@zulstr_CPalette_load_OutOfMemory Out of memory while loading a palette.");
}

} // namespace

CPalette::CPalette() = default;

CPalette::~CPalette() = default;

const CColor* CPalette::defaultColor() const
{
    return m_defaultColor ? m_defaultColor.get() : &black();
}

CError* CPalette::load(CInputStream& input)
{
    // From here on, pointers that getColor gave out for entries of the map are no longer valid.
    m_colors.clear();
    int32_t version = 0;
    if (CError* error = input.readInt(version))
        return ZUL_ERROR_PASS(error, CString("CPalette::load"));
    // Another version is not an error: nothing more is read, no colours are present, and lookups
    // give the default colour.
    if (version != kVersion)
        return nullptr;
    if (CError* error = readColors(input))
        return ZUL_ERROR_PASS(error, CString("CPalette::load"));
    // Must follow readColors, which supplies the colour named "Default".
    if (!updateDefaultColor())
        return ZUL_ERROR_PASS(outOfMemory(), CString("CPalette::load"));
    if (CError* error = readSequences(input))
        return ZUL_ERROR_PASS(error, CString("CPalette::load"));
    return nullptr;
}

CError* CPalette::readColors(CInputStream& input)
{
    int32_t count = 0;
    if (CError* error = readCount(input, count))
        return error;
    CString name;
    CColor color;
    // Each entry is stored as soon as it is read, so an error part-way leaves the earlier ones in
    // the map.
    for (int32_t i = 0; i < count; ++i) {
        if (CError* error = input.readString(name))
            return ZUL_ERROR_PASS(error, CString());
        if (CError* error = color.read(input))
            return ZUL_ERROR_PASS(error, CString());
        if (!setColor(name, color))
            return outOfMemory();
    }
    return nullptr;
}

CError* CPalette::readSequences(CInputStream& input)
{
    int32_t count = 0;
    if (CError* error = readCount(input, count))
        return error;
    CString name;
    for (int32_t i = 0; i < count; ++i) {
        int32_t steps = 0;
        if (CError* error = input.readString(name))
            return ZUL_ERROR_PASS(error, CString());
        if (CError* error = input.readInt(steps))
            return ZUL_ERROR_PASS(error, CString());
        if (!setSequence(name, steps))
            return outOfMemory();
    }
    return nullptr;
}

bool CPalette::setColor(const CString& name, const CColor& color)
{
    // The copy is made before the node: a name inserted first would keep a null colour if copying
    // failed, and lookups return a node's colour unchecked.
    std::unique_ptr<CColor> copy(new CColor(color));
    ColorMap::Node* node = copy ? m_colors.findOrInsert(name) : nullptr;
    if (!node)
        return false;
    // For a name already present this destroys the earlier colour, so the last of several equal
    // names in the data wins.
    node->value = std::move(copy);
    return true;
}

bool CPalette::setSequence(const CString& name, int32_t steps)
{
    return m_sequences.set(name, steps) != nullptr;
}

// The lookup may answer with the default colour itself (no "Default" in
// the data): the old default is kept until its copy is made.
bool CPalette::updateDefaultColor()
{
    std::unique_ptr<CColor> replacement(new CColor(*getColor(CString(kDefaultName), 0.0)));
    if (!replacement)
        return false;
    m_defaultColor = std::move(replacement);
    return true;
}

CError* CPalette::save(COutputStream& output)
{
    // Same order as load reads. The default colour is not written, as load takes it anew from the
    // entry named "Default".
    CError* error = output.writeInt(kVersion);
    if (!error)
        error = writeColors(output);
    if (!error)
        error = writeSequences(output);
    return ZUL_ERROR_PASS(error, CString("CPalette::save"));
}

CError* CPalette::writeColors(COutputStream& output) const
{
    if (CError* error = output.writeInt(m_colors.count()))
        return error;
    for (auto entry = m_colors.begin(); entry; ++entry) {
        if (CError* error = output.writeString(entry.key()))
            return error;
        if (CError* error = entry.value()->write(output))
            return error;
    }
    return nullptr;
}

CError* CPalette::writeSequences(COutputStream& output) const
{
    if (CError* error = output.writeInt(m_sequences.count()))
        return error;
    for (auto entry = m_sequences.begin(); entry; ++entry) {
        if (CError* error = output.writeString(entry.key()))
            return error;
        if (CError* error = output.writeInt(entry.value()))
            return error;
    }
    return nullptr;
}

const CColor* CPalette::getColor(const CString& name, double position) const
{
    // A colour wins over a sequence of the same name, and position is then ignored.
    if (const ColorMap::Node* color = m_colors.find(name))
        return color->value.get();
    if (const SequenceMap::Node* sequence = m_sequences.find(name))
        return sequenceStep(name, sequence->value, position);
    return notFound(name);
}

// The position is not clamped: one outside 0..1 names a step that does not
// exist. One that names no whole step at all (not a number, or beyond the
// range of step numbers) is reported under the sequence's own name. A step is
// a colour: it is looked up among the colours only, so damaged data whose
// step names another sequence cannot chain lookups without end.
const CColor* CPalette::sequenceStep(const CString& name, int32_t steps, double position) const
{
    // Five steps at position 0.3 give round(4 * 0.3) = 1 and so "Name|1"; position 1.5 gives step
    // 6, past the last step 4.
    const double step = std::round((static_cast<double>(steps) - 1.0) * position);
    // The test is negated because a NaN compares false; it also keeps the cast below within range.
    if (!(std::fabs(step) < 2147483648.0))
        return notFound(name);
    CString stepName(name);
    stepName += "|";
    stepName += CString::fromInt64(static_cast<int64_t>(step));
    if (const ColorMap::Node* color = m_colors.find(stepName))
        return color->value.get();
    return notFound(stepName);
}

const CColor* CPalette::notFound(const CString& name) const
{
    CString line("Color not found: '");
    line += name;
    line += "'";
    writeLogLine(line);
    return defaultColor();
}

} // namespace zul
