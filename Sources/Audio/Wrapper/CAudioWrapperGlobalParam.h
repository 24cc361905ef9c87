#pragma once

#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CBridge.h"
#include "Core/CString.h"

#include <atomic>

namespace zul {

class CApplicationData;

// One parameter of the instance mirrored in one application-data item, so
// that the setting is shared live by every instance of the process and kept
// from one run of the host to the next. The item holds the display text of
// group 0, element 0.
//
// Parameter to item: a change reaches this bridge under the parameter's
// lock; the write is deferred until that lock is released, because the
// store's notification takes the parameter locks of the other instances (two
// instances changing the setting at once would otherwise wait for each
// other). A change made on the instance's audio thread is not written there
// (a file write can take long): it stays pending until the wrapper writes
// its pending globals from another call.
//
// Item to parameter: the data bridge applies a change written by another
// instance, naming this object as the sender, so nothing is written back. A
// parameter defined only after binding takes the stored text then.
class CAudioWrapper::CGlobalParam : public CBridge, public CAudioParamDeferredTarget {
public:
    class CDataBridge : public CApplicationDataBridge<CGlobalParam> {
    public:
        void onBridgeNotify(const CBridgeRecord* record) override;
    };

    explicit CGlobalParam(CAudioWrapper* wrapper) : m_wrapper(wrapper) {}
    ~CGlobalParam() override;

    // Joins the parameter and the item and applies the item's text (the
    // parameter's own default text while the item is absent or empty).
    void bind(CAudioParamCollector* collector, const CString& path, CApplicationData* store, const CString& itemName);
    // Leaves both bases; nothing reaches this object afterwards.
    void detach();

    void onBridgeNotify(const CBridgeRecord* record) override;
    void runDeferredCall(int32_t code, double value) override;

    // Writes the item when a change is pending; false when none was.
    bool writePending();
    bool isPending() const { return m_pending.load(std::memory_order_acquire); }

    CDataBridge dataBridge;
    CAudioParam* param = nullptr;
    CApplicationData* store = nullptr;
    CString itemName;
    CString defaultText;

private:
    // The parameter's text for the item; false when it has none to give.
    bool currentText(CString& text);
    // Converts text for element 0 and writes it as this object's change.
    void applyText(const CString& text, CAudioParamGuard& guard);
    // Writes the item until it holds the parameter's current text: a change
    // applied from another instance between reading and writing is not lost.
    void writeItem();

    static constexpr int32_t kWriteItem = 0;
    static constexpr int32_t kApplyStoredText = 1;

    CAudioWrapper* m_wrapper;
    std::atomic<bool> m_pending{false};
    // Between a definition and the application of the stored text.
    std::atomic<bool> m_defining{false};
};

} // namespace zul
