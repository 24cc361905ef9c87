#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Audio/Params/CAudioPreset.h"
#include "Core/CBridge.h"
#include "Core/CObject.h"
#include "Core/CTarget.h"

#include <memory>

namespace zul {

class CAudioInterfaceClient;
class CPluginControl;

// Attached to the local store's item "default-preset": every write of it,
// by any editor of the process and on any thread, posts
// "default-preset-update" to the owner and does nothing else.
class CPluginControlDefPresetBridge : public CApplicationDataBridge<CPluginControl> {
public:
    void onBridgeNotify(const CBridgeRecord* record) override;
};

// Tag ui:plugin-control, the object "ui.plugin-control" of an editor: the
// agent of the commands that act on the whole instance, forwarded to its
// master registry ("param-registry") through the interface client. "on-ab"
// swaps the current and the compare state, "on-copy" copies the current
// state into the compare state, "on-reset" resets the parameters to their
// defaults. The user's default preset becomes those defaults: it is sent
// once when the editor registers and again whenever the item is rewritten,
// so a reset restores it. The A/B state itself lives on the audio side.
class CPluginControl : public CObject, public CAudioInterfaceRegistryListener {
public:
    CPluginControl();
    ~CPluginControl() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    void deinit() override;

    virtual CError* onAb();
    virtual CError* onCopy();
    virtual CError* onReset();
    virtual CError* onDefaultPresetUpdate();

    void onRegistryAttached() override;

    int32_t registryId() const { return m_registryId; }
    bool hasDefaultPreset() const { return m_hasDefaultPreset; }

private:
    // Reads "default-preset"; an absent, empty or unreadable item keeps the
    // preset held so far.
    void loadDefaultPreset();
    void sendDefaultPreset();
    // The client when this object is registered and it resolves, else null.
    CAudioInterfaceClient* registeredClient();

    CTarget<CAudioInterfaceClient*> m_client;
    int32_t m_registryId = -1;
    std::unique_ptr<CAudioPreset> m_defaultPreset;
    bool m_hasDefaultPreset = false;
    CPluginControlDefPresetBridge m_bridge;
};

} // namespace zul
