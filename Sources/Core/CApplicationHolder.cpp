#include "Core/CApplicationHolder.h"

#include "Core/CApplication.h"
#include "Core/CBridgeBase.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "Core/CSystem.h"
#include "Core/CTimerClass.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CFloatingPointGuard.h"
#include "Platform/CModuleFile.h"

#include <atomic>
#include <cstdint>

namespace zul {

namespace {

// Destroys the shared tree with the process-wide state.
struct SharedTreeKeeper {
    ~SharedTreeKeeper()
    {
        if (CObject* root = CObject::sharedRoot())
            root->destroyTree();
    }
};

SharedTreeKeeper& sharedTreeKeeper()
{
    static SharedTreeKeeper keeper;
    return keeper;
}

// The process-wide state is created at static initialisation in a fixed
// order (the allocator's pools come first by their own priority), so that it
// is destroyed in the reverse order when the library unloads: the timer
// class, the creator registry with its class infos, the shared tree, the
// stores, the bridge registry, the resource index, the module path.
struct ProcessStateOrder {
    ProcessStateOrder()
    {
        CString::emptyString();
        CApplication::modulePath();
        CResourceIndex::count();
        {
            // The bridges' registry of live bases, which the stores enter.
            CBridgeBase registryUser;
        }
        CGlobalData::instance();
        CLocalData::instance();
        sharedTreeKeeper();
        CCreatorRegistry::defaultClassInfo();
        CTimerClass::instance();
    }
};

ProcessStateOrder g_processStateOrder;

std::atomic<void*> g_module{nullptr};
CApplicationHolder* g_holder = nullptr;
bool g_startAttempted = false;

CCriticalSection& startLock()
{
    static CCriticalSection lock;
    return lock;
}

bool isDigit(uint32_t unit)
{
    return unit >= '0' && unit <= '9';
}

// Digits beyond what a double carries change nothing; stopping there keeps
// the accumulators from overflowing.
constexpr uint64_t kDigitLimit = 100000000000000000ull; // 10^17

} // namespace

CApplicationHolder::CApplicationHolder() : m_error(init()) {}

CApplicationHolder::~CApplicationHolder()
{
    CFloatingPointGuard guard;
    delete m_error;
    if (CApplication* application = CApplication::instance()) {
        CApplication::setInstance(nullptr);
        application->finalize();
    }
}

CError* CApplicationHolder::takeError()
{
    CError* error = m_error;
    m_error = nullptr;
    return error;
}

CError* CApplicationHolder::init()
{
    CFloatingPointGuard guard;
    char16_t name[kModuleNameCapacity];
    recordModulePath(name, CModuleFile::fileName(moduleHandle(), name, kModuleNameCapacity));
    // The signal-processing primitives pick their processor variant when each
    // transform is set up, so there is nothing to select here.
    CApplication::setUIScale(readUIScale());
    const CString prefix = classNamePrefix();
    if (CError* error = CTimerClass::instance().init(prefix))
        return ZUL_ERROR_PASS(error, CString());
    if (const CApplicationParts::ClassRegistration* registration = CApplication::parts().windowClasses) {
        for (; *registration; ++registration) {
            if (CError* error = (*registration)(prefix))
                return ZUL_ERROR_PASS(error, CString());
        }
    }
    CApplication* application = new CApplication;
    if (!application)
        return ZUL_ERROR(CString(), "@zulstr_CApplicationHolder_init_NoMemory Not enough memory to create the "
                                    "application object.");
    CApplication::setInstance(application);
    if (CError* error = application->init()) {
        CApplication::setInstance(nullptr);
        application->finalize();
        return error;
    }
    return nullptr;
}

void CApplicationHolder::processAttach(void* module)
{
    g_module.store(module);
}

bool CApplicationHolder::ensureStarted()
{
    CError* error = nullptr;
    {
        CCriticalSection::CLock hold(startLock());
        if (!g_startAttempted) {
            g_startAttempted = true;
            g_holder = new CApplicationHolder;
            if (g_holder)
                error = g_holder->takeError();
        }
    }
    // The window's message loop must not keep other host threads waiting.
    if (error)
        CSystem::showError(error);
    return CApplication::instance() != nullptr;
}

void CApplicationHolder::processDetach()
{
    CApplicationHolder* holder = g_holder;
    g_holder = nullptr;
    delete holder;
    g_module.store(nullptr);
}

void* CApplicationHolder::moduleHandle()
{
    return g_module.load();
}

void CApplicationHolder::recordModulePath(const char16_t* fileName, int length)
{
    if (!fileName || length < 0)
        return;
    CString path;
    path.assignWide(fileName, length);
    path = CFileReader::systemPath(path);
    CString folder = CApplication::moduleFolder();
    for (int i = path.length() - 1; i >= 0; --i) {
        if (path.at(i) == '/') {
            folder = path.mid(0, i + 1);
            break;
        }
    }
    CApplication::setModulePath(path, folder);
}

double CApplicationHolder::parseUIScale(const CString& text)
{
    const int length = text.length();
    if (length == 0)
        return 0.0;
    int i = 0;
    const bool negative = text.at(0) == '-';
    if (negative)
        ++i;
    uint64_t whole = 0;
    bool huge = false;
    for (; i < length && isDigit(text.at(i)); ++i) {
        if (whole < kDigitLimit)
            whole = whole * 10 + (text.at(i) - '0');
        else
            huge = true;
    }
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    if (i < length && (text.at(i) == ',' || text.at(i) == '.')) {
        for (++i; i < length && isDigit(text.at(i)); ++i) {
            if (denominator < kDigitLimit) {
                numerator = numerator * 10 + (text.at(i) - '0');
                denominator *= 10;
            }
        }
    }
    if (i != length)
        return 1.0;
    double value = huge ? 1e300 : static_cast<double>(whole) + static_cast<double>(numerator) / denominator;
    return negative ? -value : value;
}

double CApplicationHolder::acceptedUIScale(double parsed)
{
    return parsed > 0.0 && parsed <= kMaxUIScale ? parsed : 1.0;
}

double CApplicationHolder::readUIScale()
{
    const CString text = CLocalData::instance().readStringItem(CString("ui-scale"), CString("1.0"));
    return acceptedUIScale(parseUIScale(text));
}

void CApplicationHolder::applyUIScale(const CString& text)
{
    CApplication::setUIScale(acceptedUIScale(parseUIScale(text)));
}

CString CApplicationHolder::classNamePrefix()
{
    CString prefix(kMakerName);
    prefix.append(" ");
    prefix.append(kProductName);
    prefix.append(" ");
    return prefix;
}

} // namespace zul
