#pragma once

#include "Core/CMap.h"
#include "Core/CString.h"
#include "UI/Params/CDynListObject.h"
#include "UI/Params/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zul {

class CUIParam;

// A dynamic list whose items come from the audio side through child UI
// parameters. A subclass declares the parameters it needs by id and name;
// the list offers nothing until every declared parameter that counts toward
// readiness is attached and active, and tells its consumers of every change
// of readiness and of every value change of a child parameter.
class CDynListAudio : public CDynListObject, public CUIParamUpdateHandler {
public:
    struct Entry {
        bool active = false;
        bool countsTowardReadiness = true;
        bool required = true;
        CUIParam* param = nullptr;
        CString name;
    };

    CDynListAudio() = default;
    ~CDynListAudio() override;

    // Fails when a required parameter was never attached.
    CError* initChilds() override;

    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    // Every entry that counts toward readiness is active.
    bool isReady() const { return computeReady(); }
    // Null for an id never declared.
    const Entry* entry(int32_t id) const;

protected:
    // For subclasses in their init: the entry of id, created when missing.
    void declareUIParam(int32_t id, const CString& name, bool countsTowardReadiness, bool required);

private:
    CError* setUIParamActive(CUIParam* param, bool active);
    bool computeReady() const;

    CMap<int32_t, Entry> m_entries;
};

} // namespace zul
