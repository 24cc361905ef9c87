/*
 * Stores a spectrum image as one compressed block in a file. Reading unpacks the block, test-loads
 * it into a throwaway CSpectrumData, and hands out the block itself once that load succeeds.
 * Writing builds a complete temporary file beside the target and then swaps it in. In both
 * directions the first error skips the remaining work, apart from closing or removing what was
 * opened, and is the one returned.
 */
#include "UI/Controls/Spectrum/CSpectrumFile.h"

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Platform/CFileReplace.h"
#include "UI/Controls/Spectrum/CSpectrumData.h"

namespace zul {

namespace {

CError* writeWhole(const CString& path, const CDataBlock& image)
{
    CFileWriter writer;
    CError* error = writer.open(path, 0, false);
    error = error ? error : writer.writeCompressedData(image, CSpectrumData::kTypeCode);
    // A close that fails may not have put every byte on the disk.
    error = error ? error : writer.close();
    return error;
}

} // namespace

CError* CSpectrumFile::read(const CString& path, CDataBlock& image)
{
    CFileReader reader;
    CDataBlock block;
    CError* error = reader.open(path, 0);
    error = error ? error : reader.readCompressedData(block, CSpectrumData::kTypeCode);
    CSpectrumData check;
    error = error ? error : check.loadFromBlock(block);
    // The outcome is settled by now, so a failing close is only logged.
    CError::logAndDelete(reader.close());
    if (error)
        return ZUL_ERROR_PASS(error, path);
    image = block;
    return nullptr;
}

CError* CSpectrumFile::write(const CString& path, const CDataBlock& image)
{
    const CString temporary = CFileWriter::sidePath(path, ".tmp");
    const CString temporaryPath = CFileReader::systemPath(temporary);
    // The writer ends with writeWhole, so it is gone before its file is moved or removed below.
    CError* error = writeWhole(temporary, image);
    if (!error) {
        const CString aside = CFileReader::systemPath(CFileWriter::sidePath(path, ".old"));
        if (uint32_t code = CFileReplace::replace(temporaryPath.chars16(), CFileReader::systemPath(path).chars16(),
                                                  aside.chars16()))
            error = ZUL_ERROR(path, "@zulstr_CSpectrumFile_write_Replace Unable to replace file '%1' (error %2).", path,
                              CString::fromInt64(code));
    }
    if (error)
        CFileReplace::remove(temporaryPath.chars16());
    return ZUL_ERROR_PASS(error, path);
}

} // namespace zul
