#pragma once

// The curve editor as its tests see it: the view tests' editor tree (window
// shared data on the stand-in windows, a headless renderer, a palette), the
// interface client on a recording connector (its undo transactions), a
// timer template on the stand-in's virtual clock, band parameters on test
// bridges, and editors built from descriptions written in code.

#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/CurveEditor/CControlSurfaceLayer.h"
#include "UI/Controls/CurveEditor/CCurveTestBridge.h"
#include "UI/Params/CParamGroupSource.h"
#include "Views/ViewsTestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zul {
class CAudioInterfaceClient;
class CImage;
namespace interface_test {
class CTestClientConnector;
}
} // namespace zul

namespace zul::curve_test {

using Attrs = std::vector<std::pair<std::string, std::string>>;
using views_test::node;
using Range = CCurveTestBridge::Range;

// A UI parameter named slotName ("ui-param-x", ...) on the bridge "ui.<bridge>".
CodeNode param(const char* slotName, const std::string& bridge, int element = 0);
CodeNode layer(const char* name, Attrs attrs, std::vector<CodeNode> children = {});
// A point child of a layer.
CodeNode csPoint(Attrs attrs);
// An opaque image of width x height whose layer is drawn in the colour slot
// of the given number.
CImage* solidImage(int32_t slot, int32_t width, int32_t height);

// An editor that keeps the attributes of every "popup-toggle" run on it
// instead of opening a pop-up (tag test:recording-surface).
class CRecordingSurface : public CControlSurface {
public:
    CError* onPopupToggle(CAttrMap& attrs) override;
    std::vector<std::map<std::string, std::string>> toggles;
};

// A group selector standing at the group its attribute "group" gives when
// the parameters start (tag test:group-source).
class CFixedGroupSource : public CObject, public CParamGroupSource {
public:
    int32_t currentGroupIndex() const override;
};

// The band parameters of an equalizer layer, one bridge each: frequency
// (logarithmic 20..20000 Hz), gain (-24..24 dB), bandwidth (0.1..4), filter
// type and previous type (0..16), count and band selection (0..32) and the
// per-band dynamics (0..250 %).
struct EqBridges {
    CCurveTestBridge* freq = nullptr;
    CCurveTestBridge* gain = nullptr;
    CCurveTestBridge* bw = nullptr;
    CCurveTestBridge* mode = nullptr;
    CCurveTestBridge* prevmode = nullptr;
    CCurveTestBridge* count = nullptr;
    CCurveTestBridge* sel = nullptr;
    CCurveTestBridge* dyn = nullptr;
};

class CurveEditorTest : public views_test::ViewsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A bridge "ui.<name>" with the given component ranges.
    CCurveTestBridge* addBridge(const char* name, std::vector<Range> ranges = {Range{}});
    // Builds a window root "ui.root" of 400 x 200 holding the editor
    // "ui.root.curve" with the given attributes (after the fixture's:
    // timer-tag "timer", no sweep filter mode, the interface client) and
    // children, after the views given as its siblings; the first error line
    // ("" on success).
    std::string buildEditor(Attrs attrs, std::vector<CodeNode> children = {}, std::vector<CodeNode> siblings = {});
    CControlSurface* editor() const;
    CControlSurfaceLayer* layerObject(const char* name) const;
    // The equalizer's bridges with bands bands (frequencies 100, 200, ...,
    // gains 0, 1, ..., bandwidth 1, type 1, dynamics 10, 20, ...); every
    // write goes to m_journal.
    EqBridges addEqBridges(int bands);
    // The layer "eq" bound to those bridges (and the dynamics as a further
    // band parameter).
    static CodeNode eqLayer(Attrs attrs = {});
    // The fixture's default attributes without the one named.
    static Attrs defaultsWithout(const char* attr);

    // The texts of the undo steps committed since the last call.
    std::vector<std::string> takeUndoTexts();
    // The editor's pointer record in the window shared data: the pointer at
    // a screen point (also where drags read it), and the Ctrl key.
    void setPointer(double screenX, double screenY);
    void setCtrl(bool down);
    // The pointer warps and hides made since the last call, in order
    // ("SetCursorPos 10,20", "ShowCursor 0"); natively only, empty on Windows.
    static std::vector<std::string> takeWarps();

    // Lets time pass on the stand-in's virtual clock (timers tick).
    static void advance(uint32_t milliseconds);
    // Lets the timers run until done() holds: natively in steps of 1 ms of
    // virtual time, at most limit ms; on Windows on the real clock, pumping
    // messages, at most 10 s. Whether done() held.
    static bool runTimersUntil(const std::function<bool()>& done, uint32_t limit);

    std::vector<std::string> m_journal;
    // The tag buildEditor makes the editor of.
    const char* m_editorTag = "ui:control-surface";
    interface_test::CTestClientConnector* m_connector = nullptr;
    CAudioInterfaceClient* m_client = nullptr;
};

} // namespace zul::curve_test
