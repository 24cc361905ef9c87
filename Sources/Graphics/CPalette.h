#pragma once

#include "Core/CDataSet.h"
#include "Core/CFourCC.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Graphics/CColor.h"

#include <memory>

namespace zul {

// A colour scheme (data set 'plte'): named colours and colour sequences,
// named runs of colours "Name|0" .. "Name|N-1" that callers pick from by a
// position between 0 and 1. Loaded once while the shared tree is built and
// only read afterwards; callers keep the colour pointers they are given, so
// every colour keeps its address until the palette is loaded again or
// destroyed.
class CPalette : public CDataSet {
public:
    static constexpr uint32_t kTypeCode = fourCC("plte");
    using ColorMap = CMap<CString, std::unique_ptr<CColor>>;
    using SequenceMap = CMap<CString, int32_t>;

    CPalette();
    ~CPalette() override;

    uint32_t getTypeCode() const override { return kTypeCode; }
    CError* load(CInputStream& input) override;
    CError* save(COutputStream& output) override;

    // The colour of that name; else step round((N - 1) x position) of the
    // sequence of that name; else, with one trace line, the default colour.
    // Never null.
    const CColor* getColor(const CString& name, double position) const;
    // The copy of "Default" that the last load took; opaque black until a
    // load set one, so that a lookup always has a colour to give.
    const CColor* defaultColor() const;

    const ColorMap& colors() const { return m_colors; }
    const SequenceMap& sequences() const { return m_sequences; }
    // Stores a copy of color under name (the asset tool builds palettes
    // this way); false when memory ran out.
    bool setColor(const CString& name, const CColor& color);
    bool setSequence(const CString& name, int32_t steps);
    // Takes the colour named "Default" as the default colour, as a load does.
    bool updateDefaultColor();

private:
    CError* readColors(CInputStream& input);
    CError* readSequences(CInputStream& input);
    CError* writeColors(COutputStream& output) const;
    CError* writeSequences(COutputStream& output) const;
    const CColor* sequenceStep(const CString& name, int32_t steps, double position) const;
    const CColor* notFound(const CString& name) const;

    std::unique_ptr<CColor> m_defaultColor;
    ColorMap m_colors;
    SequenceMap m_sequences;
};

} // namespace zul
