#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CError;
class CObject;
class CAttrValue;

// A class's reaction to one of its attributes being set (see CClassInfo).
using AttrHandler = CError* (*)(CObject* object, CAttrValue& value);

// One attribute value: the kind it was stored as plus every converted form
// asked for since (the cached forms). A reader asks for the kind it needs; the
// first request converts through one table and caches the result.
//
// A value lives inside its map node and never moves, which is what lets the
// owning object's pending-handler list and the cached handler refer to it.
class CAttrValue {
public:
    enum Kind : int32_t { kBool = 0, kDouble = 1, kInt = 2, kString = 3, kPointer = 4 };

    enum Flag : uint32_t {
        kHasBool = 0x01,
        kHasDouble = 0x02,
        kHasInt = 0x04,
        kHasString = 0x08,
        kHasPointer = 0x10,
        // The two bits below belong to the slot, not to its content: they
        // survive every assignment and are never taken from a source.
        kQueued = 0x20,
        kHandlerKnown = 0x40,
        kFormMask = 0x1F,
        kSlotMask = kQueued | kHandlerKnown,
    };

    // A new slot holds an empty 8-bit string.
    CAttrValue() = default;
    CAttrValue(const CAttrValue& other) { assign(other); }
    CAttrValue& operator=(const CAttrValue& other) { return assign(other); }

    // Takes the source's kind and cached forms, keeps this slot's own bits.
    CAttrValue& assign(const CAttrValue& source);
    void setFromCString(const CString& text);
    // Null is the empty string.
    void setFromChars(const char* text);
    void setBool(bool value)
    {
        setForm(kBool, kHasBool);
        m_bool = value;
    }
    void setDouble(double value)
    {
        setForm(kDouble, kHasDouble);
        m_double = value;
    }
    void setInt(int32_t value)
    {
        setForm(kInt, kHasInt);
        m_int = value;
    }
    void setPointer(void* value)
    {
        setForm(kPointer, kHasPointer);
        m_pointer = value;
    }

    // Converts the stored content to the wanted kind and writes the result
    // into the matching form field of out (which may be this value). Returns
    // false when the table has no conversion or the text does not parse; out
    // then holds the table's failure value or is untouched.
    bool convert(Kind wanted, CAttrValue& out) const;

    // Cached reads: the first successful conversion sets the form flag, a
    // failed one is tried again on the next read. False means "use your
    // default"; the stored content never changes.
    bool readBool(bool& out);
    bool readDouble(double& out);
    bool readInt(int32_t& out);
    // Null when the value has no text form (a pointer); else the cached text.
    const CString* readString();
    bool readPointer(void*& out);

    Kind kind() const { return m_kind; }
    uint32_t flags() const { return m_flags; }
    bool hasForm(uint32_t formFlag) const { return (m_flags & formFlag) != 0; }

    // Pending-handler bookkeeping of the owning object (CObject).
    bool isQueued() const { return hasForm(kQueued); }
    void setQueued(bool queued) { m_flags = queued ? (m_flags | kQueued) : (m_flags & ~uint32_t(kQueued)); }
    bool isHandlerKnown() const { return hasForm(kHandlerKnown); }
    AttrHandler handler() const { return m_handler; }
    void setHandler(AttrHandler handler)
    {
        m_handler = handler;
        m_flags |= kHandlerKnown;
    }
    CAttrValue* nextPending() const { return m_nextPending; }
    void setNextPending(CAttrValue* next) { m_nextPending = next; }

    // The same kind holding the same value (doubles by value, any two NaNs
    // alike); cached forms and the slot's own bits play no part.
    bool hasSameContent(const CAttrValue& other) const;

    // Set while this slot's change is being passed to listeners: a change
    // that comes back to the slot meanwhile is stored but not passed on from
    // there; the running notification passes it on (see CObject).
    bool isNotifying() const { return m_notifying; }

    // Changes with every value stored (not with forms cached on reading), so
    // that a reader can keep what it derived from the value while it holds.
    uint32_t revision() const { return m_revision; }
    void setNotifying(bool notifying) { m_notifying = notifying; }

    // Direct access to the stored forms, valid while their flag is set.
    bool boolForm() const { return m_bool; }
    double doubleForm() const { return m_double; }
    int32_t intForm() const { return m_int; }
    const CString& stringForm() const { return m_string; }
    void* pointerForm() const { return m_pointer; }

private:
    void setForm(Kind kind, uint32_t formFlag)
    {
        m_flags = (m_flags & kSlotMask) | formFlag;
        m_kind = kind;
        ++m_revision;
    }
    bool convertFromString(Kind wanted, CAttrValue& out) const;
    // Converts into the own form field once; false when that fails.
    bool ensureForm(Kind kind, uint32_t formFlag);

    CAttrValue* m_nextPending = nullptr;
    AttrHandler m_handler = nullptr;
    uint32_t m_flags = kHasString;
    Kind m_kind = kString;
    bool m_bool = false;
    bool m_notifying = false;
    uint32_t m_revision = 0;
    double m_double = 0.0;
    int32_t m_int = 0;
    CString m_string;
    void* m_pointer = nullptr;
};

// Decimal text to double: an optional leading '-', digits, and at most one
// ',' or '.' followed by digits only. The empty text is 0. No blanks, no
// exponent, no '+'. On failure out is 0.0 and false is returned.
bool parseDecimalText(const CString& text, double& out);

// Rounds half away from zero into the 32-bit range (saturating); NaN fails.
bool doubleToInt32(double value, int32_t& out);

} // namespace zul
