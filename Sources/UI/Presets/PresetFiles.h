#pragma once

#include <cstdint>

namespace zul {

class CAudioPreset;
class CAudioPresetBank;
class CDataBlock;
class CError;
class CString;

// Bank files ("cbf", block 'abnk') and preset files ("cpf", block 'aprs') on
// disk: one compressed data block around one record. The readers open the
// path as a file only, never as an embedded resource of the same name, and
// leave the target as it was on failure.
CError* readBankFile(const CString& path, CAudioPresetBank& bank);
CError* readPresetFile(const CString& path, CAudioPreset& preset);

// Writes content as the one block of the file at path. The block goes to a
// file of its own first and takes the target's place only once it is
// complete and closed, so a failed save keeps the file it was to replace.
CError* writeRecordFile(const CString& path, const CDataBlock& content, uint32_t blockId);

// A file name proposed from a list row: the characters that would name
// another folder, a drive or a stream, or that Windows refuses in a name,
// become '_'.
CString sanitisedFileName(const CString& text);

} // namespace zul
