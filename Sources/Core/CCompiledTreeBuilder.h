#pragma once

#include <cstdint>

namespace zul {

class CCompiledStringPool;
class CError;
class CObject;
class CString;
struct CCompiledCursor;

// Builds object trees from compiled descriptions: children through
// CObject::addChild, attribute texts through CObject::setAttrString, each
// object's life cycle (attributes, init, createChilds, children, initChilds,
// state 4), and run-time templates kept as unparsed blobs in their parent.
//
// A resource is checked whole before the first object is created, so a
// damaged one builds nothing. Errors of handlers and life cycles stop the
// build; the objects built before stay, the failing child is destroyed.
class CCompiledTreeBuilder {
public:
    // Largest compiled tree read from a file (embedded ones are used in place).
    static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;

    // Builds the resource's root attributes and children into target. With
    // runLifeCycle target's own init, createChilds and initChilds run too.
    static CError* createFromResource(CObject& target, const CString& name, bool runLifeCycle);
    // The same from bytes. borrow: data outlives every template made from it
    // (an embedded resource), so template blobs point into it.
    static CError* buildFromMemory(CObject& target, const uint8_t* data, int64_t size, bool borrow, bool runLifeCycle,
                                   const CString& name);
    // Reads the record at the cursor into object (see the flags); the cursor
    // must lie in records that were validated.
    static CError* readCompiledNode(CObject& object, CCompiledCursor& cursor, CCompiledStringPool& pool,
                                    bool memoryBacked, bool runLifeCycle, bool skipHeader, bool skipAttributes,
                                    bool skipChildren);
};

} // namespace zul
