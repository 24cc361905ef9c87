#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"

namespace zul {

// Array of pointers to objects it owns. Dropped objects are deleted (their
// virtual or known destructor) from the last to the first, the count lowered
// before each deletion so that a destructor reaching back into the array
// sees only the elements that remain. Slots may be null.
template <class T, int InlineCount = 8> class CPtrArray : public CBlockAllocated {
public:
    CPtrArray() = default;
    CPtrArray(const CPtrArray&) = delete;
    CPtrArray& operator=(const CPtrArray&) = delete;
    ~CPtrArray() { clear(); }

    int count() const { return m_items.count(); }
    int capacity() const { return m_items.capacity(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool isInline() const { return m_items.isInline(); }

    T* at(int i) const { return m_items[i]; }
    T* operator[](int i) const { return m_items[i]; }
    // Address of slot i, unchecked.
    T* const* itemAt(int i) const { return m_items.itemAt(i); }
    T* const* begin() const { return m_items.begin(); }
    T* const* end() const { return m_items.end(); }

    // Takes ownership of object in every case: appends it and returns it, or
    // deletes it and returns null when the storage could not grow.
    T* add(T* object)
    {
        if (m_items.add(object))
            return object;
        delete object;
        return nullptr;
    }

    // Appends object when the array does not hold it yet (first-insertion
    // order, each pointer once). Returns false only when it could not grow.
    bool addUnique(T* object)
    {
        if (m_items.indexOf(object) >= 0)
            return true;
        return m_items.add(object) != nullptr;
    }

    // addUnique on an optional array that is created empty on first use.
    static bool addUnique(CPtrArray*& array, T* object)
    {
        if (!array)
            array = new CPtrArray;
        return array && array->addUnique(object);
    }

    // Takes ownership of object in every case: inserts it before slot i (i up
    // to count) and returns it, or deletes it and returns null when the
    // storage could not grow.
    T* insertAt(int i, T* object)
    {
        if (m_items.insertAt(i, object))
            return object;
        delete object;
        return nullptr;
    }

    // Replaces slot i, deleting the object it held.
    void setAt(int i, T* object)
    {
        T* old = m_items[i];
        m_items[i] = object;
        delete old;
    }

    // Removes slot i without deleting its object, which is returned.
    T* takeAt(int i)
    {
        T* object = m_items[i];
        m_items.removeAt(i);
        return object;
    }

    // Deletes the object of slot i and closes the gap.
    void removeAt(int i) { delete takeAt(i); }

    int indexOf(const T* object) const { return m_items.indexOf(const_cast<T*>(object)); }

    // Growing adds null slots; lowering deletes the dropped objects, the last
    // first. Returns false (unchanged) when the storage could not grow.
    bool resize(int count)
    {
        if (count >= m_items.count())
            return m_items.resize(count);
        while (m_items.count() > count)
            dropLast();
        return true;
    }

    void clear() { resize(0); }

private:
    void dropLast()
    {
        T* object = m_items[m_items.count() - 1];
        m_items.resize(m_items.count() - 1);
        delete object;
    }

    CArray<T*, InlineCount> m_items;
};

} // namespace zul
