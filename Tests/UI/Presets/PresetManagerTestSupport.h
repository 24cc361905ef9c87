#pragma once

// The preset manager's tests: the UI parameter tests' editor tree (scripted
// interface client, headless window) with a preset manager whose bank and
// preset lists are list stand-ins, a second editor tree in the same
// process, fixtures from the embedded resources and temporary files.

#include "Core/CStringList.h"
#include "UI/Params/Base/ControlArrayTestSupport.h"
#include "UI/Presets/CPresetListView.h"
#include "UI/Presets/CPresetManager.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zul {
class CAudioPresetBank;
}

namespace zul::presets_test {

using namespace uiparams_test;
using Strings = std::vector<std::string>;

// The names of a bank's presets in order; none without a bank.
Strings presetNames(const CAudioPresetBank* bank);

// Tag test:preset-list: a list view as the manager sees it. Its rows and
// selection are what the view would show; the user's actions raise the
// view's events; edit starts are recorded ("edit 3"), and the rename
// question runs "editbox-can-rename-event" on "editbox-can-rename-target"
// as the text view does.
class CTestPresetList : public CObject, public CPresetListView {
public:
    CError* setRows(const CStringList& newRows) override;
    int32_t rowCount() override { return int32_t(rows.size()); }
    CString rowText(int32_t row) override;
    int32_t selectedRow() override { return selected; }
    bool isShowingPlaceholder() override { return rows.empty(); }
    void selectRow(int32_t row) override { selected = row; }
    CError* clampSelection() override;
    void setMarkedRow(int32_t row) override { marked = row; }
    CError* editSelectedRow(bool ask) override;
    void revealSelection() override { ++reveals; }

    // The user's actions.
    CError* userSelects(int32_t row);
    CError* userRenames(const std::string& text);
    CError* userDoubleClicks();
    // The rows as shown: the marker before the marked row, "<no items>" for
    // an empty list.
    Strings shown() const;

    Strings rows;
    int32_t selected = -1;
    int32_t marked = -1;
    int reveals = 0;
    Strings edits;
};

struct ManagerSetup {
    std::string name = "manager";
    bool bankList = true;
    // "*": the test's own item (item()); empty: no store.
    std::string store = "*";
    std::string registry = "plugin.param-registry";
    std::vector<std::pair<std::string, std::string>> attrs;
};

class PresetManagerTest : public ControlArrayTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A manager under the root view of the first editor (or of the second,
    // editor 1) with its lists and eleven buttons.
    CPresetManager* makeManager(const ManagerSetup& setup, int editor = 0);
    // Registry states: five session presets (the third current), two
    // factory presets, registry id "y0au".
    void sendRegistryStates(CPresetManager& manager);
    CTestPresetList* banksOf(CPresetManager& manager);
    CTestPresetList* presetsOf(CPresetManager& manager);
    CView* button(CPresetManager& manager, const char* group, const char* name);
    // Store edits reach the lists once the posted notifications have run.
    static void pumpNotifications();

    // The item's content as stored (empty when absent).
    static std::vector<uint8_t> storedItem(const char* name, bool global = false);
    static void storeItem(const char* name, const std::vector<uint8_t>& content, bool global = false);
    const char* item() const { return m_item.c_str(); }
    // An embedded fixture's bytes.
    static std::vector<uint8_t> fixture(const char* name);
    std::filesystem::path tempFile(const std::string& name) const { return m_tempDir / name; }
    // The manager's path attributes of a file in the temporary folder.
    CAttrMap chosen(const std::string& fileName) const;
    // The content of a compressed-block file (or item), inflated; empty when
    // the block id differs.
    static std::vector<uint8_t> inflatedFile(const std::filesystem::path& path, uint32_t id);
    static std::vector<uint8_t> inflatedFileBytes(const std::vector<uint8_t>& bytes, uint32_t id);

    // The second editor: its own root, event bridge, window and root view.
    CObject* root2 = nullptr;
    CObject* ui2 = nullptr;
    CView* rootView2 = nullptr;
    CView* rootView1 = nullptr;

private:
    std::filesystem::path m_tempDir;
    std::string m_item;
};

} // namespace zul::presets_test
