/*
 * Hands the base class its fixed strings and builds the store at the first instance() call.
 */
#include "Core/CGlobalData.h"

namespace zul {

CGlobalData::CGlobalData() : CApplicationData("Kestrun/Audio Plug-Ins/", "", "AppDataGlobal_") {}

CGlobalData& CGlobalData::instance()
{
    static CGlobalData store;
    return store;
}

} // namespace zul
