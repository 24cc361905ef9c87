#include "Audio/Params/StoredPresetList.h"

#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CFourCC.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"

namespace zul {

CError* readStoredPresetList(const CString& storeName, CAudioPresetBank*& list)
{
    list = nullptr;
    if (storeName.isEmpty())
        return nullptr;
    CApplicationData* store = &CLocalData::instance();
    CString name = storeName;
    if (name.at(0) == '/') {
        store = &CGlobalData::instance();
        name = name.mid(1);
    }
    CDataBlock item;
    store->readItem(name, item, fourCC("alst"), false);
    if (item.size() == 0)
        return nullptr;
    CMemoryReader reader(item.data(), item.size());
    int32_t count = 0;
    if (CError* error = reader.readInt(count))
        return error;
    if (count <= 0)
        return nullptr;
    CAudioPresetBank* first = new CAudioPresetBank;
    if (CError* error = first->read(reader)) {
        delete first;
        return error;
    }
    list = first;
    return nullptr;
}

} // namespace zul
