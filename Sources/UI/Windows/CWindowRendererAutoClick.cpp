// Auto-click: a pointer that rests over a text view of this window clicks it
// by itself once the root view's "auto-click-timeout" has passed, and again
// after every further timeout. Pop-up lists pick their item this way. The
// time is the render clock's; mouse moves over the text view push it back.
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CTextViewBase.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"

namespace zul {

namespace {

// Due times below one second count as not armed: the clock starts at 0 with
// the process's first render pass, so a time of 0 is the unarmed renderer.
constexpr double kArmedFrom = 1.0;

} // namespace

double CWindowRenderer::autoClickTimeout()
{
    return m_rootView->getAttrDouble(CString("auto-click-timeout"), 0.0);
}

void CWindowRenderer::armAutoClick()
{
    m_autoClickTime = CRenderClock::now() + autoClickTimeout();
}

CError* CWindowRenderer::onResetAutoClick()
{
    armAutoClick();
    return nullptr;
}

// The next period starts at every due tick, whether a click follows or not.
CError* CWindowRenderer::onAutoClickTimer()
{
    if (m_autoClickTime < kArmedFrom) {
        armAutoClick();
        return nullptr;
    }
    if (m_autoClickTime > CRenderClock::now())
        return nullptr;
    armAutoClick();
    CWindowSharedData* shared = m_windowSharedData.resolve();
    CView* view = shared ? autoClickView(*shared) : nullptr;
    return view ? ZUL_ERROR_PASS(autoClick(*view, *shared), fullName()) : nullptr;
}

// The text view under the pointer, looking through click-through views; a
// window clicks only into its own views.
CView* CWindowRenderer::autoClickView(CWindowSharedData& shared)
{
    CView* view = shared.getViewAtScreenPoint(shared.pointer().x, shared.pointer().y, false);
    while (view && view->isClickThrough)
        view = view->parentView;
    if (!view || !dynamic_cast<CTextViewBase*>(view) || view->isDisabled() || !view->rootView)
        return nullptr;
    const CString window = view->rootView->getAttrStringCopy(CString("window"));
    return findObject(window) == this ? view : nullptr;
}

CError* CWindowRenderer::autoClick(CView& view, CWindowSharedData& shared)
{
    if (isInputBlocked(false))
        return nullptr;
    CError::logAndDelete(publishWindowPosition());
    const CRectD total = view.area ? view.area->total() : CRectD();
    CAttrMap attrs;
    attrs.findOrInsert("x")->setDouble(shared.pointer().x - m_actualX - total.x);
    attrs.findOrInsert("y")->setDouble(shared.pointer().y - m_actualY - total.y);
    return view.runEvent(CString("auto-click"), attrs);
}

} // namespace zul
