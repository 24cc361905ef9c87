#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CCheckedObject.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"

#include <cstdint>

namespace zul {

class CError;
class CEventRoute;
class CNotifyServer;
class CObjectDefinition;
class CObjectEventBridge;

// Base name of children to their indices in use, each with its child.
using CNameIndexMap = CMap<CString, CMap<int32_t, CObject*>>;
// Full name of a listened object to event name to the subscribed handler.
using CEventSubscriptionMap = CMap<CString, CMap<CString, CMessageEntry>>;
// Listening object to the name map from this object's attribute to the
// listener's (empty: every attribute under its own name).
using CAttrListenerMap = CMap<CObject*, CStringMap>;
using CObjectSet = CMap<CObject*, uint8_t>;

// The node of every object tree: a tag, a name unique among its siblings, a
// dotted full name, a parent and the children it owns, typed attributes with
// class handlers and listeners, and the seams to templates, events and the
// tree's notify server.
//
// Life cycle (state): 0 created, 1 init, 2 createChilds, 3 initChilds,
// 4 complete (set by the tree builder). An attached object is destroyed only
// through destroyTree.
class CObject : public CCheckedObject, public CBlockAllocated {
public:
    enum State : int32_t { kCreated = 0, kInitialized = 1, kChildsCreated = 2, kChildsInitialized = 3, kComplete = 4 };

    CObject();
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // ---- life cycle (virtual operations; overriding classes call the base)

    // Applies the template's attributes and initAttrs (handlers queued).
    virtual CError* init();
    // Runs the queued attribute handlers, then builds the template's children.
    virtual CError* createChilds();
    // The children are complete; the object becomes read-only when no shared
    // tree exists at that moment.
    virtual CError* initChilds();
    // Hook for classes that keep typed lists of their children.
    virtual CError* onAddChild(CObject* child);
    virtual void removeChild(CObject* child);
    // Hook called by removeChild before the child leaves.
    virtual void onRemoveChild(CObject* child);
    // Drops the object's event subscriptions and attribute listening.
    virtual void deinit();
    virtual void removeFromParent();
    // Mirrors a listened object's change: sets name to value, immediately.
    virtual CError* onListenedAttrChange(CObject* sender, const CString& name, CAttrValue& value);
    // Handler of "release-child-bridged": destroys the child named by "sender".
    virtual CError* onReleaseChildBridged(CAttrMap& attrs);

    // ---- classes and creators

    static CError* registerCreator(const CString& tag, CreateFunction create, MemberTableFunction declareMembers);
    // CObject's member table: the "release-child-bridged" message alone.
    static void declareMembers(CClassInfo* info);
    // For create functions: points the object at its class's handlers.
    void bindClassInfo(CClassInfo* info);

    // ---- tree

    // Creates a child for tag (with useTemplate, tag names a run-time
    // template), names and indexes it, attaches it. The child is returned
    // also when onAddChild fails.
    CError* addChild(CObject*& child, const CString& tag, const CString& name, bool useTemplate);
    // Prepares a fresh object to be the root of a tree.
    void makeRoot();
    // Takes the tree's server and an object id from it (-1 without one).
    void setNotifyServer(CNotifyServer* server);
    int32_t getNotifyServerId() const;
    // Destroys this object and its subtree: deinit, children last-first,
    // removeFromParent, delete.
    void destroyTree();

    bool isDescendantOf(const CString& fullName) const;
    bool isSelfOrDescendantOf(const CString& fullName) const;

    // ---- templates

    // Searches this object, its ancestors, then the shared root.
    CObject* findTemplate(const CString& name) const;
    bool hasTemplate(const CString& name) const { return findTemplate(name) != nullptr; }
    // Enters a template child under name (a later one of the same name wins).
    void addTemplate(const CString& name, CObject* templateObject);
    // Takes ownership; replaces (and frees) an earlier definition.
    void setDefinition(CObjectDefinition* definition);
    CObjectDefinition* definition() const { return m_definition; }
    CObject* templateObject() const { return m_templateObject; }

