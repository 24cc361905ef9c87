#include "Core/CError.h"
#include "UI/Windows/CRenderTime.h"
#include "UI/Windows/CWindowRenderer.h"

namespace zul {

CError* CWindowRenderer::onRenderTimer()
{
    if (isBuiltinRefreshOn() && m_isMainWindow && m_isPluginVst)
        return nullptr;
    return ZUL_ERROR_PASS(render(), fullName());
}

CError* CWindowRenderer::render()
{
    ++m_renderPassCount;
    if (CError* error = sendEvent(CString("render"), false))
        return ZUL_ERROR_PASS(error, fullName());
    CRenderTime::advance();
    return nullptr;
}

CError* CWindowRenderer::updateLayout()
{
    return nullptr;
}
void CWindowRenderer::collectSectorViews(int) {}
void CWindowRenderer::renderSector(int) {}
CError* CWindowRenderer::resizeSectorMap(double, double)
{
    return nullptr;
}
CError* CWindowRenderer::onPaint(CAttrMap&)
{
    return nullptr;
}

} // namespace zul
