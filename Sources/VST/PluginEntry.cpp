// The library's loader entry and the entry points hosts call.

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKRunnerTrials.h"
#include "Core/CApplication.h"
#include "Core/CApplicationHolder.h"
#include "Core/CLog.h"
#include "Platform/CModuleFile.h"
#include "Product/ProductCreators.h"
#include "Product/ProductSkin.h"
#include "ProductRuntime.h"
#include "UI/CFileDialog.h"
#include "UI/CWindowClass.h"
#include "VST/CAudioWrapperVST.h"
#include "productResources.h"

#include <windows.h>

#ifndef ZUL_PLUGIN_LOG_NAME
#define ZUL_PLUGIN_LOG_NAME ""
#endif

namespace zul {
namespace {

CError* registerUIWindowClasses(const CString& prefix)
{
    return CWindowClass::instance().init(prefix);
}

CError* registerFileDialogClass(const CString& prefix)
{
    return CFileDialog::instance().init(prefix);
}

const CApplicationParts::ClassRegistration kWindowClasses[] = {&registerUIWindowClasses, &registerFileDialogClass,
                                                               nullptr};

CApplicationParts productParts()
{
    CApplicationParts parts;
    parts.creatorTables = kProductCreatorTables;
    parts.resources = productResources;
    parts.windowClasses = kWindowClasses;
    addProductSkin(parts);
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

// The framework starts on the first entry call that creates an effect, on
// the host's thread and outside the loader's lock; the signal primitives'
// runners are chosen first, so that no audio thread asks the processor
// (the families of several widths by a trial of a few milliseconds).
bool startFramework()
{
    CSignalRunners::probe();
    CTRVEKRunnerTrials::chooseFastest();
    return CApplicationHolder::ensureStarted();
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
        zul::releaseRuntimeReserve();
        break;
    default:
        break;
    }
    return TRUE;
}

// Exported as VSTPluginMain and as main (TavelEQ.def).
extern "C" zul::vst::AEffect* ZUL_VSTCALL VSTPluginMain(zul::vst::audioMasterCallback host)
{
    return zul::CAudioWrapperVST::createEffect(host, &zul::startFramework);
}
