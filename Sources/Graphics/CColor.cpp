/*
 * Stores a colour as its opacity followed by the whole red, green and blue ramps; read and write
 * must keep the same order. Reading goes straight into the object, so an error partway leaves the
 * parts already read changed.
 */
#include "Graphics/CColor.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

#include <cstring>
#include <initializer_list>

namespace zul {

CColor::CColor() : opacity(1.0)
{
    std::memset(red, 0, sizeof(red));
    std::memset(green, 0, sizeof(green));
    std::memset(blue, 0, sizeof(blue));
}

CError* CColor::read(CInputStream& input)
{
    if (CError* error = input.readDouble(opacity))
        return ZUL_ERROR_PASS(error, CString());
    // The list holds pointers, so the length comes from kShades; sizeof would give a pointer's
    // size.
    for (uint8_t* ramp : {red, green, blue})
        if (CError* error = input.read(ramp, kShades))
            return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* CColor::write(COutputStream& output) const
{
    if (CError* error = output.writeDouble(opacity))
        return ZUL_ERROR_PASS(error, CString());
    for (const uint8_t* ramp : {red, green, blue})
        if (CError* error = output.write(ramp, kShades))
            return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

bool CColor::operator==(const CColor& other) const
{
    // Comparing the bytes of the opacity makes equality exact: 0.0 and -0.0 differ, while a NaN
    // equals one of the same bits.
    return std::memcmp(&opacity, &other.opacity, sizeof(opacity)) == 0 &&
           std::memcmp(red, other.red, sizeof(red)) == 0 && std::memcmp(green, other.green, sizeof(green)) == 0 &&
           std::memcmp(blue, other.blue, sizeof(blue)) == 0;
}

} // namespace zul
