#pragma once

#include "Core/CAttrValue.h"
#include "Core/CCheckedObject.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <type_traits>

namespace zul {

// The untyped part of every target: how the path is found and what the
// missing-target reports say.
class CTargetBase : public CCheckedObject {
public:
    CTargetBase() = default;
    virtual ~CTargetBase() = default;
    CTargetBase(const CTargetBase&) = delete;
    CTargetBase& operator=(const CTargetBase&) = delete;

    // By attribute: attrName names an attribute of owner whose text is the
    // path. changeEvent (empty: none) runs on eventObject (null: the owner)
    // when the resolved object changes. Nothing is resolved yet.
    void bind(CObject* owner, const CString& attrName, const CString& changeEvent, CObject* eventObject);
    // The same with the path given directly.
    void bindPath(CObject* owner, const CString& path, const CString& changeEvent, CObject* eventObject);

    // Set by owners where a missing target deserves a log line.
    void setReportMissing(bool report) { m_reportMissing = report; }

    CObject* owner() const { return m_owner; }
    const CString& name() const { return m_name; }
    bool isByAttribute() const { return m_byAttribute; }
    // How often resolving walked the path.
    uint32_t walks() const { return m_walks; }

protected:
    // The object the path designates from the owner, before any type test;
    // null without an owner. The walk is kept while no tree of the process
    // changed and the path's attribute holds the same value: a render pass
    // resolves its targets every time and walks no path.
    CObject* findByPath() const;
    // The missing-target lines, when reporting is on and found is null.
    void reportMissing(const void* found) const;
    // getTarget's lines for a null result.
    void reportNullUsage() const;
    // The change event of the base behaviour; errors are logged.
    void runChangeEvent() const;

private:
    void bindTo(CObject* owner, const CString& name, bool byAttribute, const CString& changeEvent,
                CObject* eventObject);
    // The owner's attribute holding the path, found once: an object's
    // attributes stay as long as the object.
    CAttrValue* pathSlot() const;
    bool isWalkKept(const CAttrValue* slot) const;

    // The last walk: its result and what it was made under.
    struct KeptWalk {
        bool isKept = false;
        uint32_t pathRevision = 0;
        uint32_t slotRevision = 0;
        CObject* found = nullptr;
    };

    CObject* m_owner = nullptr;
    CString m_changeEvent;
    CObject* m_eventObject = nullptr;
    bool m_byAttribute = false;
    bool m_reportMissing = false;
    CString m_name;
    mutable CAttrValue* m_pathSlot = nullptr;
    mutable KeptWalk m_kept;
    mutable uint32_t m_walks = 0;
};

// A typed reference to another object of the tree, named by a path (given
// directly or held in an attribute of the owner) and resolved again on every
// use, so that a removed object is never handed out and a replacement under
// the same path is found (a use while nothing changed finds the last walk's
// object without walking). Written as CTarget<CView*>.
template <class P> class CTarget : public CTargetBase {
    static_assert(std::is_pointer<P>::value, "a target is declared over a pointer type: CTarget<CView*>");

public:
    using T = std::remove_pointer_t<P>;

    // Resolves now; logs only through reportMissing.
    T* resolve()
    {
        T* found = cast(findByPath());
        if (found != m_target) {
            m_target = found;
            onTargetChange(found);
        }
        reportMissing(m_target);
        return m_target;
    }

    // The checked accessor: a null result is also logged as a usage error.
    T* getTarget()
    {
        T* found = resolve();
        if (!found)
            reportNullUsage();
        return found;
    }

    // The object found by the last resolution; only for detecting changes.
    T* lastTarget() const { return m_target; }

protected:
    // Runs after the new pointer is stored.
    virtual void onTargetChange(T*) { runChangeEvent(); }

    T* m_target = nullptr;

private:
    static T* cast(CObject* found)
    {
        if constexpr (std::is_same<T, CObject>::value)
            return found;
        else
            return dynamic_cast<T*>(found);
    }
};

} // namespace zul
