#pragma once

#include "Audio/Params/CAudioParamGuard.h"
#include "Core/CBridge.h"
#include "Core/CObject.h"
#include "Core/CString.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CAudioExtParamHostBridge;
class CAudioParam;
class CAudioParamCollector;
class CAudioParamConverter;
struct CAudioParamValueChange;

// One parameter as the host sees it (audio:ext-param): a value between 0 and
// 1 with a short name, standing for one element of one group of an audio
// parameter. Its position in the instance's ext-param list is its host index.
//
// Changes that come from anywhere but the host (editor, presets, undo) reach
// the host bridge as automation once the parameter's lock is released; the
// host's own changes are not sent back. normalized is what the host reads,
// and the reference against which changes are compared, so nothing is
// reported twice.
class CAudioExtParam : public CObject, public CBridge, public CAudioParamDeferredTarget {
public:
    // Host names are at most this long.
    static constexpr int32_t kMaxNameLength = 7;

    CAudioExtParam() = default;

    CError* init() override;
    void deinit() override;

    // The host set the value.
    void setNormalizedValue(double normalized);
    // What the host reads back; no lock.
    double normalized() const { return m_normalized.load(std::memory_order_relaxed); }

    // The unit, the current value as text, the text a given value would have
    // and the value a typed text stands for; empty texts and 0.5 while the
    // parameter has no definition.
    CString getLabel();
    CString getDisplayText();
    CString getDisplayTextFor(double normalized);
    double normalizedFromText(const CString& text);

    // Set by the instance wrapper once the instance is built.
    void bindHost(CAudioExtParamHostBridge* bridge, int32_t hostIndex);

    const CString& extName() const { return m_extName; }
    CAudioParam* param() const { return m_param; }
    int32_t group() const { return m_group; }
    int32_t element() const { return m_element; }
    int32_t hostIndex() const { return m_hostIndex; }

    void onBridgeNotify(const CBridgeRecord* record) override;
    // The automation call a change queued, made after the lock is released.
    void runDeferredCall(int32_t hostIndex, double normalized) override;

private:
    // The rest of init, under the parameter's lock.
    void readInitialValue();
    // The element's value, its default when the group or element does not
    // exist yet, 0 without values; the caller holds the parameter's lock.
    double currentValue() const;
    double defaultValue() const;
    // Null without a definition or converter.
    CAudioParamConverter* converter() const;
    double toNormalized(double value) const;
    CString textOf(double normalized) const;
    double withinRange(double value) const;
    void writeValue(double value, CAudioParamGuard& guard);
    bool touches(const CAudioParamValueChange& change) const;

    int32_t m_group = 0;
    int32_t m_element = 0;
    CString m_extName;
    CAudioParamCollector* m_collector = nullptr;
    CAudioParam* m_param = nullptr;
    int32_t m_hostIndex = -1;
    CAudioExtParamHostBridge* m_hostBridge = nullptr;
    // Written under the parameter's lock only.
    std::atomic<double> m_normalized{0.0};
};

} // namespace zul
