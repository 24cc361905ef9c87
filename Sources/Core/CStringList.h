#pragma once

#include "Core/Allocator.h"
#include "Core/CString.h"

#include <cstring>

namespace zul {

// An owning list of strings, each allocated whole from the framework
// allocator. Interim storage until the shared pointer array is in place.
class CStringList {
public:
    CStringList() = default;
    CStringList(const CStringList& other) { assign(other); }
    CStringList& operator=(const CStringList& other)
    {
        if (this != &other)
            assign(other);
        return *this;
    }
    ~CStringList()
    {
        clear();
        if (m_items)
            freeBlock(m_items);
    }

    int count() const { return m_count; }
    CString* itemAt(int index) const { return m_items[index]; }
    CString& operator[](int index) const { return *m_items[index]; }

    CString* add(const CString& text)
    {
        CString* item = new CString(text);
        grow(m_count + 1);
        m_items[m_count++] = item;
        return item;
    }
    CString* addEmpty() { return add(CString()); }

    void resize(int count)
    {
        if (count < 0)
            count = 0;
        while (m_count > count)
            delete m_items[--m_count];
        while (m_count < count)
            addEmpty();
    }

    void clear() { resize(0); }

    void assign(const CStringList& other)
    {
        grow(other.m_count);
        clear();
        for (int i = 0; i < other.m_count; ++i)
            add(*other.m_items[i]);
    }

private:
    void grow(int count)
    {
        int capacity = m_capacity;
        while (capacity < count)
            capacity = 2 * capacity + 1;
        if (capacity == m_capacity)
            return;
        m_items = static_cast<CString**>(reallocBlock(m_items, static_cast<uint32_t>(capacity * sizeof(CString*))));
        m_capacity = capacity;
    }

    int m_count = 0;
    int m_capacity = 0;
    CString** m_items = nullptr;
};

} // namespace zul
