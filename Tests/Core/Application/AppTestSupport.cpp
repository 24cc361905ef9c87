#include "Core/Application/AppTestSupport.h"

#include "Core/CCompiledTreeWriter.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CResourceIndex.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zul::app_test {

std::string text(const CString& string)
{
    std::string out;
    for (int i = 0; i < string.length(); ++i)
        out += static_cast<char>(string.at(i) & 0xFF);
    return out;
}

CString cstring(const std::string& text)
{
    return CString(text.c_str(), static_cast<int>(text.size()));
}

CString cpath(const fs::path& path)
{
    return cstring(path.generic_string());
}

std::string takeText(CError* error)
{
    CString all;
    if (!CError::extractText(error, all, true))
        return std::string();
    std::string out = text(all);
    for (size_t at; (at = out.find('\r')) != std::string::npos;)
        out.erase(at, 1);
    return out;
}

std::string firstLine(CError* error)
{
    std::string all = takeText(error);
    return all.substr(0, all.find('\n'));
}

Bytes bytesOf(const CDataBlock& block)
{
    return Bytes(block.data(), block.data() + block.size());
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

CDataBlock blockOf(const Bytes& bytes)
{
    return CDataBlock(bytes.data(), static_cast<int>(bytes.size()));
}

Bytes compressed(uint32_t typeTag, const Bytes& payload)
{
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(takeText(buffer.writeCompressedData(blockOf(payload), typeTag)), "");
    CDataBlock block;
    EXPECT_EQ(takeText(buffer.moveTo(block, true)), "");
    return bytesOf(block);
}

Bytes persistedString(const std::string& text)
{
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(takeText(buffer.writeString(cstring(text))), "");
    CDataBlock block;
    EXPECT_EQ(takeText(buffer.moveTo(block, true)), "");
    return bytesOf(block);
}

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TempFolder::TempFolder()
{
    static std::atomic<int> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_path =
        fs::temp_directory_path() / ("zul-app-" + std::to_string(stamp) + "-" + std::to_string(serial.fetch_add(1)));
    fs::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

TestResources::~TestResources()
{
    CResourceIndex::clear();
}

void TestResources::add(const std::string& name, const Bytes& bytes)
{
    Bytes record(4);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        record[i] = static_cast<uint8_t>(size >> (8 * i));
    record.insert(record.end(), bytes.begin(), bytes.end());
    m_records.push_back(std::move(record));
    m_names.push_back(name);
    if (m_table.empty())
        m_table.push_back({nullptr, nullptr});
    m_table.insert(m_table.end() - 1, {m_records.back().data(), m_names.back().c_str()});
}

void TestResources::install()
{
    CResourceIndex::clear();
    if (!m_table.empty()) {
        ASSERT_TRUE(CResourceIndex::addTable(m_table.data()));
    }
}

namespace {

void observe(const CString& line, void* context)
{
    static_cast<LogCapture*>(context)->lines.push_back(text(line));
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

void writeAttributes(CCompiledTreeWriter& writer, const std::vector<std::string>& items, size_t from)
{
    for (size_t i = from; i < items.size(); ++i) {
        const size_t equals = items[i].find('=');
        ASSERT_NE(equals, std::string::npos) << items[i];
        std::string value = items[i].substr(equals + 1);
        for (char& unit : value)
            unit = unit == '~' ? ' ' : unit;
        EXPECT_EQ(takeText(writer.attribute(cstring(items[i].substr(0, equals)), cstring(value))), "");
    }
}

} // namespace

void CLevelHolder::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CLevelHolder, "level", attrLevel);
}

CError* CLevelHolder::attrLevel(CAttrValue& value)
{
    const CString* given = value.readString();
    const std::string level = given ? text(*given) : std::string();
    if (level == "bad")
        return ZUL_ERROR(fullName(), "@zulstr_CLevelHolder_attrLevel_Bad Level refused.");
    journal().push_back(text(fullName()) + "=" + level);
    return nullptr;
}

std::vector<std::string>& CLevelHolder::journal()
{
    static std::vector<std::string> entries;
    return entries;
}

LogCapture::LogCapture()
{
    CLog::setObserver(&observe, this);
}

LogCapture::~LogCapture()
{
    CLog::setObserver(nullptr, nullptr);
}

bool LogCapture::containsPart(const std::string& part) const
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

Bytes compiledTree(const std::vector<std::string>& lines)
{
    CCompiledTreeWriter writer;
    int depth = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> items = words(lines[n]);
        if (n == 0) {
            writeAttributes(writer, items, 0);
            continue;
        }
        const int level = static_cast<int>(lines[n].find_first_not_of(' ') / 2) + 1;
        for (; depth >= level; --depth)
            EXPECT_EQ(takeText(writer.end()), "");
        EXPECT_EQ(takeText(writer.beginChild(cstring(items.at(0)), cstring(items.at(1)))), "");
        depth = level;
        writeAttributes(writer, items, 2);
    }
    for (; depth > 0; --depth)
        EXPECT_EQ(takeText(writer.end()), "");
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(takeText(writer.finish(buffer)), "");
    CDataBlock block;
    EXPECT_EQ(takeText(buffer.moveTo(block, true)), "");
    return bytesOf(block);
}

} // namespace zul::app_test
