#pragma once

#include "Core/CPtrArray.h"
#include "UI/Controls/Spectrum/CSpectrumEntry.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CAttrMap;
class CSpectrum;
class CUIParam;

// Tag ui:spectrum-container: draws nothing itself; owns the spectrum views
// over the equalizer graph and makes, reconfigures and releases them as its
// UI parameters change. It shows the instance's own spectrum, an underlay
// of another channel group, the spectra other instances export to the
// slots its import parameter names, and a fixed number of static snapshots
// kept in a data parameter, with a legend of the snapshots that hold data.
class CSpectrumContainer : public CView, public CUIParamUpdateHandler {
public:
    CSpectrumContainer() = default;
    ~CSpectrumContainer() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    virtual CError* onFreeze(CAttrMap& attrs);

    void performRegisterUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    // The main view of static entry index, or null.
    CSpectrum* getStaticSpectrum(int32_t index) const;
    // What the own entry's main (or extra) view shows, into static slot
    // index, which is then enabled.
    CError* takeStaticSnapshot(int32_t index, bool useExtra);

    // ---- state
    int32_t importCount() const { return m_importEntries.count(); }
    const CSpectrumEntry& importEntry(int32_t index) const { return *m_importEntries[index]; }
    const CSpectrumEntry& ownEntry() const { return m_ownEntry; }
    const CSpectrumEntry& underlayEntry() const { return m_underlayEntry; }
    int32_t staticCount() const { return m_staticEntries.count(); }
    const CSpectrumEntry& staticEntry(int32_t index) const { return *m_staticEntries[index]; }

    // The gain shift of a static entry's text: an optional leading '-',
    // digits, optionally ',' or '.' and digits; anything else gives 0.
    static double parseShiftText(const CString& text);

private:
    CError* updateColors();
    CError* updateImportSlots();
    CError* updateSpectra();
    CError* updateEntry(CSpectrumEntry& entry);
    CError* updateStatics();
    CError* createSpectrum(CSpectrum*& view, const CSpectrumEntry& entry, const CString& vizName, bool isStatic);
    CError* rebuildLegend(CObject& legend, const CStringList& titles, const CStringList& colors);
    void releaseViews(CSpectrumEntry& entry);
    void growImports(int32_t count);
    CError* freezeEntry(CSpectrumEntry& entry, CAttrMap& attrs);
    bool hasAllStaticParams() const;

    CPtrArray<CSpectrumEntry> m_importEntries;
    CSpectrumEntry m_ownEntry;
    CPtrArray<CSpectrumEntry> m_staticEntries;
    CUIParam* m_importSlotParam = nullptr;
    CUIParam* m_importColorParam = nullptr;
    CUIParam* m_underlayGroupParam = nullptr;
    CUIParam* m_staticColorParam = nullptr;
    CUIParam* m_staticDataParam = nullptr;
    CUIParam* m_staticEnableParam = nullptr;
    CUIParam* m_staticNameParam = nullptr;
    CUIParam* m_staticShiftParam = nullptr;
    CSpectrumEntry m_underlayEntry;
    bool m_useUnderlay = false;
};

} // namespace zul
