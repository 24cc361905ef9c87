#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CError.h"
#include "Core/CStringList.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Params/CMinMax.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CGlobalSettings.h"

namespace zul {

namespace {

// The colour slots of the editor, by slot number.
const char* const kColorSlotNames[] = {"/CSSelectBG",        "/CSSelectLine",  "/CSSegment",
                                       "/CSSegmentUnderlay", "/CrosshairLine", "/GraphCurrentLines"};

constexpr int32_t kAutoScrollFps = 60;

} // namespace

CControlSurfaceBase::CControlSurfaceBase()
{
    globalSettings.bindPath(this, CString("ui.global-settings"), CString(), nullptr);
    globalSettings.setReportMissing(true);
}

CControlSurfaceBase::~CControlSurfaceBase() = default;

CError* CControlSurfaceBase::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    interfaceClient.bind(this, CString("interface-client"), CString(), nullptr);
    interfaceClient.setReportMissing(true);
    interfaceClient.resolve();
    colorSwatch.bind(this, CString("color-swatch"), CString(), nullptr);
    colorSwatch.setReportMissing(true);
    undoGroup.init(interfaceClient.lastTarget());
    if (CError* error = readRulers())
        return ZUL_ERROR_PASS(error, fullName());
    readFlags();
    isPointsRedrawPending = true;
    if (CError* error = setReadoutDefaults())
        return ZUL_ERROR_PASS(error, fullName());
    plotRect.width = 0.001;
    plotRect.height = 0.001;
    createClips();
    isShowHairlines = getAttrBool(CString("is-show-hairlines"), false);
    nameColorSlots();
    readAutoBandTypes();
    if (CError* error = findScrollerBaseViews())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = createAutoScrollTimer())
        return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

CError* CControlSurfaceBase::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = sweep.init(this))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateCursorReadout())
        return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

void CControlSurfaceBase::deinit()
{
    // Nothing may stay open on the audio side once the editor is gone.
    // The range subscriptions go with the object's own (CObject::deinit).
    undoGroup.close();
    CView::deinit();
}

// Rulers are found by path from the editor; anything that is not a ruler
// view is skipped without a message.
CError* CControlSurfaceBase::readRulers()
{
    CStringList paths;
    getAttrStringCopy(CString("ruler")).split(paths, ' ', true);
    for (int i = 0; i < paths.count(); ++i) {
        CString path = paths[i]->trim();
        if (path.isEmpty())
            continue;
        auto* found = dynamic_cast<CView*>(findObject(path));
        if (found && found->tag() == "ui:ruler")
            rulers.add(found);
    }
    return nullptr;
}

void CControlSurfaceBase::readFlags()
{
    controlPointsAlpha = getAttrDouble(CString("control-points-alpha"), 0.0);
    isDblClickAddPoint = getAttrBool(CString("is-dblclick-add-point"), false);
    isExportX = getAttrBool(CString("is-export-x"), false);
    isExportY = getAttrBool(CString("is-export-y"), false);
    isExportBandwidth = getAttrBool(CString("is-export-bw"), false);
    isFreehandAllowed = getAttrBool(CString("is-freehand-mode-allowed"), false);
    isGainShown = getAttrBool(CString("is-gain-shown"), false);
    isSelectionAreaEnabled = getAttrBool(CString("is-selection-area-enabled"), false);
    isSimpleXYIgnoreMinMax = getAttrBool(CString("is-simple-xy-ignore-minmax"), false);
    isSimpleXYMode = getAttrBool(CString("is-simple-xy-param-mode"), false);
    maxPointNumbers = getAttrInt(CString("max-point-number-shown"), 0);
    maxPointNumbersGroups = getAttrInt(CString("max-point-number-shown-groups"), 0);
}

