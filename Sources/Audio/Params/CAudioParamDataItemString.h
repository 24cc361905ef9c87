/*
 * Holds one text as a parameter data item, which can be copied, saved and loaded through the base
 * class interface.
 */
#pragma once

#include "Audio/Params/CAudioParamDataItem.h"
#include "Core/CString.h"

namespace zul {

// A text value, stored as a persisted string.
class CAudioParamDataItemString : public CAudioParamDataItem {
public:
    CAudioParamDataItemString() = default;
    explicit CAudioParamDataItemString(const CString& text) : m_text(text) {}

    // Builds a separate heap object from the text; whoever receives the pointer owns it.
    CAudioParamDataItem* clone() const override { return new CAudioParamDataItemString(m_text); }
    CError* save(COutputStream& stream) const override;
    CError* load(CInputStream& stream) override;
    int32_t getType() const override { return kTypeString; }

    const CString& text() const { return m_text; }

private:
    CString m_text;
};

} // namespace zul
