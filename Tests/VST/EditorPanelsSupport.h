#pragma once

// The product's editor on a real instance in the stand-in window system, its
// windows opened, used and closed by pointer messages to the windows they are
// in, as a producer's clicks reach them; file dialogs answer through the
// native build's scripted dialogs.
#ifndef _WIN32

#include "EqFrameEditorSupport.h"

#include <cstdint>
#include <string>
#include <utility>

namespace zul {
class CSpectrum;
class CSpectrumContainer;
} // namespace zul

namespace zul::vst_test {

class EditorPanels : public EqFrameEditor {
protected:
    explicit EditorPanels(std::string uiScale = "") : EqFrameEditor(std::move(uiScale)) {}
    void SetUp() override;
    void TearDown() override;

    // A view of the main window by its path below "ui.main-window".
    CView* mainView(const std::string& path) const;
    // A view of a window by its path relative to the window's root view.
    static CView* viewIn(CWindowRenderer& window, const char* path);
    // The renderer of the window the view is in.
    static CWindowRenderer* windowOf(CView& view);

    // The pointer moved onto the view's centre, its hover look settled, then
    // a press and a release of the left (or right) button there.
    void clickOn(CView& view, bool right = false);
    // The shown pop-up window that the opener's "popup-toggle" opened, or
    // null.
    static CWindowRenderer* shownPopupOf(CView& opener);
    // Clicks the opener and waits for its pop-up window; null when none
    // showed.
    CWindowRenderer* openFrom(CView& opener, bool right = false);
    // Waits until no object of the editor has the full name.
    bool waitUntilGone(const CString& fullName);

    // The spectrum container of the EQ frame and its own (live) spectrum.
    CSpectrumContainer* spectrumContainer() const;
    CSpectrum* ownSpectrum() const;
    // Plays until the own spectrum is drawn from data that came.
    bool playUntilSpectrumDrawn();

    // The window drawn and saved as a PNG file to look at.
    void writePicture(CWindowRenderer& window, const std::string& file);
};

} // namespace zul::vst_test

#endif
