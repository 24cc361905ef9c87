#pragma once

#include "Core/Allocator.h"
#include "Core/CCheckedObject.h"
#include "Core/CString.h"

namespace zul {

class CError;
class CObject;
struct CCreatorRecord;
struct CEmbeddedResource;

// What the library is made of, handed to the start-up by the library's entry
// (or by a test) before the start-up runs: the creator tables of its
// libraries, its embedded resources, the window classes its layers register
// after the timer class and what its upper layers add to the shared tree
// (the skin), which the core cannot name.
struct CApplicationParts {
    // A registration of a process-wide window class; takes the class-name
    // prefix.
    using ClassRegistration = CError* (*)(const CString& prefix);
    // Builds more objects into the shared root after its description.
    using SharedTreeExtension = CError* (*)(CObject& sharedRoot);

    // Registered in this order, each up to its closing record; closed by null.
    const CCreatorRecord* const* creatorTables = nullptr;
    // Closed by a null record; null when the library embeds nothing.
    const CEmbeddedResource* resources = nullptr;
    // Run in this order after the timer class; closed by null.
    const ClassRegistration* windowClasses = nullptr;
    // More resource tables, indexed after resources in this order (a name
    // met again replaces the earlier entry); closed by null.
    const CEmbeddedResource* const* moreResources = nullptr;
    // Run once the shared description is built; its error is only logged,
    // as the description's is.
    SharedTreeExtension extendSharedTree = nullptr;
};

// The one application object of the process. It has no data of its own: it
// fills the process-wide creator registry and resource index, builds the
// shared tree ("shared::" paths) and makes the root objects of the plug-in
// instances and editors.
class CApplication : public CCheckedObject, public CBlockAllocated {
public:
    static constexpr const char* kSharedDataName = "SharedData.xml";

    // Null before the start-up, after a failed one and after the shutdown;
    // the instance wrapper refuses every instance then.
    static CApplication* instance();

    static void setParts(const CApplicationParts& parts);
    static const CApplicationParts& parts();

    // Registers the creators, indexes the resources and builds the shared
    // tree from "SharedData.xml", then the parts' extension of it (a build
    // error of either is only logged).
    CError* init();
    // Creates the shared root and builds the named compiled resource into it
    // (an empty name: an empty shared root).
    CError* initSharedObject(const CString& resourceName);
    // A new root with its own notify server, built from the named resource
    // (callers pass the empty name and build its content themselves). The
    // caller owns the root and destroys it with CObject::destroyTree.
    CError* initRootObject(CObject** root, const CString& resourceName);
    // Writes the closing log line and frees this object.
    void finalize();

    // Process-wide values set by the start-up. The module path and folder use
    // '/' separators; the folder ends with '/' (empty while unknown).
    static const CString& modulePath();
    static const CString& moduleFolder();
    // Set once by the start-up; 1.0 before.
    static double uiScale();

private:
    friend class CApplicationHolder;

    static void indexResources();
    static void setInstance(CApplication* application);
    static void setModulePath(const CString& path, const CString& folder);
    static void setUIScale(double scale);
};

} // namespace zul
