/*
 * Reads reference rows out of the resources embedded in the test program and builds the shared
 * tree from the same table.
 */
#include "FilterTestSupport.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "filterTestResources.h"

#include <cstring>

namespace zul {
namespace {

std::string referenceText(const std::string& table)
{
    // The table ends at the entry whose record is null. An unknown name gives an empty text and so
    // no rows, which is why callers check the row count.
    for (const CEmbeddedResource* entry = filterTestResources; entry->record; ++entry) {
        if (table != entry->name)
            continue;
        const uint8_t* r = entry->record;
        // The text follows a four-byte length, lowest byte first: 10 02 00 00 in hex is 528. The
        // top byte is widened to unsigned before shifting, since it could reach an int's sign bit.
        const uint32_t size = r[0] | (r[1] << 8) | (r[2] << 16) | (static_cast<uint32_t>(r[3]) << 24);
        return std::string(reinterpret_cast<const char*>(r + 4), size);
    }
    return std::string();
}

} // namespace

std::vector<std::vector<std::string>> referenceRows(const std::string& kind, const std::string& table)
{
    const std::string text = referenceText(table);
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first) || first != kind)
            continue;
        std::vector<std::string> row;
        for (std::string field; fields >> field;)
            row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

std::string buildSharedData(CObject& sharedRoot)
{
    // Clearing first lets several tests in one process build the tree.
    CResourceIndex::clear();
    if (!CResourceIndex::addTable(filterTestResources))
        return "no memory for the resource index";
    return messageOf(CCompiledTreeBuilder::createFromResource(sharedRoot, CString("SharedData.xml"), false));
}

} // namespace zul
