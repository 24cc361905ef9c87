/*
 * Keeps images in a table indexed by their number, with null for unused numbers, and moves the set
 * to and from a stream as a version, the named ranges and then the numbered images. Loading stores
 * through setImage, which grows the table and takes ownership. Saving writes only the filled
 * slots, each with its number, so gaps survive a round trip.
 */
#include "Graphics/CImageSet.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

#include <memory>

namespace zul {

namespace {

constexpr int32_t kVersion = 1;

CError* refusedNumber(int32_t number)
{
    return ZUL_ERROR(CString(), "@zulstr_CImageSet_load_BadNumber Image number %1 is out of range.",
                     CString::fromInt(number));
}

} // namespace

void CImageSet::clear()
{
    m_images.clear();
    ranges.clear();
}

CImage* CImageSet::image(int32_t number) const
{
    return number >= 0 && number < m_images.count() ? m_images[number] : nullptr;
}

bool CImageSet::setImage(int32_t number, CImage* image)
{
    // The table grows only for a number past its end: storing image 5 in a table of 3 slots
    // resizes it to 6.
    if (number < 0 || number > kMaxImageNumber || (number >= m_images.count() && !m_images.resize(number + 1))) {
        delete image;
        return false;
    }
    m_images.setAt(number, image);
    return true;
}

CError* CImageSet::load(CInputStream& input)
{
    clear();
    int32_t version = 0;
    CError* error = input.readInt(version);
    // Returns with the stream standing just after the version number; nothing behind it is
    // interpreted.
    if (!error && version != kVersion)
        return nullptr;
    if (!error)
        error = readRanges(input);
    if (!error)
        error = readImages(input);
    return ZUL_ERROR_PASS(error, CString("CImageSet::load"));
}

CError* CImageSet::readRanges(CInputStream& input)
{
    int32_t count = 0;
    if (CError* error = input.readInt(count))
        return error;
    CString name;
    // A zero or negative count reads no ranges.
    for (int32_t i = 0; i < count; ++i) {
        CImageRange range;
        CError* error = input.readString(name);
        if (!error)
            error = input.readInt(range.first);
        if (!error)
            error = input.readInt(range.last);
        if (error)
            return error;
        if (!ranges.set(name, range))
            return ZUL_ERROR(CString(), "@zulstr_CImageSet_load_OutOfMemory Out of memory loading an image set.");
    }
    return nullptr;
}

CError* CImageSet::readImages(CInputStream& input)
{
    int32_t count = 0;
    if (CError* error = input.readInt(count))
        return error;
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        if (CError* error = input.readInt(number))
            return error;
        // Checked here although setImage refuses the same numbers, because its false is reported
        // below as out of memory.
        if (number < 0 || number > kMaxImageNumber)
            return refusedNumber(number);
        std::unique_ptr<CImage> image(new CImage);
        if (!image)
            return ZUL_ERROR(CString(), "@zulstr_CImageSet_load_OutOfMemory Out of memory loading an image set.");
        // On an error the unique_ptr deletes the partly read image, while images stored in earlier
        // rounds stay in the table.
        if (CError* error = image->read(input, m_uiScale))
            return error;
        // Ownership is released because setImage keeps or deletes the image itself; holding on to
        // the pointer would delete it twice.
        if (!setImage(number, image.release()))
            return ZUL_ERROR(CString(), "@zulstr_CImageSet_load_OutOfMemory Out of memory loading an image set.");
    }
    return nullptr;
}

CError* CImageSet::save(COutputStream& output)
{
    CError* error = output.writeInt(kVersion);
    if (!error)
        error = output.writeInt(ranges.count());
    for (auto range = ranges.begin(); range && !error; ++range) {
        error = output.writeString(range.key());
        if (!error)
            error = output.writeInt(range.value().first);
        if (!error)
            error = output.writeInt(range.value().last);
    }
    if (!error)
        error = writeImages(output);
    return ZUL_ERROR_PASS(error, CString("CImageSet::save"));
}

CError* CImageSet::writeImages(COutputStream& output) const
{
    // The count must precede the entries and leave out empty slots: with only images 0 and 3 in a
    // table of 4 slots, 2 is written, matching the entries readImages will expect.
    int32_t stored = 0;
    for (CImage* image : m_images)
        stored += image ? 1 : 0;
    CError* error = output.writeInt(stored);
    for (int32_t number = 0; number < m_images.count() && !error; ++number) {
        if (!m_images[number])
            continue;
        error = output.writeInt(number);
        if (!error)
            error = m_images[number]->write(output);
    }
    return error;
}

} // namespace zul