    // ---- paths

    // The object a path designates from here, or null:
    // "a.b" from the root, ".a" from here, "^" the parent, "/a" from the root
    // anywhere in a path, "shared::a" from the shared root, "a#2", "a#+1",
    // "a#-0" by index or by steps from the lowest or highest index.
    CObject* findObject(const CString& path) const;
    CObject* findChild(const CString& name) const;
    // Changes whenever an object is attached, detached, made a root or
    // destroyed, or the shared root changes, in any tree of the process:
    // while it holds, every path finds what it found before.
    static uint32_t pathRevision();
    // The full name a path designates, also when that object does not exist.
    CString resolveFullName(const CString& path) const;

    // ---- attribute references ("{...}" in attribute texts)

    CString lookupAttrReference(const CString& reference, const CString& attrName, const CString& defaultText,
                                bool local) const;
    CString bindAttrReference(const CString& attrName, const CString& words);

    // ---- reading attributes (own attributes only; a missing one logs
    // "attr not found: <name> (<kind>)" and gives the default)

    bool getAttrBool(const CString& name, bool defaultValue);
    double getAttrDouble(const CString& name, double defaultValue);
    int32_t getAttrInt(const CString& name, int32_t defaultValue);
    // Valid until the attribute is next set; the empty string when absent.
    const CString& getAttrString(const CString& name);
    CString getAttrStringCopy(const CString& name, const CString& defaultText = CString::emptyString());
    void* getAttrPtr(const CString& name);
    bool hasAttr(const CString& name) const { return m_attrs.contains(name); }

    // ---- setting attributes (ignored on a read-only object or an empty name)

    // Runs the class's handler for the slot now, or queues it.
    CError* callAttrHandler(const CString& name, CAttrValue& slot, bool immediate);
    // Stores a copy (texts expanded first), runs the handler, notifies.
    CError* setAttr(const CString& name, const CAttrValue& value, bool immediate);
    CError* setAttrString(const CString& name, const CString& text, bool immediate);
    // The text as it stands, "{...}" included: for texts from outside the
    // description (error messages, names the user typed).
    CError* setAttrStringLiteral(const CString& name, const CString& text, bool immediate);
    CError* setAttrInt(const CString& name, int32_t value, bool immediate);
    CError* setAttrDouble(const CString& name, double value, bool immediate);
    CError* setAttrPtr(const CString& name, void* value, bool immediate);
    // setAttr with immediate false for every entry, then optionally the
    // queued handlers.
    CError* setAttrs(const CAttrMap& attrs, bool runQueued);
    // Runs and empties the pending list, newest first.
    CError* runQueuedAttrHandlers();
    CError* notifyAttrListeners(const CString& name, CAttrValue& slot);

    // ---- events (CObjectEvents.cpp, with the tree's notify server)

    // Subscribes this object's message handler to an event of another object
    // named by full name; an unknown handler name is logged.
    void listenObject(const CString& sender, const CString& eventName, const CString& handlerName);
    void unlistenObject(const CString& sender, const CString& eventName);
    // Raises an event of this object; without a notify server nothing happens.
    CError* sendEvent(const CString& eventName, CAttrMap& attrs, bool post);
    CError* sendEvent(const CString& eventName, bool post);
    // The same through this object's route of the event (see CEventRoute).
    CError* sendEvent(CEventRoute& route, bool post);
    // Runs this object's own handler for a message now.
    CError* runEvent(const CString& eventName, CAttrMap& attrs);
    CError* runEvent(const CString& eventName);
    // Runs this object's handler later, on the thread of its event bridge.
    void runEventBridged(const CString& senderText, const CString& handlerName, CAttrMap& attrs);
    // Asks the parent to destroy this object later ("release-child-bridged").
    void releaseBridged();
    // This object or its nearest ancestor that owns an event bridge, or null.
    CObject* findEventBridge(uint32_t& threadId, CObjectEventBridge*& bridge) const;

    // ---- typed lookups and run-time children

