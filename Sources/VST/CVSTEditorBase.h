#pragma once

#include "VST/VSTBasics.h"

namespace zul::vst {

class CVSTEffectBase;
struct ERect;
struct VstViewRectQuery;

// The editor side of an effect: what the host's editor requests reach. The
// effect owns its editor (set once with CVSTEffectBase::setEditor) and
// deletes it with itself. systemWindow is the host's window given to open,
// null while no editor window stands in it.
class CVSTEditorBase {
public:
    explicit CVSTEditorBase(CVSTEffectBase* effect) : m_effect(effect) {}
    virtual ~CVSTEditorBase() = default;
    CVSTEditorBase(const CVSTEditorBase&) = delete;
    CVSTEditorBase& operator=(const CVSTEditorBase&) = delete;

    CVSTEffectBase* getEffect() const { return m_effect; }

    // The answers of an editor that has nothing to show.
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* parentWindow)
    {
        systemWindow = parentWindow;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    // 1 when the editor used the wheel step.
    virtual VstInt32 onWheel(float) { return 0; }
    // Where the view the query names lies (VSTViewRectQuery.h); false
    // without one.
    virtual bool findViewRect(VstViewRectQuery&) { return false; }

protected:
    void* systemWindow = nullptr;

private:
    CVSTEffectBase* m_effect;
};

} // namespace zul::vst
