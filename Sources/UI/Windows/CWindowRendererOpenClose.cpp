#include "Core/CError.h"
#include "Platform/CKeyboardState.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"

namespace zul {

namespace {

// Virtual keys of the buttons and modifiers a wheel step carries.
constexpr int32_t kVkLeftButton = 0x01;
constexpr int32_t kVkRightButton = 0x02;
constexpr int32_t kVkShift = 0x10;
constexpr int32_t kVkControl = 0x11;
constexpr int32_t kVkAlt = 0x12;

void setFlag(CAttrMap& attrs, const char* name, int32_t virtualKey)
{
    attrs.findOrInsert(CString(name))->setBool(CKeyboardState::isDown(virtualKey));
}

} // namespace

// The window opens once its views exist: created, drawn at once rather than
// at the next timer tick, kept on its monitor, and told where the pointer
// is, so that the view under a pointer that did not move learns of it. A
// window that cannot be made yet has nothing to draw or place; a later
// "content-ready" opens it.
CError* CWindowRenderer::onContentReady()
{
    if (CError* error = createWindow())
        return ZUL_ERROR_PASS(error, fullName());
    if (!isWindowCreated())
        return nullptr;
    if (CError* error = render())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = constrainToMonitor())
        return ZUL_ERROR_PASS(error, fullName());
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    if (!shared)
        return nullptr;
    CAttrMap attrs;
    attrs.findOrInsert(CString("x"))->setDouble(shared->pointer().x);
    attrs.findOrInsert(CString("y"))->setDouble(shared->pointer().y);
    return ZUL_ERROR_PASS(onMouseMove(attrs), fullName());
}

// The window goes now; its tree goes later, through the event bridge, so
// nothing of the closing window is used after this handler returns.
CError* CWindowRenderer::onPerformCloseWindow()
{
    destroyWindow(true);
    if (m_rootView)
        m_rootView->releaseBridged();
    return nullptr;
}

// The host's own wheel call: the pointer stays where the last mouse event
// put it; buttons and modifiers are those of now.
int32_t CWindowRenderer::onEditorWheel(bool negative)
{
    CAttrMap attrs;
    attrs.findOrInsert(CString("delta"))->setInt(negative ? -1 : 1);
    CWindowSharedData* shared = m_windowSharedData.resolve();
    attrs.findOrInsert(CString("x"))->setDouble(shared ? shared->pointer().x : 0.0);
    attrs.findOrInsert(CString("y"))->setDouble(shared ? shared->pointer().y : 0.0);
    setFlag(attrs, "is-button-l", kVkLeftButton);
    setFlag(attrs, "is-button-r", kVkRightButton);
    setFlag(attrs, "is-alt", kVkAlt);
    setFlag(attrs, "is-ctrl", kVkControl);
    setFlag(attrs, "is-shift", kVkShift);
    CError::logAndDelete(runEvent(CString("mouse-wheel"), attrs));
    return 1;
}

} // namespace zul
