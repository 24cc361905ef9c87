#pragma once

#include "Core/CPosInputStream.h"

namespace zul {

class CString;

// Serves a name from the embedded resources (through a memory reader over the
// library's constant bytes, so getDataPtr gives them in place), or else opens
// the file of that name. Must be opened before it is used.
class CResourceReader : public CPosInputStream {
public:
    CResourceReader() = default;
    CResourceReader(const CResourceReader&) = delete;
    CResourceReader& operator=(const CResourceReader&) = delete;
    ~CResourceReader() override;

    CError* open(const CString& name);
    // True when the open resource is served from memory.
    bool isEmbedded() const { return m_embedded; }

    const void* getDataPtr() override;
    CError* consume(int32_t count) override;
    CError* read(void* buffer, int32_t count) override;
    CError* readStreamed(void* buffer, int32_t* count) override;
    CError* getPosition(int64_t& position) override;
    CError* setPosition(int64_t position) override;
    CError* getSize(int64_t& size) override;

private:
    CError* notOpen() const;

    CPosInputStream* m_inner = nullptr;
    bool m_embedded = false;
};

} // namespace zul
