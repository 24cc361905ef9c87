#include "Platform/CClipboard.h"

#include <mutex>
#include <string>

namespace zul {

// The native build has no system clipboard: a process-wide text stands in.
namespace {

std::mutex& clipboardLock()
{
    static std::mutex lock;
    return lock;
}

std::u16string& clipboardText()
{
    static std::u16string text;
    return text;
}

bool& clipboardHasText()
{
    static bool hasText = false;
    return hasText;
}

} // namespace

void CClipboard::readText(Receiver receive, void* context)
{
    std::lock_guard<std::mutex> guard(clipboardLock());
    if (clipboardHasText())
        receive(clipboardText().c_str(), static_cast<int>(clipboardText().size()), context);
}

void CClipboard::writeText(const char16_t* text, int length)
{
    std::lock_guard<std::mutex> guard(clipboardLock());
    clipboardText().assign(text, length > 0 ? static_cast<size_t>(length) : 0);
    clipboardHasText() = true;
}

} // namespace zul
