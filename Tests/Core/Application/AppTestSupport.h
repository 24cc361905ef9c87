#pragma once

// Temporary folders, item files, embedded resources, compiled trees and a log
// capture for the application-data and start-up tests.

#include "Core/CDataBlock.h"
#include "Core/CEmbeddedResource.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace zul::app_test {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

std::string text(const CString& string);
CString cstring(const std::string& text);
// A path as the framework takes it: '/' separators.
CString cpath(const fs::path& path);
// All lines of a report, CR LF removed, freeing it; "" for null.
std::string takeText(CError* error);
// The first line only.
std::string firstLine(CError* error);

Bytes bytesOf(const CDataBlock& block);
Bytes bytesOf(const std::string& text);
CDataBlock blockOf(const Bytes& bytes);
// A compressed data block of that identifier around the payload.
Bytes compressed(uint32_t typeTag, const Bytes& payload);
// A 'dstr' payload: one persisted string.
Bytes persistedString(const std::string& text);

Bytes readFile(const fs::path& path);
void writeFile(const fs::path& path, const Bytes& bytes);

// A fresh folder below the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

// A table of embedded resources for the process-wide index; the index is
// emptied when the object goes.
class TestResources {
public:
    ~TestResources();
    void add(const std::string& name, const Bytes& bytes);
    // Replaces the index's contents with the resources added so far.
    void install();
    // The resources added so far as a library's table, closed by a null
    // record; valid until the next add.
    const CEmbeddedResource* table() const { return m_table.data(); }

private:
    std::list<Bytes> m_records;
    std::list<std::string> m_names;
    std::vector<CEmbeddedResource> m_table;
};

// The lines written to the log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool containsPart(const std::string& part) const;
    std::vector<std::string> lines;
};

// The class of "test:level": takes "level" and records each value it gets
// ("<full name>=<value>"); refuses the text "bad".
class CLevelHolder : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* attrLevel(CAttrValue& value);
    static std::vector<std::string>& journal();
};

// A compiled object tree from a compact description: each node is
// "tag name attr=value attr=value", children indented by two blanks more
// than their parent; the first line holds the root's attributes only. A '~'
// in a value stands for a blank.
Bytes compiledTree(const std::vector<std::string>& lines);

} // namespace zul::app_test
