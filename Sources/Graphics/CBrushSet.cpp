/*
 * Loads, saves and searches a set of brushes. The stream holds a version, a count and the brush
 * records back to back, so each record starts where the one before ended and loading stops at the
 * first error. The set's UI scale is handed to each brush as it is read and decides which variant
 * it keeps; it is not saved.
 */
#include "Graphics/CBrushSet.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

#include <cmath>
#include <memory>

namespace zul {

namespace {

constexpr int32_t kVersion = 1;
constexpr double kNoDistance = 99999.0;

} // namespace

CError* CBrushSet::load(CInputStream& input)
{
    brushes.clear();
    int32_t version = 0;
    int32_t count = 0;
    CError* error = input.readInt(version);
    if (!error && version != kVersion)
        return nullptr;
    if (!error)
        error = input.readInt(count);
    for (int32_t i = 0; !error && i < count; ++i) {
        // Owns the brush until its read has succeeded, so one that fails is freed at the end of
        // the turn.
        std::unique_ptr<CBrush> brush(new CBrush);
        if (!brush)
            error = ZUL_ERROR(CString(), "@zulstr_CBrushSet_load_OutOfMemory Out of memory loading a brush set.");
        else if (!(error = brush->read(input, m_uiScale)) && !brushes.add(brush.release()))
            error = ZUL_ERROR(CString(), "@zulstr_CBrushSet_load_OutOfMemory Out of memory loading a brush set.");
    }
    return ZUL_ERROR_PASS(error, CString("CBrushSet::load"));
}

CError* CBrushSet::save(COutputStream& output)
{
    CError* error = output.writeInt(kVersion);
    if (!error)
        error = output.writeInt(brushes.count());
    for (int i = 0; i < brushes.count() && !error; ++i)
        error = brushes[i]->write(output);
    return ZUL_ERROR_PASS(error, CString("CBrushSet::save"));
}

const CBrush* CBrushSet::findNearestBrush(double width) const
{
    const CBrush* nearest = nullptr;
    double best = kNoDistance;
    for (const CBrush* brush : brushes) {
        const double distance = std::fabs(brush->width - width);
        // Strictly less, so with widths 2 and 4 a wanted 3 takes whichever stands first.
        if (distance < best) {
            best = distance;
            nearest = brush;
        }
    }
    return nearest;
}

} // namespace zul