// The readout's attributes until its first computation.
CError* CControlSurfaceBase::setReadoutDefaults()
{
    if (CError* error = setAttrString(CString("curpos-active-color"), CString("Default"), true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = setAttrString(CString("curpos-alignment"), CString("bottom"), true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = setAttrInt(CString("curpos-band-sel"), -1, true))
        return ZUL_ERROR_PASS(error, fullName());
    for (const char* name : {"curpos-hide-labels", "curpos-hide-spectrum", "curpos-hide-values"})
        if (CError* error = setAttrInt(CString(name), 1, true))
            return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

// The description's "is-crosshair-shown" is applied after this: its handler
// was queued by the attribute pass and runs when the children are built.
void CControlSurfaceBase::createClips()
{
    selectionRectClip = addClip();
    crosshairClipH = addClip();
    crosshairClipV = addClip();
    isCrosshairShown = false;
    currentLinesClip = addClip();
}

void CControlSurfaceBase::nameColorSlots()
{
    if (!colorSlotTable)
        return;
    for (int slot = 0; slot < 6; ++slot)
        colorSlotTable->setSlotColorName(slot, CString(kColorSlotNames[slot]));
}

// Triples "from,to,type"; a last incomplete triple is ignored and a piece
// that does not read as an integer counts as 0.
void CControlSurfaceBase::readAutoBandTypes()
{
    const CString text = getAttrStringCopy(CString("add-band-auto-types"));
    if (text.isEmpty())
        return;
    CStringList pieces;
    text.split(pieces, ',', true);
    for (int i = 0; i + 2 < pieces.count(); i += 3) {
        CSAutoBandType* range = appendAutoTypeRange();
        if (!range)
            return;
        range->from = pieces[i]->trim().toInt(0);
        range->to = pieces[i + 1]->trim().toInt(0);
        range->type = pieces[i + 2]->trim().toInt(0);
    }
}

CSAutoBandType* CControlSurfaceBase::appendAutoTypeRange()
{
    auto* range = new CSAutoBandType;
    return range ? autoBandTypes.add(range) : nullptr;
}

CError* CControlSurfaceBase::findScrollerBaseViews()
{
    if (CError* error = findObjectByAttr(scrollerBaseViewX, CString("scroller-base-view-x"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(scrollerBaseViewY, CString("scroller-base-view-y"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(scrollerBaseViewYAlt, CString("scroller-base-view-y-alt"), false))
        return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

CError* CControlSurfaceBase::createTimer(const char* name, CAttrMap& attrs, CObject*& timer)
{
    timer = nullptr;
    CObject* made = nullptr;
    CError* error = createChild(made, getAttrStringCopy(CString("timer-tag")), CString(name), true, &attrs, nullptr);
    if (error) {
        if (made)
            made->destroyTree();
        return ZUL_ERROR_PASS(error, fullName());
    }
    timer = made;
    return nullptr;
}

CError* CControlSurfaceBase::createAutoScrollTimer()
{
    CAttrMap attrs;
    attrs.findOrInsert("fps")->setInt(kAutoScrollFps);
    CObject* timer = nullptr;
    if (CError* error = createTimer("auto-scroll-timer", attrs, timer))
        return ZUL_ERROR_PASS(error, fullName());
    // Subscribed only while its steps have work (a press, a pending scroll).
    autoScrollTimer = timer;
    return nullptr;
}

void CControlSurfaceBase::requestLayoutUpdate()
{
    if (area)
        area->store().markChanged(area);
}

// Points that moved from outside (a parameter changed, a layer was
// refilled) need their markers rebuilt, which the layout pass skips for an
// area whose rectangles stay the same: the area update is forced. The
// editor's own edits keep the plain request, so a drag in hand is laid out
// as before.
void CControlSurfaceBase::requestMarkerRebuild()
{
    if (area)
        area->addPendingUpdate();
}

void CControlSurfaceBase::dropMinMaxSubscription(CMinMax* range)
{
    if (range)
        unlistenObject(range->fullName(), CString("min-max-update"));
}

void CControlSurfaceBase::listenMinMax(CMinMax* range)
{
    if (range)
        listenObject(range->fullName(), CString("min-max-update"), CString("min-max-update"));
}

} // namespace zul
