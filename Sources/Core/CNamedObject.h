#pragma once

#include "Core/Allocator.h"
#include "Core/CString.h"

namespace zul {

// A name and the object it names, which the record owns: destroying the
// record deletes the object (through its virtual destructor) and frees the
// name. The name keeps its address for the record's life, so an object may
// hold it by reference.
template <class T> class CNamedObject : public CBlockAllocated {
public:
    explicit CNamedObject(const CString& name) : m_name(name) {}
    ~CNamedObject() { delete m_object; }
    CNamedObject(const CNamedObject&) = delete;
    CNamedObject& operator=(const CNamedObject&) = delete;

    const CString& name() const { return m_name; }
    T* object() const { return m_object; }
    // Where a factory puts the object it makes for the record.
    T** objectSlot() { return &m_object; }

private:
    CString m_name;
    T* m_object = nullptr;
};

} // namespace zul
