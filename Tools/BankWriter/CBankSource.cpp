/*
 * Reads an XML description of audio presets and writes it as a compressed block whose
 * four-character code tells what it holds. The root element decides between one bank, a list of
 * banks and a single preset, and that choice is kept for writing. Reading goes down from bank to
 * preset to entry, and the first error ends it with a message naming the file and line. Call load
 * first and write only after it succeeded, since write puts out whatever the members hold.
 */
#include "CBankSource.h"

#include "Audio/Params/CAudioParamData.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CFourCC.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CString.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zul {

namespace {

CString utf8(const char* text)
{
    CString string;
    string.assignUtf8(text);
    return string;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// One value: exactly elementSize numbers separated by blanks.
bool parseValue(const std::string& text, int32_t elementSize, std::vector<double>& values)
{
    std::istringstream words(text);
    std::string word;
    int32_t components = 0;
    while (words >> word) {
        // strtod sets errno on a range error but never clears it, so an old value would make a
        // good number fail.
        errno = 0;
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // The whole word must be a number: "1.5x" stops at the x and is refused, as is a number
        // too large for a double.
        if (errno != 0 || end == word.c_str() || *end != '\0')
            return false;
        values.push_back(value);
        ++components;
    }
    // On failure the numbers read so far stay in values, so the caller must drop them.
    return components == elementSize;
}

// Values separated by ',' (none for an empty or blank text).
bool parseValues(const std::string& text, int32_t elementSize, std::vector<double>& values)
{
    // Only a text that is blank as a whole means no values. A blank part between commas, as in
    // "1,,2" or after a trailing comma, has no numbers and fails in parseValue.
    if (trimmed(text).empty())
        return true;
    size_t start = 0;
    while (true) {
        // With elementSize 2, "1 2, 3 4" is cut into "1 2" and " 3 4" and leaves 1, 2, 3, 4 in
        // values.
        const size_t comma = text.find(',', start);
        if (!parseValue(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), elementSize,
                        values))
            return false;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// Two digits make one byte, without separators: "0aff" gives 10 and 255. An odd number of digits
// is refused.
bool parseHex(const std::string& text, CDataBlock& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    std::vector<uint8_t> parsed;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        parsed.push_back(static_cast<uint8_t>(value));
    }
    return bytes.assign(parsed.data(), static_cast<int>(parsed.size()));
}

// Gives 0 for numbers, 1 for strings, 2 for raw bytes and -1 for an unknown name, which readEntry
// refuses. A missing attribute reads as empty text and so means float.
int32_t dataTypeOf(const std::string& text)
{
    if (text.empty() || text == "float")
        return 0;
    if (text == "string")
        return 1;
    if (text == "raw")
        return 2;
    return -1;
}

// Moves the body into a block and writes that compressed under the given code. The array reference
// of length 5 lets only four-character literals compile. An error passes to the caller, who then
// owns it.
CError* sealed(CMemoryWriteBuffer& body, COutputStream& stream, const char (&type)[5])
{
    CDataBlock data;
    if (CError* error = body.moveTo(data, false))
        return error;
    return stream.writeCompressedData(data, fourCC(type));
}

} // namespace

bool CBankSource::fail(const pugi::xml_node& node, const std::string& what)
{
    int line = 1;
    const ptrdiff_t offset = node.offset_debug();
    for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(m_source.size()); ++i)
        if (m_source[i] == '\n')
            ++line;
    m_message = m_path + ":" + std::to_string(line) + ": " + what;
    return false;
}

bool CBankSource::load(const std::string& path, std::string& message)
{
    m_path = path;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    if (!file) {
        message = path + ": cannot be read";
        return false;
    }
    // Kept as a member because fail counts lines in it. load_buffer parses a copy, so the text
    // stays as it was read.
    m_source = content.str();
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(m_source.data(), m_source.size());
    if (!parsed) {
        message = path + ": " + parsed.description();
        return false;
    }
    const pugi::xml_node root = document.document_element();
    const std::string kind = root.name();
    bool ok = true;
    if (kind == "bank") {
        m_kind = Kind::Bank;
        CAudioPresetBank* bank = m_banks.add(new CAudioPresetBank);
        ok = bank && readBank(root, *bank);
    } else if (kind == "preset-list") {
        m_kind = Kind::PresetList;
        // The loop ends as soon as ok turns false, so the message of the first bad bank is the one
        // reported.
        for (pugi::xml_node child = root.first_child(); ok && child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            CAudioPresetBank* bank = std::string(child.name()) == "bank" ? m_banks.add(new CAudioPresetBank) : nullptr;
            ok = bank ? readBank(child, *bank) : fail(child, "a preset list holds banks");
        }
    } else if (kind == "preset") {
        m_kind = Kind::Preset;
        ok = readPreset(root, m_preset);
    } else {
        ok = fail(root, "the document is a <bank>, a <preset-list> or a <preset>");
    }
    message = m_message;
    return ok;
}

bool CBankSource::readBank(const pugi::xml_node& node, CAudioPresetBank& bank)
{
    bank.setName(utf8(node.attribute("name").value()));
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string(child.name()) != "preset")
            return fail(child, "a bank holds presets");
        // The preset is added empty and then filled in place, so the bank owns it from the start;
        // a negative index means it could not be added.
        const int index = bank.addPreset(CString());
        // When readPreset fails it has already set the message with the exact line, so a plain
        // false keeps it.
        if (index < 0 || !readPreset(child, *bank.preset(index)))
            return index < 0 ? fail(child, "out of memory") : false;
    }
    return true;
}

