/*
 * Works out the attributes that views draw with from four boolean settings. Each setting's handler
 * ends in applyStyle, which reads all four again, writes the derived attributes in one chain and,
 * once every write has succeeded, has the views above the listed renderers redraw. The renderers'
 * names come from the shared data that init binds. Errors are CError pointers, null for success.
 */
#include "UI/Views/CStyle.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul {

void CStyle::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CStyle, "ui-flat-panels", attrUiFlatPanels);
    ZUL_ATTR_HANDLER(info, CStyle, "ui-shadows", attrUiShadows);
    ZUL_ATTR_HANDLER(info, CStyle, "ui-spotlight", attrUiSpotlight);
    ZUL_ATTR_HANDLER(info, CStyle, "ui-textures", attrUiTextures);
}

CError* CStyle::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    // Only the path is bound here; redrawWindows asks for the target at each use and copes with
    // null.
    m_windowSharedData.bindPath(this, CString("ui.window-shared-data"), CString(), this);
    m_windowSharedData.setReportMissing(true);
    return nullptr;
}

// Each setting's value is read back with the others, so the handlers only
// start the recomputation.
CError* CStyle::attrUiFlatPanels(CAttrValue&)
{
    return ZUL_ERROR_PASS(applyStyle(), fullName());
}

CError* CStyle::attrUiShadows(CAttrValue&)
{
    return ZUL_ERROR_PASS(applyStyle(), fullName());
}

CError* CStyle::attrUiSpotlight(CAttrValue&)
{
    return ZUL_ERROR_PASS(applyStyle(), fullName());
}

CError* CStyle::attrUiTextures(CAttrValue&)
{
    return ZUL_ERROR_PASS(applyStyle(), fullName());
}

CError* CStyle::applyStyle()
{
    // The fallback is false, so a setting without a value counts as off.
    const bool flat = getAttrBool(CString("ui-flat-panels"), false);
    const bool shadows = getAttrBool(CString("ui-shadows"), false);
    const bool spotlight = getAttrBool(CString("ui-spotlight"), false);
    const bool textures = getAttrBool(CString("ui-textures"), false);
    // After a failed write the attributes set before it keep their new values, the later ones
    // their old, and no redraw is started.
    if (CError* error = setDerivedAttributes(flat, shadows, spotlight, textures))
        return ZUL_ERROR_PASS(error, fullName());
    redrawWindows();
    return nullptr;
}

// The flat look pairs with the image set "buttonreal" and the realistic
// look with "button": the skin's image sets are named for this pairing.
CError* CStyle::setDerivedAttributes(bool flat, bool shadows, bool spotlight, bool textures)
{
    CError* error =
        setAttrString(CString("button-image-set"), CString(flat ? "shared::is.buttonreal" : "shared::is.button"), true);
    // From here on each write runs only while no error is held, so the first failure is the one
    // returned. The two hidden flags are the settings inverted: spotlight on gives 0.
    if (!error)
        error = setAttrInt(CString("is-global-light-hidden"), spotlight ? 0 : 1, true);
    if (!error)
        error = setAttrInt(CString("is-shadow-hidden"), shadows ? 0 : 1, true);
    if (!error)
        error = setAttrString(CString("title-frame-spread"), CString(flat ? "1" : "0"), true);
    // The flat look gives 0 whatever the spotlight; the realistic look gives 0.66 with it and 1.0
    // without.
    if (!error)
        error = setAttrDouble(CString("overlay-gradient-opacity"), (flat ? 0.0 : 1.0) * (spotlight ? 0.66 : 1.0), true);
    if (!error)
        error = setAttrDouble(CString("scroller-shadow-opacity"), shadows ? 0.33 : 0.0, true);
    if (!error) {
        // With textures on, flat gives 0.5 and realistic 1.0; with them off, flat gives 0.0 but
        // realistic still keeps 0.33.
        const double texture = textures ? (flat ? 0.5 : 1.0) : (flat ? 0.0 : 0.33);
        error = setAttrDouble(CString("overlay-texture-opacity"), texture, true);
    }
    if (!error) {
        // "RealisticPanel" needs both settings off; the gradient below looks at textures alone.
        const char* panel = textures || flat ? "Panel" : "RealisticPanel";
        error = setAttrString(CString("panel-color"), CString(panel), true);
    }
    if (!error) {
        const char* gradient = textures ? "PanelGradient" : "RealisticPanelGradient";
        error = setAttrString(CString("panel-gradient-color"), CString(gradient), true);
    }
    return error;
}

// A window's renderer sits below its root view; renderers elsewhere have no
// view to redraw.
void CStyle::redrawWindows()
{
    CWindowSharedData* shared = m_windowSharedData.getTarget();
    if (!shared)
        return;
    for (const CString* name : shared->renderers()) {
        // Renderers are listed by name and looked up afresh, so a name that finds nothing is
        // passed over.
        CObject* renderer = findObject(*name);
        if (auto* view = renderer ? dynamic_cast<CView*>(renderer->parent()) : nullptr)
            view->invalidate();
    }
}

} // namespace zul
