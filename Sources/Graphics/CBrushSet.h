#pragma once

#include "Core/CApplication.h"
#include "Core/CDataSet.h"
#include "Core/CFourCC.h"
#include "Core/CPtrArray.h"
#include "Graphics/CBrush.h"

namespace zul {

// Brushes of different widths (data set 'brsh'), in data order; a view
// takes the one nearest to the stroke width it wants.
class CBrushSet : public CDataSet {
public:
    static constexpr uint32_t kTypeCode = fourCC("brsh");

    explicit CBrushSet(double uiScale = CApplication::uiScale()) : m_uiScale(uiScale) {}

    uint32_t getTypeCode() const override { return kTypeCode; }
    // Replaces the brushes with the stored ones; another version than 1
    // leaves the set empty and succeeds. A brush that fails is dropped and
    // the ones before it stay.
    CError* load(CInputStream& input) override;
    CError* save(COutputStream& output) override;

    // The first of the brushes whose width is nearest; null for an empty set.
    const CBrush* findNearestBrush(double width) const;

    CPtrArray<CBrush> brushes;

private:
    double m_uiScale;
};

} // namespace zul
