#include "UI/Views/CWindowSharedData.h"

#include "Core/CError.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowRendererBase.h"

namespace zul {

void CWindowSharedData::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
}

void CWindowSharedData::registerRenderer(const CString& fullName)
{
    for (const CString* name : m_renderers) {
        if (*name == fullName)
            return;
    }
    m_renderers.add(fullName);
}

void CWindowSharedData::unregisterRenderer(const CString& fullName)
{
    for (int i = 0; i < m_renderers.count(); ++i) {
        if (*m_renderers[i] == fullName) {
            m_renderers.removeAt(i);
            return;
        }
    }
}

CView* CWindowSharedData::getViewAtScreenPoint(double x, double y, bool flag)
{
    for (const CString* name : m_renderers) {
        auto* renderer = dynamic_cast<CWindowRendererBase*>(findObject(*name));
        if (!renderer)
            continue;
        double wx = x - renderer->screenX();
        double wy = y - renderer->screenY();
        if (!(wx >= 0 && wy >= 0 && wx < renderer->windowWidth() && wy < renderer->windowHeight()))
            continue;
        CView* root = renderer->rootView();
        CSectorMap* map = root ? root->sectorMap : nullptr;
        return map ? map->getViewAt(wx, wy, flag) : nullptr;
    }
    return nullptr;
}

CError* CWindowSharedData::setMouseOverView(CView* view)
{
    if (view == m_mouseOver)
        return nullptr;
    CView* previous = m_mouseOver;
    m_mouseOver = view;
    if (previous) {
        if (CError* error = previous->runEvent(CString("mouse-exit")))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return view ? ZUL_ERROR_PASS(view->runEvent(CString("mouse-enter")), fullName()) : nullptr;
}

} // namespace zul
