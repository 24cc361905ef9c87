#pragma once

#include "Core/CApplication.h"
#include "Core/CDataSet.h"
#include "Core/CFourCC.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageRange.h"

namespace zul {

// Numbered images and named ranges of them (data set 'imgs'): every picture
// of the skin. Numbers need not be contiguous; absent ones are null slots.
// Loading keeps each layer's variant nearest to the UI scale the set was
// created with.
class CImageSet : public CDataSet {
public:
    static constexpr uint32_t kTypeCode = fourCC("imgs");
    // Image numbers above this are refused: a font's glyphs, numbered by
    // character code, are the largest sets, and a number from damaged data
    // must not size the table.
    static constexpr int32_t kMaxImageNumber = 65535;
    using RangeMap = CMap<CString, CImageRange>;

    explicit CImageSet(double uiScale = CApplication::uiScale()) : m_uiScale(uiScale) {}
    ~CImageSet() override { clear(); }

    uint32_t getTypeCode() const override { return kTypeCode; }
    // Replaces the set with the stored one. Data of a version other than 1
    // leaves it empty and succeeds; on a failure what was read stays.
    CError* load(CInputStream& input) override;
    CError* save(COutputStream& output) override;
    // Deletes the images, the highest number first, and the ranges.
    void clear();

    // The image of that number; null for an empty slot or a number outside
    // the table.
    CImage* image(int32_t number) const;
    // Stores image under number (deleting what was there); false when the
    // number is refused or memory ran out, the image then deleted.
    bool setImage(int32_t number, CImage* image);
    int32_t imageSlots() const { return m_images.count(); }

    RangeMap ranges;

private:
    CError* readRanges(CInputStream& input);
    CError* readImages(CInputStream& input);
    CError* writeImages(COutputStream& output) const;

    double m_uiScale;
    CPtrArray<CImage> m_images;
};

} // namespace zul
