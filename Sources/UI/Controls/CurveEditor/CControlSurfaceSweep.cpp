#include "UI/Controls/CurveEditor/CControlSurfaceSweep.h"

#include "Core/CError.h"
#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

namespace zul {

namespace {

// The 1-based group number after an entry's last ';'; 0 when the entry has
// no ';' or the text after it is not a number.
int32_t groupNumberOf(const CString& entry)
{
    int last = -1;
    for (int at = entry.find(';'); at >= 0; at = entry.find(';', at + 1))
        last = at;
    if (last < 0)
        return 0;
    bool ok = false;
    const int32_t number = entry.mid(last + 1).toInt(0, &ok);
    return ok ? number : 0;
}

} // namespace

CError* CSSweep::init(CControlSurfaceBase* owner)
{
    editor = owner;
    filterMode = owner->getAttrInt(CString("temp-point-filter-mode"), 0);
    if (filterMode != -1) {
        if (CError* error = owner->findObjectByAttr(groupsList, CString("temp-point-audio-groups"), true))
            return ZUL_ERROR_PASS(error, owner->fullName());
    }
    const int32_t named = owner->findLayerByName(owner->getAttrStringCopy(CString("temp-point-layer-name")));
    if (named >= 0)
        layer = named;
    return nullptr;
}

// An entry names its group by a number from 1 on. One that names no group
// (no number, or 0) is left out: as group -1 it would stand for the current
// group, which then got a second temporary band.
void CSSweep::collectGroups()
{
    groups.clear();
    if (groupsList) {
        for (const CString* entry : groupsList->values()) {
            if (entry->find(';') < 0)
                continue;
            const int32_t number = groupNumberOf(*entry);
            if (number < 1 || groups.indexOf(number - 1) >= 0)
                continue;
            groups.add(number - 1);
        }
    }
    if (!editor)
        return;
    const CSLayer* active = editor->layerAt(editor->activeLayer);
    if (CUIParam* count = active ? active->param(CSLayer::kCount) : nullptr) {
        const int32_t current = count->currentGroup();
        if (groups.indexOf(current) < 0)
            groups.add(current);
    }
}

bool CSSweep::holds(const CSPointRef& ref) const
{
    for (auto it = tempPoints.begin(); it != tempPoints.end(); ++it)
        if (it.value() == ref)
            return true;
    return false;
}

CError* CControlSurfaceBase::beginSweep(double x, double y)
{
    if (isSimpleXYMode) {
        sweep.savedActiveLayer = activeLayer;
        activeLayer = sweep.layer;
    }
    sweep.tempPoints.clear();
    sweep.point = CSPointRef();
    sweep.collectGroups();
    const int32_t own = getLayerGroup(activeLayer);
    for (int32_t g : sweep.groups) {
        if (g == own)
            continue;
        if (CError* error = addPoint(activeLayer, x, y, true, g))
            return ZUL_ERROR_PASS(error, fullName());
        if (lastAddedPoint.layer != -1 || lastAddedPoint.point != -1)
            if (auto* entry = sweep.tempPoints.findOrInsert(g))
                entry->value = lastAddedPoint;
    }
    for (int32_t g : sweep.groups) {
        if (g != own)
            continue;
        if (CError* error = addPoint(activeLayer, x, y, true, g))
            return ZUL_ERROR_PASS(error, fullName());
        if (lastAddedPoint.layer == -1 && lastAddedPoint.point == -1)
            continue;
        if (auto* entry = sweep.tempPoints.findOrInsert(g))
            entry->value = lastAddedPoint;
        sweep.point = lastAddedPoint;
        clearSelection(true);
        addToSelection(sweep.point, true);
    }
    // Without a temporary band no sweep runs and no release puts the
    // titles back, so they are left as they are.
    if (!sweep.isRunning())
        return nullptr;
    return ZUL_ERROR_PASS(setUnitTitles(CString("Hz"), CString("dB"), true), fullName());
}

// Temporary bands go without an undo step; the bandwidth the current one
// had is kept for the next sweep. An entry leaves the record as soon as its
// band is gone, so that after a failure half way the record holds only bands
// still present, and a later release does not remove the real bands that
// moved into the removed ones' places.
CError* CControlSurfaceBase::commitSweep()
{
    while (!sweep.tempPoints.isEmpty()) {
        auto entry = sweep.tempPoints.begin();
        const int32_t group = entry.key();
        const CSPointRef ref = entry.value();
        if (!isLayerIndex(ref.layer)) {
            sweep.tempPoints.erase(group);
            continue;
        }
        const bool isCurrent = ref == sweep.point;
        if (isCurrent) {
            if (CUIParam* bw = layers[ref.layer]->param(CSLayer::kBandwidth))
                sweep.bandwidth = bw->getValue(ref.point, -1)[0];
        }
        // A band that could not be removed stays in the record for the
        // next release.
        if (CError* error = removePoint(ref, true, group))
            return ZUL_ERROR_PASS(error, fullName());
        sweep.tempPoints.erase(group);
        if (isCurrent)
            sweep.point = CSPointRef();
    }
    sweep.point = CSPointRef();
    if (CError* error = setUnitTitles(sweep.savedUnitsX, sweep.savedUnitsY, false))
        return ZUL_ERROR_PASS(error, fullName());
    if (isSimpleXYMode && sweep.savedActiveLayer >= 0) {
        activeLayer = sweep.savedActiveLayer;
        sweep.savedActiveLayer = -1;
    }
    return nullptr;
}

// The readout's unit labels; save keeps their titles for the release.
CError* CControlSurfaceBase::setUnitTitles(const CString& x, const CString& y, bool save)
{
    CObject* unitsX = nullptr;
    CObject* unitsY = nullptr;
    if (CError* error = findObjectByAttr(unitsX, CString("label-units-x"), true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(unitsY, CString("label-units-y"), true))
        return ZUL_ERROR_PASS(error, fullName());
    if (save) {
        sweep.savedUnitsX = unitsX->getAttrStringCopy(CString("title"));
        sweep.savedUnitsY = unitsY->getAttrStringCopy(CString("title"));
    }
    if (CError* error = unitsX->setAttrString(CString("title"), x, true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(unitsY->setAttrString(CString("title"), y, true), fullName());
}

} // namespace zul
