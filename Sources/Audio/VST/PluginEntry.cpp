// The library's loader entry and the entry points hosts call.

#include "Audio/AudioCreators.h"
#include "Audio/Processes/ProcessCreators.h"
#include "Core/CApplication.h"
#include "Core/CApplicationHolder.h"
#include "Core/CCoreCreators.h"
#include "Core/CLog.h"
#include "Platform/CFloatingPointGuard.h"
#include "Platform/CModuleFile.h"
#include "UI/CWindowClass.h"
#include "productResources.h"

#include <windows.h>

#if defined(__i386__)
#define ZUL_CDECL __attribute__((cdecl))
#else
#define ZUL_CDECL
#endif

#ifndef ZUL_PLUGIN_LOG_NAME
#define ZUL_PLUGIN_LOG_NAME ""
#endif

namespace zul {
namespace {

const CCreatorRecord* const kCreatorTables[] = {kCoreCreators, kAudioCreators, kProcessCreators, nullptr};

CError* registerUIWindowClasses(const CString& prefix)
{
    return CWindowClass::instance().init(prefix);
}

const CApplicationParts::ClassRegistration kWindowClasses[] = {&registerUIWindowClasses, nullptr};

CApplicationParts productParts()
{
    CApplicationParts parts;
    parts.creatorTables = kCreatorTables;
    parts.resources = productResources;
    parts.windowClasses = kWindowClasses;
    return parts;
}

// Test builds log to a file beside the library. The log takes 8-bit paths,
// so a folder with other characters gets no log.
void logBesideLibrary(HINSTANCE module)
{
    constexpr const char kName[] = ZUL_PLUGIN_LOG_NAME;
    constexpr int kCapacity = CApplicationHolder::kModuleNameCapacity;
    if (!kName[0])
        return;
    char16_t file[kCapacity];
    const int length = CModuleFile::fileName(module, file, kCapacity);
    if (length < 0)
        return;
    char path[kCapacity + sizeof kName];
    int folderEnd = 0;
    for (int i = 0; i < length; ++i) {
        if (file[i] >= 0x80)
            return;
        path[i] = static_cast<char>(file[i]);
        if (path[i] == '\\' || path[i] == '/')
            folderEnd = i + 1;
    }
    for (size_t i = 0; i < sizeof kName; ++i)
        path[folderEnd + i] = kName[i];
    CLog::setFilePath(path);
}

// What every host entry does first: the start-up runs on the first call, on
// the host's thread and outside the loader's lock.
void* enterFromHost(void* hostCallback)
{
    CFloatingPointGuard guard;
    CApplicationHolder::ensureStarted();
    // No instance until the plug-in wrapper exists.
    (void)hostCallback;
    return nullptr;
}

} // namespace
} // namespace zul

// Attach and detach only record and release: nothing here may wait, show a
// window or load another library while the loader's lock is held.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        zul::logBesideLibrary(module);
        zul::CApplication::setParts(zul::productParts());
        zul::CApplicationHolder::processAttach(module);
        break;
    case DLL_PROCESS_DETACH:
        zul::CApplicationHolder::processDetach();
        break;
    default:
        break;
    }
    return TRUE;
}

// Exported as VSTPluginMain and as main (TavelEQ.def).
extern "C" void* ZUL_CDECL VSTPluginMain(void* hostCallback)
{
    return zul::enterFromHost(hostCallback);
}
