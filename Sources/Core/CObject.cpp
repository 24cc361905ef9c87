/*
 * Nodes of a named object tree: children are found by path, and attributes run handlers and are
 * mirrored between objects. addChild creates, links and names a child; runCreatedChildLifeCycle
 * then takes it through init, createChilds and initChilds, and destroyTree takes a subtree down
 * again, children first. The attribute setters store into a slot and meet in afterStore, which
 * runs or queues the handler before it tells the mirroring objects. Text may hold brace
 * references, which are expanded before storing unless the literal setter is used. The shared root
 * and the path revision are process-wide; the rest of the state belongs to an object or its tree.
 */
#include "Core/CObject.h"

#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "Core/CObjectDefinition.h"
#include "Core/CStringList.h"

#include <atomic>
#include <cstdint>

namespace zul {

namespace {

// Start of "shared::" paths and the last place findTemplate looks. An object that reaches
// initChilds while this is null becomes read-only.
CObject* g_sharedRoot = nullptr;
// Raised whenever a path may lead somewhere else than before: a child attached, unlinked or
// destroyed, a new root, another shared root.
std::atomic<uint32_t> g_pathRevision{0};

void markPathsChanged()
{
    // Relaxed order makes only the count itself atomic; it does not publish changes of the tree to
    // another thread.
    g_pathRevision.fetch_add(1, std::memory_order_relaxed);
}

// Splits a child name at its first '#': the base before it, the index after
// it (unreadable text gives 0).
void splitChildName(const CString& name, CString& base, int32_t& index)
{
    // "knob#3" gives "knob" and 3. "knob" and "knob#0" both give "knob" and 0, so they compete for
    // the same place.
    int hash = name.find('#');
    if (hash < 0) {
        base = name;
        index = 0;
        return;
    }
    base = name.mid(0, hash);
    index = name.mid(hash + 1).toInt(0);
}

int lastIndexOf(const CString& text, uint32_t unit)
{
    for (int i = text.length() - 1; i >= 0; --i) {
        if (text.at(i) == unit)
            return i;
    }
    return -1;
}

bool startsWith(const CString& text, const CString& prefix)
{
    // Must come first: it keeps at(i) below within the shorter of the two texts.
    if (text.length() < prefix.length())
        return false;
    for (int i = 0; i < prefix.length(); ++i) {
        if (text.at(i) != prefix.at(i))
            return false;
    }
    return true;
}

CString joined(const CString& first, const char* separator, const CString& second)
{
    CString text(first);
    text.append(separator);
    text.append(second);
    return text;
}

// "text" or "text // context" when there is a context.
CString withContext(const CString& text, const CString& context)
{
    return context.isEmpty() ? text : joined(text, " // ", context);
}

const CString kNameAttr("name");
const CString kFullNameAttr("full-name");
const CString kSenderAttr("sender");
const CString kSharedPrefix("shared::");

} // namespace

// Outcome of a path walk: the object reached, or the object the walk stood
// on when a segment named no child (missingAt: where that segment begins).
struct CObject::PathWalk {
    CObject* object = nullptr;
    const CObject* current = nullptr;
    int missingAt = -1;
};

CObject::CObject() = default;

CObject::~CObject()
{
    // Cuts the links in both directions while the maps are still alive, so that no other object
    // keeps a pointer to this one.
    withdrawListening();
    // The server is shared by the whole tree and goes only with the object that has no parent.
    // removeChild leaves m_parent set, so an unlinked child being deleted does not take the server
    // with it.
    if (!m_parent)
        delete m_notifyServer;
    if (g_sharedRoot == this)
        g_sharedRoot = nullptr;
    markPathsChanged();
    delete m_definition;
}

// ---- classes and creators

CError* CObject::registerCreator(const CString& tag, CreateFunction create, MemberTableFunction declareMembers)
{
    // A record without functions would crash the first addChild of its tag.
    if (!create || !declareMembers)
        return ZUL_ERROR(CString(),
                         "@zulstr_CObject_registerCreator_NoFunction Creator for '%1' has no create or "
                         "member-table function.",
                         tag);
    CClassInfo* info = CCreatorRegistry::addClassInfo();
    if (!info)
        return ZUL_ERROR(CString(), "@zulstr_CObject_registerCreator_NoMemory Out of memory registering '%1'.", tag);
    declareMembers(info);
    if (CCreatorRegistry::find(tag))
        return ZUL_ERROR(CString(), "@zulstr_CObject_registerCreator Creator for '%1' has already been registered.",
                         tag);
    if (!CCreatorRegistry::enter(tag, CCreatorEntry{create, info}))
        return ZUL_ERROR(CString(), "@zulstr_CObject_registerCreator_NoMemory Out of memory registering '%1'.", tag);
    return nullptr;
}

void CObject::declareMembers(CClassInfo* info)
{
    ZUL_MESSAGE_ATTRS_HANDLER(info, CObject, "release-child-bridged", onReleaseChildBridged);
}

// The message map is borrowed from the class info, which must therefore outlive the object. Slots
// queued before this call are dropped from the pending list.
void CObject::bindClassInfo(CClassInfo* info)
{
    m_classInfo = info;
    m_messageMap = &info->messageHandlers();
    m_pendingHandlers = nullptr;
}

// ---- life cycle

CError* CObject::init()
{
    // Applied before the creation attributes, so where both set the same name the creating call
    // has the last word.
    if (m_templateObject && m_templateObject->m_definition) {
        if (CError* error = m_templateObject->m_definition->applyAttributes(*this))
            return passOn(error);
    }
    if (m_initAttrs) {
        // Borrowed from the creating call; not to be touched after it.
        CAttrMap* initAttrs = m_initAttrs;
        m_initAttrs = nullptr;
        // With false the handlers are only queued; createChilds runs them once the whole set is
        // stored.
        if (CError* error = setAttrs(*initAttrs, false))
            return passOn(error);
    }
    m_state = kInitialized;
    return nullptr;
}

CError* CObject::createChilds()
{
    // Runs what init queued before any template child is built. A handler can thus read the other
    // initial attributes, whatever order they were set in.
    if (!m_isReadOnly) {
        if (CError* error = runQueuedAttrHandlers())
            return passOn(error);
    }
    m_state = kChildsCreated;
    if (m_templateObject && m_templateObject->m_definition) {
        if (CError* error = m_templateObject->m_definition->buildChildren(*this))
            return passOn(error);
    }
    return nullptr;
}

CError* CObject::initChilds()
{
    m_state = kChildsInitialized;
    // Set only at this last step, because addChild refuses a read-only parent and the template's
    // children had to be added before. The setters ignore writes to a read-only object without an
    // error.
    m_isReadOnly = g_sharedRoot == nullptr;
    return nullptr;
}

CError* CObject::onAddChild(CObject*)
{
    return nullptr;
}

void CObject::onRemoveChild(CObject*) {}

// Unlinks the child but neither deletes it nor clears its m_parent. The hook runs first, while the
// child can still be found by name and index; a child that is not in the list is tolerated.
void CObject::removeChild(CObject* child)
{
    onRemoveChild(child);
    int index = lastIndexOfChild(child);
    if (index >= 0)
        m_children.removeAt(index);
    forgetChildName(child);
    forgetTemplate(child);
}

// Withdraws what this object listens to, events as well as attributes. Objects that mirror this
// one stay linked until the destructor calls withdrawListening.
void CObject::deinit()
{
    for (auto sender = m_eventSubscriptions.begin(); sender; sender.next()) {
        if (m_notifyServer) {
            for (auto event = sender.value().begin(); event; event.next())
                m_notifyServer->removeListener(this, sender.key(), event.key());
        }
        // Only the inner maps are emptied, so a second deinit finds no event left to withdraw.
        sender.value().clear();
    }
    for (auto source = m_listenedObjects.begin(); source; source.next())
        source.key()->m_attrListeners.erase(this);
    // Emptied as well, so that nothing reaches these objects once they are
    // gone (this object's children, for one, are destroyed before it is).
    m_listenedObjects.clear();
}

void CObject::removeFromParent()
{
    if (m_parent)
        m_parent->removeChild(this);
}

// The name is already the target name chosen by tellAttrListeners. Setting it at once runs this
// object's handler and tells its own listeners in turn, so mirrors can be chained.
CError* CObject::onListenedAttrChange(CObject*, const CString& name, CAttrValue& value)
{
    return passOn(setAttr(name, value, true));
}

CError* CObject::onReleaseChildBridged(CAttrMap& attrs)
{
    CAttrValue* sender = attrs.findOrInsert(kSenderAttr);
    const CString* path = sender ? sender->readString() : nullptr;
    CObject* object = path ? findObject(*path) : nullptr;
    // The message asks a parent to destroy one of its children; a sender text
    // naming anything else (an ancestor, this object, a stranger) is ignored.
    if (object && object->m_parent == this)
        object->destroyTree();
    return nullptr;
}

// ---- tree

CObject* CObject::createForTag(const CString& tag, const CString& name, CError*& error)
{
    // The object comes back without parent, name or server; addChild fills these in. A null result
    // always comes with an error.
    error = nullptr;
    CObject* child = nullptr;
    if (const CCreatorEntry* creator = CCreatorRegistry::find(tag)) {
        child = creator->create(creator->classInfo);
    } else {
        child = new CObject();
        if (child)
            child->bindClassInfo(&CCreatorRegistry::defaultClassInfo());
        // An unregistered tag still gives a plain object; for tags other than these two, the log
        // line is the only sign of it.
        if (tag != "template" && tag != "content") {
            CString line("Creating CObject \"");
            line.append(name);
            line.append("\" (tag \"");
            line.append(tag);
            line.append("\")");
            writeLogLine(withContext(line, m_fullName));
        }
    }
    if (!child)
        error =
            ZUL_ERROR(m_fullName, "@zulstr_CObject_addChild_CreateError Unable to create an object for tag '%1'.", tag);
    return child;
}

CError* CObject::addChild(CObject*& child, const CString& tag, const CString& name, bool useTemplate)
{
    if (m_isReadOnly)
        return ZUL_ERROR(m_fullName, "@zulstr_CObject_addChild_ReadOnly Error adding child to read-only object.");
    CObject* templateObject = useTemplate ? findTemplate(tag) : nullptr;
    // When "knob" is a template whose base tag is "slider", a "slider" object is created and
    // carries that tag, while m_templateObject remembers the template for init and createChilds.
    const CString& creatorTag = templateObject ? templateObject->m_definition->baseTag() : tag;
    CError* error = nullptr;
    CObject* created = createForTag(creatorTag, name, error);
    if (!created)
        return error;

    // Must be set before the attach can fail: the delete below would otherwise take the child for
    // a root and free the tree's notify server.
    created->m_parent = this;
    // Draws an object id at once, so a child that then fails to attach leaves a gap in the
    // numbering.
    created->setNotifyServer(m_notifyServer);
    created->m_root = m_root;
    created->m_tag = creatorTag;
    created->m_templateObject = templateObject;
    created->m_initAttrs = nullptr;
    if (CError* attachError = attachChild(created, name)) {
        delete created;
        return attachError;
    }
    // Handed out before the hook runs. If the hook fails, the caller gets the error and also the
    // child, which stays attached.
    child = created;
    if (CError* hookError = onAddChild(created))
        return passOn(hookError);
    return nullptr;
}

// Gives the child a free index under its base name and enters it in both the name index and the
// ordered list, or in neither. A name that is taken is no error: the child gets another index.
CError* CObject::attachChild(CObject* child, const CString& name)
{
    CString base;
    int32_t index = 0;
    splitChildName(name, base, index);

    bool entered = false;
    auto* indices = m_childrenByName.findOrInsert(base);
    if (indices) {
        // The counter holds the last index given out on a collision, starting from the first
        // child's. After "knob#5" the counter is 5; "knob" then takes the free index 0, and
        // another "knob" collides and becomes "knob#6". Removing children does not lower it.
        if (auto* counter = m_nameCounters.find(base)) {
            while (indices->value.contains(index)) {
                if (counter->value == INT32_MAX) {
                    // Nothing lies above the largest index: the counter stays
                    // there and collisions take the lowest free index instead.
                    index = 1;
                    while (indices->value.contains(index))
                        ++index;
                    break;
                }
                index = counter->value + 1;
                counter->value = index;
            }
            entered = indices->value.set(index, child) != nullptr;
        } else {
            // First child of this base: the counter starts at that child's own index, which is 0
            // for a plain name.
            entered = m_nameCounters.set(base, index) && indices->value.set(index, child);
        }
    }
    if (!entered || !m_children.add(child)) {
        // Undoes the name entry when the list could not grow, and drops a base left without
        // children. The counter is not set back, which merely skips an index.
        if (indices) {
            if (entered)
                indices->value.erase(index);
            if (indices->value.isEmpty())
                m_childrenByName.erase(indices);
        }
        return ZUL_ERROR(m_fullName, "@zulstr_CObject_addChild_NoMemory Out of memory adding child '%1'.", name);
    }

    markPathsChanged();
    child->m_nameBase = base;
    child->m_nameIndex = index;
    CString childName(base);
    // Index 0 is not written out, so a child asked for as "knob#0" is named "knob".
    if (index != 0) {
        childName.append("#");
        childName.append(CString::fromInt(index));
    }
    // A parent with an empty full name adds no prefix. Child "knob#1" of "panel" becomes
    // "panel.knob#1", while under such a parent it stays "knob#1".
    child->m_fullName = m_fullName.isEmpty() ? childName : joined(m_fullName, ".", childName);
    // Written straight into the slots: no handler runs, no listener is told and braces are not
    // expanded. m_fullName is the value the tree code relies on, whatever these attributes say
    // later.
    if (CAttrValue* slot = child->m_attrs.findOrInsert(kNameAttr))
        slot->setFromCString(childName);
    if (CAttrValue* slot = child->m_attrs.findOrInsert(kFullNameAttr))
        slot->setFromCString(child->m_fullName);
    return nullptr;
}

void CObject::forgetChildName(CObject* child)
{
    // By the entry the child was attached under: its "name" attribute may
    // have been set to anything since, and the index must not keep a pointer
    // to a child that is gone.
    auto* indices = m_childrenByName.find(child->m_nameBase);
    if (!indices)
        return;
    auto* entry = indices->value.find(child->m_nameIndex);
    // The place may have passed to another child since, or the child may be unlinked already; only
    // its own entry is removed.
    if (!entry || entry->value != child)
        return;
    markPathsChanged();
    indices->value.erase(entry);
    if (indices->value.isEmpty())
        m_childrenByName.erase(indices);
}

void CObject::forgetTemplate(CObject* child)
{
    // Every entry that names the child, whatever its "name" says now; a
    // later template that replaced it under the same name stays.
    for (auto entry = m_templates.begin(); entry;) {
        // The iterator moves on before the erase, which would otherwise remove the node it stands
        // on.
        auto current = entry;
        entry.next();
        if (current.value() == child)
            m_templates.erase(current.node());
    }
}

// Turns the object into the start of its tree's paths. Having no parent, it also becomes the owner
// of the notify server it is given.
void CObject::makeRoot()
{
    markPathsChanged();
    m_parent = nullptr;
    m_root = this;
    m_templateObject = nullptr;
    m_initAttrs = nullptr;
    bindClassInfo(&CCreatorRegistry::defaultClassInfo());
}

void CObject::setNotifyServer(CNotifyServer* server)
{
    m_notifyServer = server;
    // Each call with a server draws a fresh id, so setting the same server again changes the
    // object's id.
    m_objectId = server ? server->takeObjectId() : -1;
}

int32_t CObject::getNotifyServerId() const
{
    // 0 can stand for "no server" because server ids begin at 1.
    return m_notifyServer ? m_notifyServer->id() : 0;
}

int CObject::lastIndexOfChild(const CObject* child) const
{
    // Searched from the end because destroyTree removes children last to first and so finds each
    // of them early.
    for (int i = m_children.count() - 1; i >= 0; --i) {
        if (m_children[i] == child)
            return i;
    }
    return -1;
}

void CObject::destroyTree()
{
    // Goes first, so that the children's teardown cannot reach this object through its
    // subscriptions or mirrors.
    deinit();
    // A copy, because each child removes itself from m_children while it is destroyed. The check
    // in the loop compares addresses only, so a child that is already gone is not touched.
    CArray<CObject*> children(m_children);
    for (int i = children.count() - 1; i >= 0; --i) {
        // A child's own teardown may already have taken a sibling with it.
        if (lastIndexOfChild(children[i]) >= 0)
            children[i]->destroyTree();
    }
    removeFromParent();
    // The object is gone after this; neither the caller nor an override may use it once
    // destroyTree returns.
    delete this;
}

bool CObject::isDescendantOf(const CString& fullName) const
{
    if (fullName.isEmpty())
        return true;
    // The dot right after the prefix keeps siblings apart: for "a.b", "a.b.c" is a descendant, but
    // "a.bc" is not, having 'c' at position 3. The length test must come before at().
    return m_fullName.length() > fullName.length() && m_fullName.at(fullName.length()) == '.' &&
           startsWith(m_fullName, fullName);
}

bool CObject::isSelfOrDescendantOf(const CString& fullName) const
{
    return fullName.isEmpty() || m_fullName == fullName || isDescendantOf(fullName);
}

// ---- templates

CObject* CObject::findTemplate(const CString& name) const
{
    // The nearest ancestor wins, starting with this object, so a subtree can override a template
    // of the same name further up or in the shared root.
    for (const CObject* object = this; object; object = object->m_parent) {
        if (const auto* entry = object->m_templates.find(name))
            return entry->value;
    }
    if (g_sharedRoot) {
        if (const auto* entry = g_sharedRoot->m_templates.find(name))
            return entry->value;
    }
    return nullptr;
}

void CObject::addTemplate(const CString& name, CObject* templateObject)
{
    // An object without a definition is ignored. addChild reads the definition of a found template
    // unchecked and depends on this.
    if (templateObject->m_definition)
        m_templates.set(name, templateObject);
}

void CObject::setDefinition(CObjectDefinition* definition)
{
    // This object owns its definition. Without this test, setting the same pointer again would
    // delete it and keep it.
    if (definition == m_definition)
        return;
    delete m_definition;
    m_definition = definition;
}

void CObject::setEventBridge(CObjectEventBridge* bridge, uint32_t threadId)
{
    m_eventBridge = bridge;
    m_eventBridgeThreadId = threadId;
    m_hasNoEventBridge = bridge == nullptr;
}

CObject* CObject::sharedRoot()
{
    return g_sharedRoot;
}

void CObject::setSharedRoot(CObject* root)
{
    // Paths with the shared prefix now lead elsewhere. The former root is not deleted here.
    markPathsChanged();
    g_sharedRoot = root;
}

uint32_t CObject::pathRevision()
{
    // Whoever keeps an object found by path can keep this number with it and look the path up
    // again once the two differ.
    return g_pathRevision.load(std::memory_order_relaxed);
}

// ---- paths

CObject::PathWalk CObject::walkPath(const CString& path) const
{
    // Starts at the tree's root, at this object for a leading '.' or '^', or at the shared root.
    // For "^.knob#1", '^' moves to the parent, the dot after it ends no segment, and "knob#1" is
    // looked up among the parent's children.
    PathWalk walk;
    int length = path.length();
    if (length == 0)
        return walk;
    const CObject* current = m_root;
    int i = 0;
    if (path.at(0) == '.' || path.at(0) == '^') {
        current = this;
    } else if (startsWith(path, kSharedPrefix)) {
        if (!g_sharedRoot)
            return walk;
        current = g_sharedRoot;
        i = kSharedPrefix.length();
    }
    int segmentStart = i;
    for (; i < length; ++i) {
        uint32_t unit = path.at(i);
        if (unit == '/') {
            // Returns to this object's own root, even after "shared::", and drops what stood
            // before: in "a/b" only "b" is looked up.
            current = m_root;
            segmentStart = i + 1;
        } else if (unit == '^') {
            current = current->m_parent;
            // Above a root there is nothing; missingAt stays -1, so resolveFullName gives no name
            // either.
            if (!current)
                return walk;
            if (i == length - 1) {
                walk.object = const_cast<CObject*>(current);
                return walk;
            }
            segmentStart = i + 1;
        } else if (unit == '.') {
            // A dot closes the segment before it. With no text before it, a final dot means the
            // object reached so far: "." is this object and "^." its parent.
            if (i > segmentStart) {
                const CObject* child = current->findChild(path.mid(segmentStart, i - segmentStart));
                if (!child) {
                    walk.current = current;
                    walk.missingAt = segmentStart;
                    return walk;
                }
                current = child;
            } else if (i == length - 1) {
                walk.object = const_cast<CObject*>(current);
                return walk;
            }
            segmentStart = i + 1;
        }
    }
    // Nothing is left to look up, as in "a." or "/". This counts as neither found nor missing.
    if (segmentStart >= length)
        return walk;
    walk.object = current->findChild(path.mid(segmentStart));
    if (!walk.object) {
        walk.current = current;
        walk.missingAt = segmentStart;
    }
    return walk;
}

CObject* CObject::findObject(const CString& path) const
{
    return walkPath(path).object;
}

CString CObject::resolveFullName(const CString& path) const
{
    PathWalk walk = walkPath(path);
    if (walk.object)
        return walk.object->m_fullName;
    // Without a missing segment there is no parent to build a name from: the path was empty, left
    // the tree or named nothing.
    if (walk.missingAt < 0)
        return CString();
    // Builds the name the object would have if it existed. When "a.b" resolves "^.x.y" and "a" has
    // no child "x", the walk stops at position 2 and the result is "a.x.y".
    CString rest = path.mid(walk.missingAt);
    return walk.current->m_fullName.isEmpty() ? rest : joined(walk.current->m_fullName, ".", rest);
}

CObject* CObject::findChild(const CString& name) const
{
    // Without '#', the lowest index is taken. With indices 0, 3 and 7 under "knob", "knob#3" is an
    // exact match, "knob#+1" steps once from the lowest and gives 3, and "knob#-0" gives 7.
    int hash = name.find('#');
    if (hash < 0)
        return firstChildWithBase(name);
    if (hash == name.length() - 1)
        return nullptr; // "x#": a base with '#' in it, which no child has
    const auto* indices = m_childrenByName.find(name.mid(0, hash));
    if (!indices)
        return nullptr;
    const auto& byIndex = indices->value;
    uint32_t selector = name.at(hash + 1);
    if (selector != '+' && selector != '-') {
        const auto* entry = byIndex.find(name.mid(hash + 1).toInt(0));
        return entry ? entry->value : nullptr;
    }
    int steps = name.mid(hash + 2).toInt(0);
    if (steps < 0)
        steps = 0;
    // Keeps the iterator below from running past the last index.
    if (steps >= byIndex.count())
        return nullptr;
    // Steps from the highest index are steps from the lowest counted back.
    int position = selector == '+' ? steps : byIndex.count() - 1 - steps;
    auto entry = byIndex.begin();
    for (int i = 0; i < position; ++i)
        entry.next();
    return entry.value();
}

// Gives the lowest index, not the oldest child: when "knob#5" was added before "knob", "knob" is
// returned.
CObject* CObject::firstChildWithBase(const CString& base) const
{
    const auto* indices = m_childrenByName.find(base);
    if (!indices || indices->value.isEmpty())
        return nullptr;
    return indices->value.begin().value();
}

// ---- attribute references

CString CObject::lookupAttrReference(const CString& reference, const CString& attrName, const CString& defaultText,
                                     bool local) const
{
    // An empty reference means the attribute being set, looked up under its own name.
    const CString& text = reference.isEmpty() ? attrName : reference;
    const CObject* object = this;
    CString attribute;
    if (text.at(0) == '/') {
        // "/a.b gain" reads "gain" of the object "a.b"; "/a.b" alone reads the attribute of the
        // same name there.
        int space = text.find(' ', 1);
        attribute = space < 0 ? attrName : text.mid(space + 1);
        object = findObject(space < 0 ? text.mid(1) : text.mid(1, space - 1));
        if (!object)
            return defaultText;
    } else {
        attribute = text;
    }
    // Climbs from the starting object towards the root unless local. The first object that has the
    // attribute ends the search, even when its value has no text form: the result is then empty,
    // not the default.
    for (; object; object = local ? nullptr : object->m_parent) {
        if (CAttrValue* value = object->m_attrs.findValue(attribute)) {
            const CString* valueText = value->readString();
            return valueText ? *valueText : CString();
        }
    }
    return defaultText;
}

CString CObject::bindAttrReference(const CString& attrName, const CString& words)
{
    CStringList list;
    words.split(list, ' ', true);
    // Two words are needed, the source object and its attribute; with fewer nothing is bound.
    if (list.count() < 2)
        return CString();
    const CString& sourceName = *list[0];
    const CString& sourceAttr = *list[1];
    CObject* source = nullptr;
    if (sourceName.at(0) == '/') {
        source = findObject(sourceName.mid(1));
    } else {
        // Looks among this object's own children first, then among those of each ancestor, so the
        // nearest match wins.
        for (const CObject* object = this; object && !source; object = object->m_parent)
            source = object->firstChildWithBase(sourceName);
    }
    // A read-only source ignores its setters and would have no change to pass on; an object does
    // not mirror itself.
    if (!source || source->m_isReadOnly || source == this)
        return CString();
    listenToAttr(source, sourceAttr, attrName);
    // The binding stands, but the present value is not handed over: "scheme" arrives only with its
    // next change.
    if (sourceAttr == "scheme")
        return CString();
    CAttrValue* value = source->m_attrs.findValue(sourceAttr);
    const CString* valueText = value ? value->readString() : nullptr;
    return valueText ? *valueText : CString();
}

// Records the link on both sides: the source knows whom to tell, and this object knows where to
// withdraw. Binding the same source attribute again replaces its target.
void CObject::listenToAttr(CObject* source, const CString& sourceAttr, const CString& targetAttr)
{
    auto* names = source->m_attrListeners.findOrInsert(this);
    if (!names)
        return;
    // A link known only to the source would leave it a dangling pointer once this object is gone,
    // so a newly made entry is taken back.
    if (!m_listenedObjects.set(source, 1)) {
        if (names->value.isEmpty())
            source->m_attrListeners.erase(names);
        return;
    }
    names->value.set(sourceAttr, targetAttr);
}

void CObject::withdrawListening()
{
    for (auto source = m_listenedObjects.begin(); source; source.next())
        source.key()->m_attrListeners.erase(this);
    m_listenedObjects.clear();
    // The objects that mirror this one must not keep it among the objects
    // they withdraw from later.
    for (auto listener = m_attrListeners.begin(); listener; listener.next())
        listener.key()->m_listenedObjects.erase(this);
    m_attrListeners.clear();
}

bool CObject::expandReferences(const CString& attrName, const CString& text, CString& result)
{
    // Most texts hold no reference; they are stored as given, uncopied.
    if (lastIndexOf(text, '{') < 0)
        return false;
    result = text;
    bool replaced = false;
    for (int pass = 0;; ++pass) {
        // The last '{' has no other inside it, so nested references are resolved from the inside
        // out. If neither attribute exists, "{a?{b?7}}" becomes "{a?7}" and then "7".
        int open = lastIndexOf(result, '{');
        if (open < 0)
            break;
        int close = result.find('}', open + 1);
        if (close < 0)
            break;
        // A fetched value may contain braces itself, even a reference to itself, so the number of
        // passes is bounded. The text is then kept as far as it got.
        if (pass == kMaxReferencePasses) {
            writeLogLine(withContext(joined(CString("attr references not expanded (too many passes):"), " ", attrName),
                                     m_fullName));
            break;
        }
        int question = result.find('?', open + 1);
        CString reference;
        CString defaultText;
        // A '?' behind the closing brace belongs to the text that follows, not to this reference.
        if (question >= 0 && question < close) {
            reference = result.mid(open + 1, question - open - 1);
            defaultText = result.mid(question + 1, close - question - 1);
        } else {
            reference = result.mid(open + 1, close - open - 1);
        }
        CString expanded = result.mid(0, open);
        expanded.append(referenceValue(attrName, reference, defaultText));
        expanded.append(result.mid(close + 1));
        result = expanded;
        replaced = true;
    }
    return replaced;
}

CString CObject::referenceValue(const CString& attrName, const CString& reference, const CString& defaultText)
{
    // '@' looks without climbing to ancestors, '*' binds a lasting mirror, and anything else
    // climbs. The default text is not used for '*': a failed binding gives empty text.
    switch (reference.at(0)) {
    case '@':
        return lookupAttrReference(reference.mid(1), attrName, defaultText, true);
    case '*':
        return bindAttrReference(attrName, reference.mid(1));
    default:
        return lookupAttrReference(reference, attrName, defaultText, false);
    }
}

// ---- reading attributes

CAttrValue* CObject::findAttrOrLog(const CString& name, const char* kindName)
{
    CAttrValue* value = m_attrs.findValue(name);
    // Logged on each read of a missing attribute, although the getters then return their default.
    if (!value) {
        CString line("attr not found: ");
        line.append(name);
        line.append(" (");
        line.append(kindName);
        line.append(")");
        writeLogLine(withContext(line, m_fullName));
    }
    return value;
}

bool CObject::getAttrBool(const CString& name, bool defaultValue)
{
    CAttrValue* value = findAttrOrLog(name, "bool");
    bool result = defaultValue;
    // The default covers both cases, an attribute that is missing and one that cannot be read as a
    // bool; the other typed getters work the same way.
    return value && value->readBool(result) ? result : defaultValue;
}

double CObject::getAttrDouble(const CString& name, double defaultValue)
{
    CAttrValue* value = findAttrOrLog(name, "double");
    double result = defaultValue;
    return value && value->readDouble(result) ? result : defaultValue;
}

int32_t CObject::getAttrInt(const CString& name, int32_t defaultValue)
{
    CAttrValue* value = findAttrOrLog(name, "int");
    int32_t result = defaultValue;
    return value && value->readInt(result) ? result : defaultValue;
}

// The result refers to text held by the attribute, or to the shared empty string. Use
// getAttrStringCopy where the attribute may change while the text is still needed.
const CString& CObject::getAttrString(const CString& name)
{
    CAttrValue* value = findAttrOrLog(name, "string");
    const CString* text = value ? value->readString() : nullptr;
    return text ? *text : CString::emptyString();
}

CString CObject::getAttrStringCopy(const CString& name, const CString& defaultText)
{
    CAttrValue* value = findAttrOrLog(name, "string");
    const CString* text = value ? value->readString() : nullptr;
    return text ? *text : defaultText;
}

void* CObject::getAttrPtr(const CString& name)
{
    CAttrValue* value = findAttrOrLog(name, "pointer");
    void* pointer = nullptr;
    return value && value->readPointer(pointer) ? pointer : nullptr;
}

// ---- setting attributes

CError* CObject::callAttrHandler(const CString& name, CAttrValue& slot, bool immediate)
{
    // The lookup result is kept in the slot, "no handler" included, so later sets of the attribute
    // need no search by name.
    if (!slot.isHandlerKnown())
        slot.setHandler(m_classInfo ? m_classInfo->findAttrHandler(name) : nullptr);
    AttrHandler handler = slot.handler();
    if (!handler)
        return nullptr;
    if (immediate)
        return passOn(handler(this, slot));
    // The list runs through the slots themselves, newest first: setting a, b, c runs the handlers
    // as c, b, a. A slot set twice is listed once, and its handler sees the last value. Slots must
    // not be erased while they are on the list.
    if (!slot.isQueued()) {
        slot.setQueued(true);
        slot.setNextPending(m_pendingHandlers);
        m_pendingHandlers = &slot;
    }
    return nullptr;
}

CError* CObject::afterStore(const CString& name, CAttrValue& slot, bool immediate)
{
    // The handler goes first, so listeners receive the value as an immediate handler left it. If
    // it fails they are not told, yet the new value stays stored.
    if (CError* error = callAttrHandler(name, slot, immediate))
        return passOn(error);
    return passOn(notifyAttrListeners(name, slot));
}

CError* CObject::storeText(const CString& name, const CString& text, bool immediate)
{
    CAttrValue* slot = m_attrs.findOrInsert(name);
    // Without memory for a slot the value is dropped and no error is reported; the other setters
    // do the same.
    if (!slot)
        return nullptr;
    slot->setFromCString(text);
    return afterStore(name, *slot, immediate);
}

CError* CObject::setAttr(const CString& name, const CAttrValue& value, bool immediate)
{
    if (m_isReadOnly || name.isEmpty())
        return nullptr;
    // Only text can hold references. When there is something to expand, the expanded text is
    // stored instead of the value given.
    if (value.kind() == CAttrValue::kString) {
        CString expanded;
        if (expandReferences(name, value.stringForm(), expanded))
            return storeText(name, expanded, immediate);
    }
    CAttrValue* slot = m_attrs.findOrInsert(name);
    if (!slot)
        return nullptr;
    slot->assign(value);
    return afterStore(name, *slot, immediate);
}

CError* CObject::setAttrString(const CString& name, const CString& text, bool immediate)
{
    if (m_isReadOnly || name.isEmpty())
        return nullptr;
    CString expanded;
    return storeText(name, expandReferences(name, text, expanded) ? expanded : text, immediate);
}

CError* CObject::setAttrStringLiteral(const CString& name, const CString& text, bool immediate)
{
    if (m_isReadOnly || name.isEmpty())
        return nullptr;
    return storeText(name, text, immediate);
}

// Common path of the int, double and pointer setters, whose values need no expansion. The store
// function runs only once a slot exists.
template <class Store> CError* CObject::storeTyped(const CString& name, bool immediate, Store store)
{
    if (m_isReadOnly || name.isEmpty())
        return nullptr;
    CAttrValue* slot = m_attrs.findOrInsert(name);
    if (!slot)
        return nullptr;
    store(*slot);
    return afterStore(name, *slot, immediate);
}

CError* CObject::setAttrInt(const CString& name, int32_t value, bool immediate)
{
    return storeTyped(name, immediate, [value](CAttrValue& slot) { slot.setInt(value); });
}

CError* CObject::setAttrDouble(const CString& name, double value, bool immediate)
{
    return storeTyped(name, immediate, [value](CAttrValue& slot) { slot.setDouble(value); });
}

CError* CObject::setAttrPtr(const CString& name, void* value, bool immediate)
{
    return storeTyped(name, immediate, [value](CAttrValue& slot) { slot.setPointer(value); });
}

CError* CObject::setAttrs(const CAttrMap& attrs, bool runQueued)
{
    if (m_isReadOnly)
        return nullptr;
    for (auto entry = attrs.begin(); entry; entry.next()) {
        // Handlers wait until the whole map is stored, but listeners are told after each entry. An
        // error leaves the earlier entries set and their handlers queued.
        if (CError* error = setAttr(entry.key(), entry.value(), false))
            return passOn(error);
    }
    if (runQueued && !m_isReadOnly)
        return passOn(runQueuedAttrHandlers());
    return nullptr;
}

CError* CObject::runQueuedAttrHandlers()
{
    CAttrValue* slot = m_pendingHandlers;
    // The list is detached first: slots queued by the handlers form a new list, which waits for
    // the next call.
    m_pendingHandlers = nullptr;
    while (slot) {
        // Read before the handler runs, because the handler may queue this slot again and
        // overwrite its link. The mark is cleared beforehand for the same reason.
        CAttrValue* next = slot->nextPending();
        slot->setQueued(false);
        if (slot->isHandlerKnown() && slot->handler()) {
            if (CError* error = slot->handler()(this, *slot)) {
                // The slots after it are off the list now; without their mark
                // the next set queues them again instead of losing them.
                for (CAttrValue* rest = next; rest; rest = rest->nextPending())
                    rest->setQueued(false);
                return passOn(error);
            }
        }
        slot = next;
    }
    return nullptr;
}

CError* CObject::notifyAttrListeners(const CString& name, CAttrValue& slot)
{
    // A change that comes back to its own slot while the slot's listeners
    // are being told (a mirror that writes back a clamped value, or a ring of
    // mirrors) is stored, and this walk passes it on: when the slot ends a
    // round holding something else than it handed out, every listener is told
    // again. A ring that hands the same value round ends after one round;
    // mirrors that never agree end after a bounded number of rounds.
    if (m_attrListeners.isEmpty() || slot.isNotifying())
        return nullptr;
    constexpr int kMaxRounds = 8;
    slot.setNotifying(true);
    CError* error = nullptr;
    // If 12 is set and a mirror writes back 10, the first round ends with 10 against the 12 handed
    // out. The second round hands out 10, finds it unchanged and stops.
    for (int round = 0; round < kMaxRounds && !error; ++round) {
        const CAttrValue delivered(slot);
        error = tellAttrListeners(name, slot);
        if (slot.hasSameContent(delivered))
            break;
    }
    // Also reached after an error; a mark left standing would silence this attribute for good.
    slot.setNotifying(false);
    return error;
}

CError* CObject::tellAttrListeners(const CString& name, CAttrValue& slot)
{
    // Listeners may bind, withdraw or be destroyed while the change is
    // delivered, so walk a copy and check each one is still listening.
    CArray<CObject*> listeners;
    for (auto entry = m_attrListeners.begin(); entry; entry.next())
        listeners.add(entry.key());
    for (CObject* listener : listeners) {
        const auto* entry = m_attrListeners.find(listener);
        if (!entry)
            continue;
        CString target(name);
        // An empty name map means the listener hears every attribute under its own name. Otherwise
        // only mapped names pass: with "gain" mapped to "level", a change of "gain" arrives as
        // "level" and other attributes are skipped.
        if (!entry->value.isEmpty()) {
            const auto* mapped = entry->value.find(name);
            if (!mapped)
                continue;
            target = mapped->value;
        }
        // Hands over the live slot, so a listener sees what an earlier one wrote back. The first
        // error ends the round for those after it.
        if (CError* error = listener->onListenedAttrChange(this, target, slot))
            return passOn(error);
    }
    return nullptr;
}

// ---- typed lookups and run-time children

CError* CObject::runCreatedChildLifeCycle(CObject* child, CAttrMap* initAttrs, CAttrMap* preAttrs)
{
    // Three sources are applied in turn, the later one winning: preAttrs here, then the template
    // and initAttrs inside init. On an error the child stays attached, and the caller decides what
    // becomes of it.
    child->m_initAttrs = initAttrs;
    CError* error = nullptr;
    if (preAttrs)
        error = child->setAttrs(*preAttrs, false);
    if (!error)
        error = child->init();
    // The map belongs to the caller. The pointer is cleared here too, because after an early error
    // init may not have consumed it.
    child->m_initAttrs = nullptr;
    if (!error)
        error = child->createChilds();
    if (!error)
        error = child->initChilds();
    return passOn(error);
}

CError* CObject::lookupError(const char* message, const CString& a1, const CString& a2, const CString& a3) const
{
    return ZUL_ERROR(m_fullName, CString(message), a1, a2, a3);
}

CError* CObject::passOn(CError* error) const
{
    // Many callers hand over the result of a call unchecked, so null arrives here on success and
    // has to come out as null.
    return ZUL_ERROR_PASS(error, m_fullName);
}

} // namespace zul
