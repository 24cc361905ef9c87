#pragma once

#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/Controls/CWinDrag.h"
#include "UI/Params/CUIParamUndoGroup.h"
#include "UI/Params/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zul {

class CAttrMap;
class CAudioInterfaceClient;
class CSpectrum;
class CSpectrumContainer;
class CUIParam;

// Tag ui:specstatic-editor: the panel of the three static spectrum slots of
// the current channel group. It takes a slot from the own spectrum, loads it
// from and saves it to a "csf" file, and resets it, each as one undo step;
// the slot views it names go inactive while their slot holds no data and
// show an information line built from the static view's spectrum.
class CSpectrumStaticEditor : public CWinDrag, public CUIParamUpdateHandler {
public:
    static constexpr int32_t kSlotCount = 3;

    CSpectrumStaticEditor() = default;
    ~CSpectrumStaticEditor() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;

    virtual CError* onLoadSnapshot(CAttrMap& attrs);
    virtual CError* onPerformSpectrumLoad(CAttrMap& attrs);
    virtual CError* onPerformSpectrumSave(CAttrMap& attrs);
    virtual CError* onResetSnapshot(CAttrMap& attrs);
    virtual CError* onSaveSnapshot(CAttrMap& attrs);
    virtual CError* onTakeSnapshot(CAttrMap& attrs);

    CError* updateRegisteredParam(const CUIParamUpdateInfo& info) override;

    // Refreshes one slot's inactive state and information line.
    CError* updateSlot(int32_t slot);
    // The index-th name of "analysis-types"; empty outside the list.
    CString analysisTypeName(int32_t index);
    // The information line of a spectrum after "info-format".
    CString buildInfoText(CSpectrum& view);
    // The file name proposed when the slot is saved, without extension.
    CString buildSlotFileName(int32_t slot);
    void setSlotNameFromFile(int32_t slot, const CString& fileName);
    // The slot name a file name gives: before the first '.', before the
    // last '(', trimmed.
    static CString slotNameFromFile(const CString& fileName);
    // At least three digits of the ceiling of a time in seconds.
    static CString fileTimeText(double seconds);

    CUIParamUndoGroup& undoGroup() { return m_undoGroup; }

private:
    CSpectrum* staticSpectrum(int32_t slot);
    CError* fileRequest(CAttrMap& attrs, int32_t mode, const CString& fileName, const char* resultEvent);
    // The message of a failed file command, told the name of the file
    // (the dialog's "filename").
    CError* runErrorCommands(const char* eventName, const CAttrMap& fileAttrs);

    CTarget<CAudioInterfaceClient*> m_interfaceClient;
    CTarget<CSpectrumContainer*> m_container;
    CUIParamUndoGroup m_undoGroup;
    int32_t m_dataId = -1;
    int32_t m_enableId = -1;
    int32_t m_nameId = -1;
};

} // namespace zul
