/*
 * Registers the window classes of the visible editor windows and the hidden bridge windows, and
 * holds their procedures. Each procedure takes its object from the window's user data, falls back
 * to the default processing without one, and logs the error of the call it makes. init must
 * succeed before windows of these classes are made; two flags record what the destructor has to
 * unregister.
 */
#include "UI/CWindowClass.h"

#include "Core/CError.h"
#include "Core/CUIEventBridge.h"
#include "Platform/CFloatingPointGuard.h"
#include "UI/CWindowEventTarget.h"
#include "UI/WindowMessages.h"

namespace zul {

CWindowClass& CWindowClass::instance()
{
    static CWindowClass windowClass;
    return windowClass;
}

CWindowClass::~CWindowClass()
{
    if (m_uiWindowClassRegistered)
        CWindowSystem::unregisterClass(m_uiWindowClassName.chars16());
    if (m_bridgeClassRegistered)
        CWindowSystem::unregisterClass(m_bridgeClassName.chars16());
}

CError* CWindowClass::init(const CString& prefix)
{
    CString uiName(prefix);
    uiName += "UIWindow";
    m_uiWindowClassName = uiName.toWide();
    uint32_t uiCode = CWindowSystem::registerVisibleClassOnce(m_uiWindowClassName.chars16(), &uiWindowProc,
                                                              kUIWindowStyle, m_uiWindowClassRegistered);
    if (uiCode != 0)
        return ZUL_ERROR(CString("Sources/UI/CWindowClass"),
                         "@zulstr_CWindowClass_init_RegClassError Unable to register window class '%1' (error %2).",
                         m_uiWindowClassName, CString::fromInt64(uiCode));
    CString name(prefix);
    name += "Bridge";
    m_bridgeClassName = name.toWide();
    uint32_t code =
        CWindowSystem::registerClassOnce(m_bridgeClassName.chars16(), &bridgeWindowProc, m_bridgeClassRegistered);
    // A failure here leaves the UI class registered; its flag is already set by then if this
    // record registered it, so the destructor still removes it.
    if (code != 0)
        return ZUL_ERROR(CString(),
                         "@zulstr_CWindowClass_init_RegBridgeClassError Unable to register bridge window class '%1' "
                         "(error %2).",
                         m_bridgeClassName, CString::fromInt64(code));
    // Comes last, so the bridge is given the name once its class exists.
    CUIEventBridge::setWindowClassName(m_bridgeClassName);
    return nullptr;
}

intptr_t ZUL_WINDOW_CALLBACK uiWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Tested before the user data is read, so the answer is the same for a window without a
    // target.
    if (message == WindowMessage::kEraseBackground)
        return 0;
    CFloatingPointGuard guard;
    auto* target = static_cast<CWindowEventTarget*>(CWindowSystem::userData(window));
    if (!target)
        return CWindowSystem::defaultProcedure(window, message, wParam, lParam);
    // Stays 0 unless the translation sets it, so a message that fails early still has a defined
    // answer.
    intptr_t result = 0;
    CError::logAndDelete(translateWindowMessage(window, message, wParam, lParam, *target, result));
    return result;
}

intptr_t ZUL_WINDOW_CALLBACK bridgeWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    CFloatingPointGuard guard;
    auto* bridge = static_cast<CUIEventBridge*>(CWindowSystem::userData(window));
    if (!bridge || message != CUIEventBridge::kMessage)
        return CWindowSystem::defaultProcedure(window, message, wParam, lParam);
    // The id was posted as a 32-bit number, so narrowing lParam gives it back unchanged.
    CError::logAndDelete(bridge->runPostedEvent(static_cast<int32_t>(lParam)));
    return 0;
}

} // namespace zul
