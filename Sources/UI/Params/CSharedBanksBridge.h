#pragma once

#include "Core/CAttrMap.h"
#include "Core/CBridge.h"

namespace zul {

// Attached to a shared bank item (type 'alst') on behalf of its owner: every
// write of the item, by any editor of the process and on any thread, posts
// "shared-banks-update" to the owner, which re-reads the item later on its
// own UI thread. The callback runs under the store's lock and so does
// nothing but post.
template <class Owner> class CSharedBanksBridge : public CApplicationDataBridge<Owner> {
public:
    void onBridgeNotify(const CBridgeRecord*) override
    {
        if (!this->owner)
            return;
        CAttrMap attrs;
        this->owner->runEventBridged(CString(), CString("shared-banks-update"), attrs);
    }
};

} // namespace zul
