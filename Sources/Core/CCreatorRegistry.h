#pragma once

#include "Core/CClassInfo.h"
#include "Core/CString.h"

namespace zul {

class CError;

// One line of a creator table: a tag with its class's create and member-table
// functions. A table ends with the record whose create function is null.
struct CCreatorRecord {
    const char* tag;
    CreateFunction create;
    MemberTableFunction declareMembers;
};

// What the registry holds per tag.
struct CCreatorEntry {
    CreateFunction create = nullptr;
    CClassInfo* classInfo = nullptr;
};

// The process-wide map from tag to creator, the class-info records it owns
// (one per registration, in order) and the default class info of objects
// that no registered creator made. Filled once at start-up before any tree
// exists and only read afterwards, from any thread, without locks.
class CCreatorRegistry {
public:
    // CObject::registerCreator for every record up to the closing one; the
    // first error stops.
    static CError* registerTable(const CCreatorRecord* table);

    // Storage for CObject::registerCreator: a new, empty class info at the
    // end of the list (null without memory), and a new tag (false without
    // memory; the caller checks that the tag is new).
    static CClassInfo* addClassInfo();
    static bool enter(const CString& tag, const CCreatorEntry& entry);

    // Null when the tag has no creator.
    static const CCreatorEntry* find(const CString& tag);
    // Holds no attribute handler and only the "release-child-bridged" message.
    static CClassInfo& defaultClassInfo();
    static int classInfoCount();

    // Forgets every tag and frees the class infos (library unload; no object
    // may point into them afterwards).
    static void clear();
};

} // namespace zul

// A creator-table line for a class with the usual static create and
// declareMembers: ZUL_CREATOR("core:object", CObject)
#define ZUL_CREATOR(tag, Class)                                                                                        \
    {                                                                                                                  \
        tag, &::zul::createObjectOf<Class>, &Class::declareMembers                                                     \
    }
// The record that closes a creator table.
#define ZUL_CREATOR_TABLE_END                                                                                          \
    {                                                                                                                  \
        "", nullptr, nullptr                                                                                           \
    }
