#include "Core/CApplicationData.h"

#include "Core/CApplication.h"
#include "Core/CBridgeRecord.h"
#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Core/CFourCC.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CResourceIndex.h"
#include "Core/CSystem.h"
#include "Platform/CFileReplace.h"
#include "Platform/CKnownFolders.h"

namespace zul {

namespace {

const uint32_t kStringItem = fourCC("dstr");

// Units that separate folders, name drives or streams, or that the file
// system refuses in a name.
bool isRefusedUnit(uint32_t unit)
{
    if (unit < 0x20)
        return true;
    switch (unit) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

uint32_t upperAscii(uint32_t unit)
{
    return unit >= 'a' && unit <= 'z' ? unit - ('a' - 'A') : unit;
}

bool isDeviceDigit(uint32_t unit)
{
    // Windows keeps COM0..COM9 and the superscripts one to three alike.
    return (unit >= '0' && unit <= '9') || unit == 0xB9 || unit == 0xB2 || unit == 0xB3;
}

// The part before the first dot, blanks at its end dropped, names a device
// for Windows whatever follows: "nul", "COM1.log", "CON .txt".
bool isDeviceName(const CString& name)
{
    int end = 0;
    while (end < name.length() && name.at(end) != '.')
        ++end;
    while (end > 0 && name.at(end - 1) == ' ')
        --end;
    auto startsWith = [&](const char* word) {
        for (int i = 0; i < 3; ++i)
            if (upperAscii(name.at(i)) != static_cast<uint32_t>(word[i]))
                return false;
        return true;
    };
    if (end == 3)
        return startsWith("CON") || startsWith("PRN") || startsWith("AUX") || startsWith("NUL");
    if (end == 4 && isDeviceDigit(name.at(3)))
        return startsWith("COM") || startsWith("LPT");
    return false;
}

CString joined(const CString& a, const CString& b, const CString& c = CString::emptyString())
{
    CString text(a);
    text.append(b);
    text.append(c);
    return text;
}

void logUnreadable(CError* error, const CString& name, const CString& source)
{
    writeLogLine(joined(CString("Application data item '"), name,
                        joined(CString("' is unreadable and counts as missing: "), source)));
    CError::logAndDelete(error);
}

void logRefusedName(const CString& name)
{
    writeLogLine(joined(CString("Application data item name refused (not a plain file name): '"), name, CString("'")));
}

} // namespace

CApplicationData::CApplicationData(const char* folder, const char* moduleSubFolder, const char* resourcePrefix)
    : m_folder(folder), m_moduleSubFolder(moduleSubFolder), m_resourcePrefix(resourcePrefix)
{
}

CApplicationData::~CApplicationData()
{
    // No bridge may ask for a channel while the id map goes.
    retire();
}

bool CApplicationData::isValidItemName(const CString& name)
{
    bool onlyDotsAndBlanks = true;
    for (int i = 0; i < name.length(); ++i) {
        const uint32_t unit = name.at(i);
        if (isRefusedUnit(unit))
            return false;
        if (unit != '.' && unit != ' ')
            onlyDotsAndBlanks = false;
    }
    if (name.isEmpty() || onlyDotsAndBlanks || name.length() > kMaxItemNameLength)
        return false;
    const uint32_t last = name.at(name.length() - 1);
    return last != '.' && last != ' ' && !isDeviceName(name);
}

int32_t CApplicationData::getBridgeChannel(const void* key)
{
    if (!key)
        return 0;
    CCriticalSection::CLock hold(m_dataLock);
    return itemIdLocked(*static_cast<const CString*>(key));
}

int32_t CApplicationData::itemIdLocked(const CString& name)
{
    bool inserted = false;
    auto* node = m_itemIds.findOrInsert(name, &inserted);
    if (!node)
        return 0;
    if (inserted)
        node->value = ++m_lastItemId;
    return node->value;
}

void CApplicationData::cacheLocked(int32_t id, uint32_t typeTag, const CDataBlock& block)
{
    auto* node = m_cache.findOrInsert(id);
    if (!node)
        return;
    node->value.typeTag = typeTag;
    node->value.data.assign(block.data(), block.size());
}

bool CApplicationData::rootFolder(bool user, CString& root) const
{
    if (m_rootsGiven) {
        root = user ? m_givenUserRoot : m_givenCommonRoot;
        return !root.isEmpty();
    }
    char16_t path[CKnownFolders::kPathCapacity];
    const auto folder = user ? CKnownFolders::Folder::userAppData : CKnownFolders::Folder::commonAppData;
    if (!CKnownFolders::path(folder, path, CKnownFolders::kPathCapacity))
        return false;
    root.assignWide(path);
    return true;
}

bool CApplicationData::resolveFolders()
{
    CString root;
    if (!rootFolder(true, root))
        return false;
    m_userFolder = joined(CFileReader::systemPath(root), CString("/"), m_folder);
    if (rootFolder(false, root))
        m_commonFolder = joined(CFileReader::systemPath(root), CString("/"), m_folder);
    return true;
}

bool CApplicationData::checkAvailable(bool forWrite)
{
    if (!m_resolved) {
        m_resolved = true;
        const bool resolved = resolveFolders();
        if (forWrite || !resolved) {
            m_creationAttempted = true;
            m_userFolderAvailable = resolved && forWrite && createFolderPath(m_userFolder);
        }
    } else if (forWrite && !m_creationAttempted) {
        m_creationAttempted = true;
        m_userFolderAvailable = createFolderPath(m_userFolder);
    }
    return !m_creationAttempted || m_userFolderAvailable;
}

void CApplicationData::readItem(const CString& name, CDataBlock& block, uint32_t typeTag, bool reread)
{
    if (!isValidItemName(name)) {
        logRefusedName(name);
        block.releaseStorage();
        return;
    }
    CCriticalSection::CLock hold(m_dataLock);
    // A store that cannot be written still serves what it has: the cache, the
    // folders it knows and the embedded defaults (the sources that are not
    // there simply do not open).
    checkAvailable(false);
    const int32_t id = itemIdLocked(name);
    const auto* cached = m_cache.find(id);
    if (cached && !reread) {
        if (cached->value.typeTag == typeTag)
            block.assign(cached->value.data.data(), cached->value.data.size());
        else
            block.releaseStorage();
        return;
    }
    CDataBlock fresh;
    if (readFromSources(name, fresh, typeTag)) {
        cacheLocked(id, typeTag, fresh);
        block.takeOver(fresh);
        return;
    }
    if (reread && cached)
        block.assign(cached->value.data.data(), cached->value.data.size());
    else
        block.releaseStorage();
}

bool CApplicationData::readFromSources(const CString& name, CDataBlock& block, uint32_t typeTag)
{
    bool opened = false;
    bool read = false;
    if (!m_userFolder.isEmpty()) {
        read = readFile(name, joined(m_userFolder, name), block, typeTag, opened);
        if (opened)
            return read;
    }
    if (!m_commonFolder.isEmpty()) {
        read = readFile(name, joined(m_commonFolder, name), block, typeTag, opened);
        if (opened)
            return read;
    }
    const CString& moduleFolder = CApplication::moduleFolder();
    if (!moduleFolder.isEmpty()) {
        read = readFile(name, joined(moduleFolder, m_moduleSubFolder, name), block, typeTag, opened);
        if (opened)
            return read;
    }
    return readEmbedded(name, block, typeTag, opened);
}

bool CApplicationData::readFile(const CString& name, const CString& path, CDataBlock& block, uint32_t typeTag,
                                bool& opened)
{
    CFileReader reader;
    if (CError* error = reader.open(path, 0)) {
        delete error;
        opened = false;
        return false;
    }
    opened = true;
    if (CError* error = reader.readCompressedData(block, typeTag)) {
        logUnreadable(error, name, path);
        return false;
    }
    return true;
}

// Only the defaults compiled into the library: a file of that name in the
// host's current directory is not one of ours.
bool CApplicationData::readEmbedded(const CString& name, CDataBlock& block, uint32_t typeTag, bool& opened)
{
    const CString resourceName = joined(m_resourcePrefix, name);
    CResourceIndex::Entry entry;
    opened = CResourceIndex::find(resourceName, entry);
    if (!opened)
        return false;
    CMemoryReader reader(entry.data, entry.size);
    if (CError* error = reader.readCompressedData(block, typeTag)) {
        logUnreadable(error, name, resourceName);
        return false;
    }
    return true;
}

bool CApplicationData::writeItem(const CString& name, const CDataBlock& block, const void* sender, uint32_t typeTag)
{
    if (!isValidItemName(name)) {
        logRefusedName(name);
        return false;
    }
    int32_t id = 0;
    bool written = false;
    {
        CCriticalSection::CLock hold(m_dataLock);
        if (!checkAvailable(true))
            return false;
        id = itemIdLocked(name);
        // Later reads return the new value even when the file cannot be written.
        cacheLocked(id, typeTag, block);
        written = writeFile(name, block, typeTag);
    }
    if (written) {
        CBridgeRecord record(sender, id);
        notify(&record);
    }
    return written;
}

// The block goes to a file of its own first and replaces the item's file only
// when it is complete, so that an interrupted write leaves the older value
// (or, for a new item, the defaults below it) in place.
bool CApplicationData::writeFile(const CString& name, const CDataBlock& block, uint32_t typeTag)
{
    const CString target = joined(m_userFolder, name);
    const CString temporary = CFileWriter::sidePath(joined(m_userFolder, name), ".tmp");
    CError* error = nullptr;
    {
        CFileWriter writer;
        error = writer.open(temporary, 0, false);
        if (!error)
            error = writer.writeCompressedData(block, typeTag);
        if (!error)
            error = writer.close();
    }
    const CString temporaryPath = CFileReader::systemPath(temporary);
    if (!error) {
        const CString aside = CFileReader::systemPath(CFileWriter::sidePath(joined(m_userFolder, name), ".old"));
        const uint32_t code =
            CFileReplace::replace(temporaryPath.chars16(), CFileReader::systemPath(target).chars16(), aside.chars16());
        if (code)
            error =
                ZUL_ERROR(target, "@zulstr_CApplicationData_writeItem_Replace Unable to replace file '%1' (error %2).",
                          target, CString::fromInt64(code));
    }
    if (!error)
        return true;
    CFileReplace::remove(temporaryPath.chars16());
    writeLogLine(joined(CString("Application data item '"), name,
                        CString("' could not be written; the file keeps its older value.")));
    CError::logAndDelete(error);
    return false;
}

CString CApplicationData::readStringItem(const CString& name, const CString& defaultText)
{
    CDataBlock block;
    readItem(name, block, kStringItem, false);
    if (block.isEmpty())
        return defaultText;
    CMemoryReader reader(block.data(), block.size());
    CString text;
    if (CError* error = reader.readString(text)) {
        CError::logAndDelete(error);
        return CString();
    }
    return text;
}

bool CApplicationData::writeStringItem(const CString& name, const CString& text, const void* sender)
{
    CMemoryWriteBuffer buffer;
    CDataBlock block;
    CError* error = buffer.writeString(text);
    if (!error)
        error = buffer.moveTo(block, false);
    // A text that could not be serialised must not replace the stored value
    // with an empty item.
    if (error) {
        CError::logAndDelete(error);
        return false;
    }
    return writeItem(name, block, sender, kStringItem);
}

void CApplicationData::setRoots(const CString& userRoot, const CString& commonRoot)
{
    CCriticalSection::CLock hold(m_dataLock);
    m_rootsGiven = true;
    m_givenUserRoot = userRoot;
    m_givenCommonRoot = commonRoot;
    m_resolved = false;
    m_creationAttempted = false;
    m_userFolderAvailable = false;
    m_userFolder = CString();
    m_commonFolder = CString();
    m_cache.clear();
}

CString CApplicationData::userFolder()
{
    CCriticalSection::CLock hold(m_dataLock);
    return m_userFolder;
}

} // namespace zul
