#pragma once

#include "Core/Allocator.h"
#include "VST/CVSTEditorBase.h"
#include "VST/VSTEditorRect.h"

namespace zul {

class CEditorWindowTarget;
class CObject;
class CString;

// The effect's editor: each open builds the editor's object tree from the
// embedded description under a new UI root, which carries the two pointers
// through which the tree finds the instance (PluginRootPtrVar, the address
// of audioRoot) and the host's window (ParentWindow); close destroys the
// tree, and with it the editor's windows. The host's idle and wheel calls go
// to the renderer of the main window. Everything runs on the host's UI
// thread.
class CAudioWrapperVSTEditor : public vst::CVSTEditorBase, public CBlockAllocated {
public:
    static constexpr const char* kDescriptionName = "UserInterface.xml";
    static constexpr const char* kRendererPath = "ui.main-window.window-renderer";

    CAudioWrapperVSTEditor(vst::CVSTEffectBase* effect, const vst::ERect& rect, CObject* audioRoot);
    ~CAudioWrapperVSTEditor() override;

    bool getRect(vst::ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    vst::VstInt32 onWheel(float distance) override;
    // The view is found from the UI root, in whichever of the editor's
    // windows it stands; a "*" segment of the path stands for any child (a
    // pop-up's name is made when it opens), the first that leads to a view
    // shown in a window is taken.
    bool findViewRect(vst::VstViewRectQuery& query) override;

    // The size the host is told the editor has (the host's sizeWindow).
    void setSize(int32_t width, int32_t height);

    CObject* uiRoot() const { return m_uiRoot; }
    CEditorWindowTarget* renderer() const { return m_renderer; }

private:
    // Builds the tree under a fresh root; false after an error was shown or
    // without a renderer.
    bool buildUserInterface();
    void setRootVariables();
    void destroyUserInterface();
    bool findViewIn(CObject* base, const CString& path, int32_t rect[4], void*& window);

    vst::ERect m_rect;
    CObject* m_audioRoot;
    CObject* m_uiRoot = nullptr;
    CEditorWindowTarget* m_renderer = nullptr;
};

} // namespace zul
