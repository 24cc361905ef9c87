#pragma once

// Value controls as their tests see them: the view tests' editor tree with
// the global settings at "ui.global-settings", a timer template "timer" on
// the stand-in's virtual clock, recording bridges (CValueTestBridge) and
// gesture scripts that drive a value controller and read back the bridge's
// journal and the pointer's warps and hides.
//
// A script is a list of steps separated by ';':
//   "begin <mode> <first> <count>"  beginGesture (no master)
//   "move <dy> [shift] [invert] [limit]"  the pointer dy pixels down, dragMove
//   "value <v>"                  setGestureValue
//   "end"                        endGesture
//   "wheel <delta> <first> <count> [shift]"
//   "reset <first> <count>"      resetValues
//   "scale <factor> <first> <count>"
//   "tick"                       one tick of the update timer
// The pointer starts at the screen point (100, 100).

#include "CValueTestBridge.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "Views/ViewsTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace zul {
class CUIParamController;
}

namespace zul::controls_test {

using Attrs = std::vector<std::pair<std::string, std::string>>;
using views_test::node;

// Tag test:value-holder: a view that owns UI parameters, as a knob does,
// and counts the value changes it hears.
class CValueHolderView : public CView, public CUIParamUpdateHandler {
public:
    CError* updateParamState(CUIParam*, int32_t, int32_t) override
    {
        ++updates;
        return nullptr;
    }
    int updates = 0;
};

class ValueControlsTest : public views_test::ViewsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A bridge "ui.<name>" of count elements of value 0.5 in group 0.
    CValueTestBridge* addBridge(const char* name, int count = 1);
    // A UI parameter node on a bridge.
    static CodeNode paramNode(const char* name, const std::string& bridge, Attrs more = {});
    // The window root "ui.root" (400 x 200) holding the views; the first
    // error line ("" on success).
    std::string buildRoot(std::vector<CodeNode> children);
    // A holder (test:value-holder) "ui.root.<name>" with a UI parameter "ui-param" on the
    // bridge and a controller "ui-param-controller" (ui-param "^ui-param",
    // timer-tag "timer") with the attributes.
    std::string buildController(const char* bridge, Attrs controllerAttrs = {}, const char* name = "holder");
    CUIParamController* controller(const char* holder = "holder") const;

    // Runs a script on the controller; the first step it does not know
    // fails the test.
    void run(CUIParamController& controller, const std::string& script);
    // The pointer at a screen point, where the routing leaves it for drags.
    void setPointer(double x, double y);
    void pointer(double& x, double& y) const;

    // The pointer warps and hides since the last call, in order
    // ("SetCursorPos 100,100", "ShowCursor 0"); natively only.
    static std::vector<std::string> takeWarps();
    // Lets time pass on the stand-in's virtual clock.
    static void advance(uint32_t milliseconds);

    CObject* globalSettings = nullptr;
};

} // namespace zul::controls_test