bool CBankSource::readPreset(const pugi::xml_node& node, CAudioPreset& preset)
{
    preset.setName(utf8(node.attribute("name").value()));
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string(child.name()) != "entry")
            return fail(child, "a preset holds entries");
        if (!readEntry(child, preset))
            return false;
    }
    return true;
}

// An entry is what a parameter writes into a preset: its definition's name
// and the stored image of its groups.
bool CBankSource::readEntry(const pugi::xml_node& node, CAudioPreset& preset)
{
    const std::string key = node.attribute("key").value();
    if (key.empty())
        return fail(node, "an entry needs a key");
    // Checked before anything is built, because findOrInsert below would hand back the existing
    // entry and the second one would replace its data.
    if (preset.entry(utf8(key.c_str())))
        return fail(node, "entry '" + key + "' is given twice");
    // A missing attribute means 1; text that is not a number reads as 0 and is refused below.
    const int32_t elementSize = node.attribute("element-size").as_int(1);
    const int32_t dataType = dataTypeOf(node.attribute("data-type").value());
    if (dataType < 0)
        return fail(node, "data-type is float, string or raw");
    // Strings and raw items are one value each, so they allow no element size but 1.
    if (elementSize < 1 || elementSize > CAudioParamStorage::kMaxElementSize || (dataType != 0 && elementSize != 1))
        return fail(node, "element-size " + std::to_string(elementSize) + " does not fit the data type");

    CAudioParamStorage storage;
    storage.reset({elementSize, static_cast<uint32_t>(dataType), 1});
    int32_t group = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling(), ++group) {
        // The loop header raises group for every node; taking one off here keeps it counting only
        // group elements, so stray text leaves no gap in the numbering.
        if (child.type() != pugi::node_element) {
            --group;
            continue;
        }
        if (std::string(child.name()) != "group")
            return fail(child, "an entry holds groups");
        std::vector<double> values;
        CAudioParamData items;
        if (dataType == 0 && !parseValues(child.attribute("values").value(), elementSize, values))
            return fail(child, "values are numbers, " + std::to_string(elementSize) + " per value, separated by ','");
        for (pugi::xml_node item = child.child("item"); dataType != 0 && item; item = item.next_sibling("item")) {
            CDataBlock bytes;
            if (dataType == 2 && !parseHex(item.attribute("hex").value(), bytes))
                return fail(item, "a raw item is hex=\"<pairs of hexadecimal digits>\"");
            // For strings and raw data, values holds what items returned for each one, so both
            // must go into the same change.
            values.push_back(dataType == 1 ? items.addString(utf8(item.attribute("text").value()))
                                           : items.addRaw(bytes));
        }
        CAudioParamValueChange change;
        change.group = group;
        // Six numbers with an element size of 2 make a count of 3. parseValues has made sure that
        // the division leaves no remainder.
        change.count = static_cast<int32_t>(values.size()) / elementSize;
        change.replace = true;
        change.elementSize = elementSize;
        change.dataType = static_cast<uint32_t>(dataType);
        change.revision = 1;
        change.values = values.data();
        change.items = &items;
        storage.applyChange(change);
        // The outcome of applyChange is seen only in the storage, so the counts are compared to
        // find a group or values that were not taken in full.
        if (storage.groupCount() != group + 1 || storage.elementCount(group) != change.count)
            return fail(child, "more groups or values than a parameter holds");
    }

    CMemoryWriteBuffer image;
    // The definition's name comes first in the image and the groups follow. Each later step runs
    // only while error is null, so the first error is kept for the message.
    CError* error = image.writeString(utf8(node.attribute("definition").value()));
    if (!error)
        error = storage.save(image, -1);
    CAudioPreset::EntryMap::Node* entry = preset.entries().findOrInsert(utf8(key.c_str()));
    CDataBlock* data = entry ? &entry->value : nullptr;
    if (!error && data)
        error = image.moveTo(*data, false);
    if (error || !data) {
        CString text;
        CError::extractText(error, text, false);
        std::string reason;
        // Line breaks are left out so that the reason fits on the message's one line; of each
        // character only the low byte is kept.
        for (int i = 0; i < text.length(); ++i)
            if (text.at(i) != '\r' && text.at(i) != '\n')
                reason += static_cast<char>(text.at(i) & 0xFF);
        return fail(node, "entry '" + key + "' cannot be stored" + (reason.empty() ? "" : ": " + reason));
    }
    return true;
}

CError* CBankSource::writeBody(COutputStream& stream) const
{
    if (m_kind == Kind::Preset)
        return m_preset.write(stream);
    // Only a list is preceded by its number of banks; a single bank is written by the same loop
    // without one.
    if (m_kind == Kind::PresetList)
        if (CError* error = stream.writeInt(m_banks.count()))
            return error;
    for (const CAudioPresetBank* bank : m_banks)
        if (CError* error = bank->write(stream))
            return error;
    return nullptr;
}

CError* CBankSource::write(COutputStream& stream) const
{
    // The body is gathered in memory first, so an error while writing it leaves the target stream
    // untouched.
    CMemoryWriteBuffer body;
    if (CError* error = writeBody(body))
        return error;
    switch (m_kind) {
    case Kind::Bank:
        return sealed(body, stream, "abnk");
    case Kind::PresetList:
        return sealed(body, stream, "alst");
    // Leaves the switch for the return below, which seals a single preset.
    case Kind::Preset:
        break;
    }
    return sealed(body, stream, "aprs");
}

} // namespace zul