    template <class T> CError* findObjectChecked(T*& object, const CString& path) const;
    template <class T> CError* findObjectByAttr(T*& object, const CString& attrName, bool required);
    // A child from a run-time template through init, createChilds and
    // initChilds (left in state 3). initAttrs and preAttrs are borrowed.
    template <class T>
    CError* createChild(T*& child, const CString& templateName, const CString& name, bool checkTemplate,
                        CAttrMap* initAttrs, CAttrMap* preAttrs);

    // ---- fields

    const CString& tag() const { return m_tag; }
    const CString& fullName() const { return m_fullName; }
    // The name given at attachment: base name and index (0 = none).
    const CString& nameBase() const { return m_nameBase; }
    int32_t nameIndex() const { return m_nameIndex; }
    CObject* parent() const { return m_parent; }
    CObject* root() const { return m_root; }
    int childCount() const { return m_children.count(); }
    CObject* childAt(int index) const { return m_children[index]; }
    int32_t state() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    bool isReadOnly() const { return m_isReadOnly; }
    int32_t objectId() const { return m_objectId; }
    CNotifyServer* notifyServer() const { return m_notifyServer; }
    CClassInfo* classInfo() const { return m_classInfo; }
    const CMessageMap* messageMap() const { return m_messageMap; }
    CAttrMap& attrs() { return m_attrs; }
    const CAttrMap& attrs() const { return m_attrs; }
    const CMap<CString, CObject*>& templates() const { return m_templates; }
    const CAttrListenerMap& attrListeners() const { return m_attrListeners; }
    const CObjectSet& listenedObjects() const { return m_listenedObjects; }
    CEventSubscriptionMap& eventSubscriptions() { return m_eventSubscriptions; }

    // Event bridge ownership (set by the classes that own one).
    CObjectEventBridge* eventBridge() const { return m_eventBridge; }
    uint32_t eventBridgeThreadId() const { return m_eventBridgeThreadId; }
    bool hasNoEventBridge() const { return m_hasNoEventBridge; }
    void setEventBridge(CObjectEventBridge* bridge, uint32_t threadId);

    // The process-wide shared tree's root; null until the application builds it.
    static CObject* sharedRoot();
    static void setSharedRoot(CObject* root);

    // Bound on the "{...}" replacements of one attribute text: a reference
    // whose value brings itself back would otherwise expand forever.
    static constexpr int kMaxReferencePasses = 1024;

private:
    struct PathWalk;

    PathWalk walkPath(const CString& path) const;
    CObject* firstChildWithBase(const CString& base) const;
    int lastIndexOfChild(const CObject* child) const;
    void forgetChildName(CObject* child);
    void forgetTemplate(CObject* child);
    CError* attachChild(CObject* child, const CString& name);
    CObject* createForTag(const CString& tag, const CString& name, CError*& error);

    CAttrValue* findAttrOrLog(const CString& name, const char* kindName);
    bool expandReferences(const CString& attrName, const CString& text, CString& result);
    CString referenceValue(const CString& attrName, const CString& reference, const CString& defaultText);
    CError* storeText(const CString& name, const CString& text, bool immediate);
    CError* afterStore(const CString& name, CAttrValue& slot, bool immediate);
    // One walk of the listener map with the slot's current content.
    CError* tellAttrListeners(const CString& name, CAttrValue& slot);
    // The typed setters: store overwrites the slot's content.
    template <class Store> CError* storeTyped(const CString& name, bool immediate, Store store);
    void listenToAttr(CObject* source, const CString& sourceAttr, const CString& targetAttr);
    void withdrawListening();

    // Life cycle of a child made by createChild; keeps the error texts and
    // their context lines out of the templates.
    CError* runCreatedChildLifeCycle(CObject* child, CAttrMap* initAttrs, CAttrMap* preAttrs);
    CError* lookupError(const char* message, const CString& a1, const CString& a2 = CString::emptyString(),
                        const CString& a3 = CString::emptyString()) const;
    CError* passOn(CError* error) const;

