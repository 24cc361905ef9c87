#pragma once

// Selectors in the headless window of the view tests: the run-time
// templates of the editor's description ("ui:button" on the button base,
// "ui:run-event-params", "ui:view-command"), a manual value list for the
// titles, a parameter group selector, and clicks delivered to the button
// under a window point, as the window's routing delivers them.

#include "ButtonsTestSupport.h"
#include "UI/Controls/Selectors/CSelector.h"

#include <string>
#include <vector>

namespace zul::selectors_test {

using buttons_test::Attrs;
using views_test::node;

// A selector that only records what it would write, to see the base alone.
class CRecordingSelector : public CSelector {
public:
    static void declareMembers(CClassInfo* info);
    CError* selectButton(int32_t index, bool commit) override;
    // Each committed change: the index it made active.
    std::vector<int32_t> writes;
};

// Tag test:picky-button: a button that fails to start when its title is
// "fail", to break a build in the middle of a row.
class CPickyButton;

class SelectorTest : public buttons_test::ControlsViewTest {
protected:
    void SetUp() override;
    static void registerSelectorClasses();
    // The run-time templates under "ui".
    void addSelectorTemplates();

    // A selector of tag at the top left with the description's usual
    // attributes (button template "ui:button", 40 x 20 buttons) and more.
    static CodeNode selectorNode(const char* tag, const char* name, Attrs more = {});
    // Builds the root holding a value list "titles" (at ui.root.titles) and
    // the given views.
    void buildWith(std::vector<CodeNode> views, int width = 256, int height = 128);
    CSelector* selector(const char* name) const;
    // The root's palette ("test", the view tests' shade ramp).
    std::string rootPalette = "test";
    // Replaces the texts of ui.root.<list>; errors of the rebuild it runs
    // come back.
    CError* setTitles(std::vector<std::string> texts, const char* list = "titles");

    // The titles, real titles and active flags of a row.
    static std::vector<std::string> titles(CSelector& selector, const char* attr = "title");
    static std::vector<int> actives(CSelector& selector);

    // A left click (press, release) at a window point, sent to the view
    // under it.
    void clickAt(int x, int y);
    // A left click at the middle of button i of the selector.
    void clickButton(CSelector& selector, int index);
    // A message with an "index" to a selector, as its button commands send.
    static CError* sendIndex(CSelector& selector, const char* message, int index);
    // Runs the posted calls (deferred releases, shared-attribute updates).
    static void pump();
};

} // namespace zul::selectors_test
