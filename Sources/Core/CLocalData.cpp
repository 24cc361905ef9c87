/*
 * Hands the base class this product's strings and builds the store at the first instance() call.
 */
#include "Core/CLocalData.h"

namespace zul {

CLocalData::CLocalData() : CApplicationData("Kestrun/Audio Plug-Ins/TavelEQ/", "TavelEQ/", "AppDataLocal_") {}

CLocalData& CLocalData::instance()
{
    static CLocalData store;
    return store;
}

} // namespace zul