    CClassInfo* m_classInfo = nullptr;
    CAttrMap m_attrs;
    CAttrValue* m_pendingHandlers = nullptr;
    CArray<CObject*> m_children;
    CObjectEventBridge* m_eventBridge = nullptr;
    const CMessageMap* m_messageMap = nullptr;
    CString m_fullName;
    int32_t m_state = kCreated;
    bool m_isReadOnly = false;
    bool m_hasNoEventBridge = true;
    CObjectDefinition* m_definition = nullptr;
    CAttrMap* m_initAttrs = nullptr;
    CObject* m_templateObject = nullptr;
    CMap<CString, int32_t> m_nameCounters;
    CNameIndexMap m_childrenByName;
    CEventSubscriptionMap m_eventSubscriptions;
    CNotifyServer* m_notifyServer = nullptr;
    CObject* m_parent = nullptr;
    CObject* m_root = nullptr;
    int32_t m_objectId = -1;
    CString m_tag;
    // The name index entry this object was entered under in its parent; kept
    // here because the "name" attribute can be set to anything later.
    CString m_nameBase;
    int32_t m_nameIndex = 0;
    CMap<CString, CObject*> m_templates;
    uint32_t m_eventBridgeThreadId = 0;
    CAttrListenerMap m_attrListeners;
    CObjectSet m_listenedObjects;
};

// Allocates and constructs a T from the framework allocator and binds it to
// its class info: the create function of a registered class.
template <class T> CObject* createObjectOf(CClassInfo* info)
{
    T* object = new T();
    if (object)
        object->bindClassInfo(info);
    return object;
}

template <class T> CError* CObject::findObjectChecked(T*& object, const CString& path) const
{
    CObject* found = findObject(path);
    if (!found)
        return lookupError("@zulstr_CView_findObjectChecked_FindError Unable to find object '%1' ('%2')", path,
                           resolveFullName(path));
    object = dynamic_cast<T*>(found);
    if (!object)
        return lookupError("@zulstr_CView_findObjectChecked_CastError Incompatible type of object '%1' ('%2')", path,
                           resolveFullName(path));
    return nullptr;
}

template <class T> CError* CObject::findObjectByAttr(T*& object, const CString& attrName, bool required)
{
    CString path = getAttrStringCopy(attrName);
    if (path.isEmpty()) {
        object = nullptr;
        if (required)
            return lookupError("@zulstr_CView_findObjectByAttr_AttrEmpty Object name attribute '%1' cannot be empty.",
                               attrName);
        return nullptr;
    }
    CObject* found = findObject(path);
    if (!found)
        return lookupError("@zulstr_CView_findObjectByAttr_FindError Name attribute '%1' refers to a non-existent "
                           "object '%2' ('%3')",
                           attrName, path, resolveFullName(path));
    object = dynamic_cast<T*>(found);
    if (!object)
        return lookupError("@zulstr_CView_findObjectByAttr_CastError Name attribute '%1' refers to object '%2' "
                           "('%3') of incompatible type.",
                           attrName, path, resolveFullName(path));
    return nullptr;
}

template <class T>
CError* CObject::createChild(T*& child, const CString& templateName, const CString& name, bool checkTemplate,
                             CAttrMap* initAttrs, CAttrMap* preAttrs)
{
    if (checkTemplate && !hasTemplate(templateName))
        return lookupError("@zulstr_CObject_createChild_NoTemplate Run-time template '%1' does not exist.",
                           templateName);
    child = nullptr;
    CObject* created = nullptr;
    if (CError* error = addChild(created, templateName, name, true))
        return passOn(error);
    T* typed = dynamic_cast<T*>(created);
    if (!typed) {
        if (created)
            created->destroyTree();
        return lookupError("@zulstr_CObject_createChild_InvalidObjectClass Object of invalid class created (child "
                           "tag '%1', child name '%2').",
                           templateName, name);
    }
    child = typed;
    return runCreatedChildLifeCycle(created, initAttrs, preAttrs);
}

} // namespace zul
