#include "Core/CApplication.h"

#include "Core/CCompiledTreeBuilder.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"

#include <atomic>

namespace zul {

namespace {

struct ModuleFile {
    CString path;
    CString folder;
};

ModuleFile& moduleFile()
{
    static ModuleFile file;
    return file;
}

std::atomic<CApplication*> g_application{nullptr};
// Written once by the start-up, before any instance or editor reads it.
double g_uiScale = 1.0;
CApplicationParts g_parts;

CError* outOfMemory()
{
    return ZUL_ERROR(CString(), "@zulstr_CApplication_NoMemory Not enough memory to create an object.");
}

// The life cycle of a root that has nothing to build.
CError* runEmptyLifeCycle(CObject& root)
{
    if (CError* error = root.init())
        return error;
    if (CError* error = root.createChilds())
        return error;
    return root.initChilds();
}

// The shared tree is only read once built, by the threads of every instance
// and editor at once: its attributes' converted forms are made now, on the
// building thread, so that no read writes a cached form.
void cacheEveryForm(CObject& object)
{
    for (auto attr = object.attrs().begin(); attr; ++attr) {
        bool flag = false;
        double number = 0.0;
        int32_t integer = 0;
        attr.value().readBool(flag);
        attr.value().readDouble(number);
        attr.value().readInt(integer);
        attr.value().readString();
    }
    for (int i = 0; i < object.childCount(); ++i)
        cacheEveryForm(*object.childAt(i));
}

CError* buildRoot(CObject& root, const CString& resourceName)
{
    if (resourceName.isEmpty())
        return runEmptyLifeCycle(root);
    return CCompiledTreeBuilder::createFromResource(root, resourceName, true);
}

} // namespace

CApplication* CApplication::instance()
{
    return g_application.load(std::memory_order_acquire);
}

void CApplication::setInstance(CApplication* application)
{
    g_application.store(application, std::memory_order_release);
}

void CApplication::setParts(const CApplicationParts& parts)
{
    g_parts = parts;
}

const CApplicationParts& CApplication::parts()
{
    return g_parts;
}

const CString& CApplication::modulePath()
{
    return moduleFile().path;
}

const CString& CApplication::moduleFolder()
{
    return moduleFile().folder;
}

void CApplication::setModulePath(const CString& path, const CString& folder)
{
    moduleFile().path = path;
    moduleFile().folder = folder;
}

double CApplication::uiScale()
{
    return g_uiScale;
}

void CApplication::setUIScale(double scale)
{
    g_uiScale = scale;
}

CError* CApplication::init()
{
    writeLogLine(CString("Initializing application..."));
    CObject::declareMembers(&CCreatorRegistry::defaultClassInfo());
    if (const CCreatorRecord* const* tables = g_parts.creatorTables) {
        for (; *tables; ++tables) {
            if (CError* error = CCreatorRegistry::registerTable(*tables))
                return ZUL_ERROR_PASS(error, CString());
        }
    }
    indexResources();
    // The library stays usable with whatever part of the shared tree was built.
    CError::logAndDelete(initSharedObject(CString(kSharedDataName)));
    if (g_parts.extendSharedTree && CObject::sharedRoot())
        CError::logAndDelete(g_parts.extendSharedTree(*CObject::sharedRoot()));
    return nullptr;
}

void CApplication::indexResources()
{
    bool indexed = !g_parts.resources || CResourceIndex::addTable(g_parts.resources);
    if (const CEmbeddedResource* const* tables = g_parts.moreResources) {
        for (; *tables; ++tables)
            indexed = CResourceIndex::addTable(*tables) && indexed;
    }
    if (!indexed)
        writeLogLine(CString("Not enough memory to index every embedded resource."));
}

CError* CApplication::initSharedObject(const CString& resourceName)
{
    if (CObject::sharedRoot())
        return ZUL_ERROR(CString(), "@zulstr_CApplication_initSharedObject Shared object already exists.");
    CObject* root = new CObject;
    if (!root)
        return outOfMemory();
    root->makeRoot();
    // Objects built while the shared root exists stay writable.
    CObject::setSharedRoot(root);
    root->setNotifyServer(nullptr);
    if (CError* error = buildRoot(*root, resourceName))
        return ZUL_ERROR_PASS(error, CString());
    cacheEveryForm(*root);
    return nullptr;
}

CError* CApplication::initRootObject(CObject** root, const CString& resourceName)
{
    if (!CObject::sharedRoot())
        return ZUL_ERROR(CString(), "@zulstr_CApplication_initRootObject No shared object created.");
    CObject* object = new CObject;
    if (!object)
        return outOfMemory();
    object->makeRoot();
    CNotifyServer* server = new CNotifyServer;
    if (!server) {
        object->destroyTree();
        return outOfMemory();
    }
    // The root owns its server from here on.
    object->setNotifyServer(server);
    if (CError* error = buildRoot(*object, resourceName)) {
        object->destroyTree();
        return ZUL_ERROR_PASS(error, CString());
    }
    *root = object;
    return nullptr;
}

void CApplication::finalize()
{
    writeLogLine(CString("Finalizing application..."));
    delete this;
}

} // namespace zul
