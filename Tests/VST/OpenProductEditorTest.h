#pragma once

// What the tests of the opened product editor ask of it, over the shared
// host window, instance and editor.
#ifndef _WIN32

#include "Core/CObject.h"
#include "ProductEditorHostTest.h"
#include "UI/Windows/CWindowRenderer.h"

#include <string>
#include <utility>

namespace zul::vst_test {

class OpenProductEditorTest : public ProductEditorHostTest {
protected:
    // A host window large enough for the editor at UI scale 1.5.
    explicit OpenProductEditorTest(std::string uiScale = "")
        : ProductEditorHostTest({100, 50, 1400, 1050}, std::move(uiScale))
    {
    }
    // Opens the editor in the host's window; false (the error shown) when it
    // did not open.
    bool openEditor() { return effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f) == 1; }
    void closeEditor() { effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f); }
    std::string shownError() const { return shownErrors.empty() ? "" : shownErrors[0]; }
    CWindowRenderer* renderer() const { return dynamic_cast<CWindowRenderer*>(editor->renderer()); }
    CObject* find(const char* path) const { return editor->uiRoot()->findObject(CString(path)); }
};

} // namespace zul::vst_test

#endif
