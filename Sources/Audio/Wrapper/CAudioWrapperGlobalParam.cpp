#include "Audio/Wrapper/CAudioWrapperGlobalParam.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamBridgeRecord.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamFirstElement.h"
#include "Core/CApplicationData.h"

namespace zul {

namespace {

// Rewrites after a change from another instance slipped in between reading
// the text and writing it; more means the setting is being changed without
// pause, and the next change writes again.
constexpr int kMaxItemWrites = 8;

} // namespace

CAudioWrapper::CGlobalParam::~CGlobalParam()
{
    detach();
}

void CAudioWrapper::CGlobalParam::detach()
{
    dataBridge.attach(nullptr, nullptr);
    attach(nullptr, nullptr);
}

// The data bridge joins the item before the item is read, so that a change
// another instance writes meanwhile is applied after the stored text rather
// than lost. Neither bridge is attached with the parameter's lock held: the
// store's notifications take parameter locks under the store's.
void CAudioWrapper::CGlobalParam::bind(CAudioParamCollector* collector, const CString& path,
                                       CApplicationData* itemStore, const CString& name)
{
    store = itemStore;
    itemName = name;
    param = collector->getParam(path);
    {
        CAudioParamGuard guard(*param, nullptr);
        firstDefaultText(*param, defaultText);
    }
    attach(collector, param);
    dataBridge.owner = this;
    dataBridge.attach(store, &itemName);
    const CString text = store->readStringItem(itemName, defaultText);
    CAudioParamGuard guard(*param, nullptr);
    applyText(text, guard);
}

void CAudioWrapper::CGlobalParam::applyText(const CString& text, CAudioParamGuard& guard)
{
    double value = 0;
    if (firstElementFromText(*param, text, value))
        writeFirstElement(*param, value, true, this, guard, nullptr);
}

// A definition that arrives after binding (a process binds the parameter
// later) comes with the definition's default values: the stored setting is
// applied then instead, and those defaults are not written over it.
void CAudioWrapper::CGlobalParam::onBridgeNotify(const CBridgeRecord* record)
{
    if (!record || record->sender == this)
        return;
    const auto* change = static_cast<const CAudioParamBridgeRecord*>(record);
    CAudioParamGuard* guard = change->guard;
    if (change->change.isDefinition()) {
        m_defining.store(true, std::memory_order_release);
        if (guard)
            guard->addDeferredCall(this, kApplyStoredText, 0.0);
        else
            runDeferredCall(kApplyStoredText, 0.0);
        return;
    }
    if (m_defining.load(std::memory_order_acquire))
        return;
    m_pending.store(true, std::memory_order_release);
    // Under the parameter's lock: the write waits for its release.
    if (guard)
        guard->addDeferredCall(this, kWriteItem, 0.0);
    else
        runDeferredCall(kWriteItem, 0.0);
}

void CAudioWrapper::CGlobalParam::runDeferredCall(int32_t code, double)
{
    if (code == kApplyStoredText) {
        m_defining.store(false, std::memory_order_release);
        m_pending.store(false, std::memory_order_release);
        const CString text = store->readStringItem(itemName, CString());
        CAudioParamGuard guard(*param, nullptr);
        firstDefaultText(*param, defaultText);
        if (!text.isEmpty())
            applyText(text, guard);
        return;
    }
    if (!m_wrapper) {
        writePending();
        return;
    }
    if (!m_wrapper->isAudioThread())
        m_wrapper->writePendingGlobals();
}

bool CAudioWrapper::CGlobalParam::writePending()
{
    if (!m_pending.exchange(false, std::memory_order_acq_rel))
        return false;
    writeItem();
    return true;
}

bool CAudioWrapper::CGlobalParam::currentText(CString& text)
{
    CAudioParamGuard guard(*param, nullptr);
    return firstElementStoredText(*param, text);
}

void CAudioWrapper::CGlobalParam::writeItem()
{
    CString written;
    for (int i = 0; i < kMaxItemWrites; ++i) {
        CString text;
        if (!currentText(text) || (i > 0 && text == written))
            return;
        store->writeStringItem(itemName, text, this);
        written = text;
    }
}

void CAudioWrapper::CGlobalParam::CDataBridge::onBridgeNotify(const CBridgeRecord* record)
{
    CGlobalParam* global = owner;
    if (!global || (record && record->sender == global))
        return;
    CString text = global->store->readStringItem(global->itemName, CString());
    if (text.isEmpty())
        text = global->defaultText;
    CAudioParamGuard guard(*global->param, nullptr);
    global->applyText(text, guard);
}

} // namespace zul
