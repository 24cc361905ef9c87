/*
 * Moves a variant's placement values between memory and a stream as a bare sequence without tags
 * or a count, so both directions must list the fields in the same order. The first error skips
 * every later field and is returned.
 */
#include "Graphics/CImageLayerGeometry.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

#include <initializer_list>

namespace zul {

CError* CImageLayerGeometry::read(CInputStream& input)
{
    CError* error = input.readInt(fullWidth);
    if (!error)
        error = input.readInt(fullHeight);
    if (!error)
        error = input.readDouble(advance);
    // Fields read before a failure keep their new values; CImageLayer::read then clears its
    // geometry.
    for (int32_t* field : {&codedX, &codedY, &codedWidth, &codedHeight})
        if (!error)
            error = input.readInt(*field);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CImageLayerGeometry::write(COutputStream& output) const
{
    CError* error = output.writeInt(fullWidth);
    if (!error)
        error = output.writeInt(fullHeight);
    if (!error)
        error = output.writeDouble(advance);
    for (int32_t field : {codedX, codedY, codedWidth, codedHeight})
        if (!error)
            error = output.writeInt(field);
    return ZUL_ERROR_PASS(error, CString());
}

} // namespace zul
