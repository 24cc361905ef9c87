/*
 * Loads a bank or preset from a compressed block on disk, and writes such a block back. Reading
 * unpacks the block into memory and has the record parse it from there. Writing fills a temporary
 * neighbour of the target, closes it and then swaps it in.
 */
#include "UI/Presets/PresetFiles.h"

#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Core/CMemoryReader.h"
#include "Core/PortableFileName.h"
#include "Platform/CFileReplace.h"
#include "Platform/CSystemClock.h"

namespace zul {

namespace {

// T supplies the expected block id as kFileId and the read that parses the record. The target is
// not touched unless the whole block was unpacked.
template <class T> CError* readRecordFile(const CString& path, T& target)
{
    CDataBlock block;
    CError* error = nullptr;
    {
        CFileReader reader;
        error = reader.open(path, 0);
        if (!error)
            error = reader.readCompressedData(block, T::kFileId);
    }
    if (!error) {
        CMemoryReader memory(block.data(), block.size());
        error = target.read(memory);
    }
    return ZUL_ERROR_PASS(error, path);
}

// Unique among the writers of this process and machine: thread ids are.
CString besidePath(const CString& path, const char* suffix)
{
    // For "a.cbf" on thread 12 the names are "a.cbf.~12.tmp" and "a.cbf.~12.old", in the target's
    // own folder.
    CString text(path);
    text.append(".~");
    text.append(CString::fromInt64(CSystemClock::currentThreadId()));
    text.append(suffix);
    return text;
}

} // namespace

CError* readBankFile(const CString& path, CAudioPresetBank& bank)
{
    return readRecordFile(path, bank);
}

CError* readPresetFile(const CString& path, CAudioPreset& preset)
{
    return readRecordFile(path, preset);
}

CError* writeRecordFile(const CString& path, const CDataBlock& content, uint32_t blockId)
{
    const CString temporary = besidePath(path, ".tmp");
    CError* error = nullptr;
    {
        // The writer's scope ends before the replace, so the temporary is no longer open when it
        // is moved.
        CFileWriter writer;
        error = writer.open(temporary, 0, false);
        if (!error)
            error = writer.writeCompressedData(content, blockId);
        // A close that fails may have lost the last bytes: a failure too.
        if (writer.isOpen()) {
            // Closed by hand so that its error can be seen. The first error is the one returned; a
            // later close error is logged and deleted here because nothing else holds it.
            CError* closeError = writer.close();
            error = error ? error : closeError;
            if (closeError && closeError != error)
                CError::logAndDelete(closeError);
        }
    }
    const CString temporaryPath = CFileReader::systemPath(temporary);
    if (!error) {
        const CString aside = CFileReader::systemPath(besidePath(path, ".old"));
        const uint32_t code =
            CFileReplace::replace(temporaryPath.chars16(), CFileReader::systemPath(path).chars16(), aside.chars16());
        if (code)
            error = ZUL_ERROR(path, "@zulstr_PresetFiles_write_Replace Unable to replace file '%1' (error %2).", path,
                              CString::fromInt64(code));
    }
    // Reached by open, write, close and replace failures alike, so a failed save does not leave
    // its temporary behind.
    if (error)
        CFileReplace::remove(temporaryPath.chars16());
    return ZUL_ERROR_PASS(error, path);
}

CString sanitisedFileName(const CString& text)
{
    return portableFileName(text, '_');
}

} // namespace zul
