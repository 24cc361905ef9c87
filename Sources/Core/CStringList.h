#pragma once

#include "Core/CPtrArray.h"
#include "Core/CString.h"

namespace zul {

// A pointer array that owns its strings, each allocated whole from the
// framework allocator: lists of names, values and text lines.
class CStringList : public CPtrArray<CString> {
public:
    CStringList() = default;
    CStringList(const CStringList& other) : CPtrArray<CString>() { assign(other); }
    CStringList& operator=(const CStringList& other)
    {
        if (this != &other)
            assign(other);
        return *this;
    }

    // Takes ownership of an allocated string.
    using CPtrArray<CString>::add;
    // Appends a copy (same width); null when no memory was left.
    CString* add(const CString& text)
    {
        CString* item = new CString(text);
        return item ? CPtrArray<CString>::add(item) : nullptr;
    }
    CString* addEmpty() { return add(CString::emptyString()); }

    // New slots get empty 8-bit strings; lowering deletes the dropped
    // strings, the last first. False when memory ran out on the way.
    bool resize(int count)
    {
        if (count <= this->count())
            return CPtrArray<CString>::resize(count);
        while (this->count() < count)
            if (!addEmpty())
                return false;
        return true;
    }

    // Replaces the strings with copies of other's, in order.
    void assign(const CStringList& other)
    {
        clear();
        for (int i = 0; i < other.count(); ++i)
            add(*other[i]);
    }

    void clear() { CPtrArray<CString>::resize(0); }
};

} // namespace zul
