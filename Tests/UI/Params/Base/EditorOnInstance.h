#pragma once

// A real instance of the product with one editor of its own: the editor's
// tree ("ui", with its event bridge) holds the interface client over the
// in-process connectors and the visualisation exchange, so every message
// goes through the audio side's own dispatch. Several can live in one
// process, as instances in one host do.

#include "Audio/Wrapper/SignalPath/SignalPathTest.h"
#include "UI/Params/CVizExchange.h"

#include <memory>

namespace zul::uiparams_test {

// The run-time template "viz-timer" that an exchange makes its timer from,
// under an editor's "ui"; the error's text ("" when none).
std::string addVizTimerTemplate(CObject& ui);

class EditorOnInstance {
public:
    // The instance started at the rate (44.1 kHz unless told) in stereo, its
    // editor opened; the first error's text ("" when none).
    std::string open(double sampleRate = 44100.0);
    void close();
    ~EditorOnInstance() { close(); }

    // Sets a text parameter of the instance's own (group 0, element 0), as
    // the host's or another editor's rename would.
    void setText(const char* param, const char* value);

    std::unique_ptr<signal_path::CTestWrapper> wrapper;
    CObject* editor = nullptr;
    CObject* ui = nullptr;
    CAudioInterfaceClient* client = nullptr;
    CVizExchange* exchange = nullptr;
};

} // namespace zul::uiparams_test
