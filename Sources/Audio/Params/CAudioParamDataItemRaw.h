#pragma once

#include "Audio/Params/CAudioParamDataItem.h"
#include "Core/CDataBlock.h"

namespace zul {

// An opaque block of bytes, stored as a u32 size and the bytes.
class CAudioParamDataItemRaw : public CAudioParamDataItem {
public:
    CAudioParamDataItemRaw() = default;
    explicit CAudioParamDataItemRaw(const CDataBlock& bytes) : m_bytes(bytes) {}

    CAudioParamDataItem* clone() const override { return new CAudioParamDataItemRaw(m_bytes); }
    CError* save(COutputStream& stream) const override;
    CError* load(CInputStream& stream) override;
    int32_t getType() const override { return kTypeRaw; }

    const CDataBlock& bytes() const { return m_bytes; }

private:
    CDataBlock m_bytes;
};

} // namespace zul
