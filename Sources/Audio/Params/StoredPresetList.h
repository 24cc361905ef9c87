#pragma once

namespace zul {

class CAudioPresetBank;
class CError;
class CString;

// Reads a stored preset list, the application-data item of type 'alst' (a
// u32 count, then that many banks), of the store shared by the maker's
// plug-ins when storeName begins with "/" (the name follows it), else of the
// product's own store. list receives a new bank holding the item's first
// bank; it stays null when the item is missing or empty or counts no bank.
// A list that cannot be read is an error, and list stays null.
CError* readStoredPresetList(const CString& storeName, CAudioPresetBank*& list);

} // namespace zul
