#include "UI/Presets/PresetManagerTestSupport.h"

#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CNotifyServer.h"
#include "Core/CResourceReader.h"
#include "Core/CStdEventBridge.h"
#include "Platform/CWindowSystem.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>

namespace zul::presets_test {

namespace {

// Rows are kept as UTF-8 (characters of the basic plane).
std::string viewText(const CString& s)
{
    // Encodes each unit by itself in one, two or three bytes, which covers values up to 0xFFFF.
    // For example, 0xE9 becomes 0xC3 0xA9, and 0x20AC becomes 0xE2 0x82 0xAC.
    std::string out;
    for (int i = 0; i < s.length(); ++i) {
        const uint32_t c = s.at(i);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reads four bytes with the lowest first, so 01 02 00 00 gives 513. The caller must make sure that
// at + 3 is inside the vector. Widening to uint32_t before the shift keeps a high top byte out of
// the sign bit of an int.
uint32_t word(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Binary mode keeps line-ending bytes untouched. A file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Replaces only the rows. The selection and the marker keep their old numbers, so they may lie
// past the end until clampSelection or setMarkedRow is called.
CError* CTestPresetList::setRows(const CStringList& newRows)
{
    rows.clear();
    for (const CString* row : newRows)
        rows.push_back(viewText(*row));
    return nullptr;
}

// Any row outside the list, including the -1 of an empty selection, gives an empty string.
CString CTestPresetList::rowText(int32_t row)
{
    CString shownText;
    if (row >= 0 && row < rowCount())
        shownText.assignUtf8(rows[size_t(row)].c_str());
    return shownText;
}

CError* CTestPresetList::clampSelection()
{
    // With three rows, a selection of 5 becomes 2. With no rows the last index is -1, so an
    // emptied list ends with nothing selected.
    if (selected >= rowCount())
        selected = rowCount() - 1;
    if (selected < -1)
        selected = -1;
    return nullptr;
}

CError* CTestPresetList::editSelectedRow(bool ask)
{
    // The edit is recorded straight away when no question is wanted or none is configured.
    // Otherwise the question event decides, and nothing is recorded unless its handler calls back
    // with ask set to false. A target that cannot be found ends quietly, without an edit or an
    // error.
    const CString question = getAttrStringCopy(CString("editbox-can-rename-event"));
    if (!ask || question.isEmpty()) {
        edits.push_back("edit " + std::to_string(selected));
        return nullptr;
    }
    CObject* target = findObject(getAttrStringCopy(CString("editbox-can-rename-target")));
    return target ? target->runEvent(question) : nullptr;
}

CError* CTestPresetList::userSelects(int32_t row)
{
    // The selection changes before the event is raised, so a handler that calls selectedRow() sees
    // the new row. The row is not range-checked, which lets a test choose one that does not exist.
    selected = row;
    return sendEvent(CString("selected-paragraph-changed"), false);
}

CError* CTestPresetList::userRenames(const std::string& newText)
{
    // The new text is placed in the row first, so a handler can fetch it through rowText(). With
    // no valid selection the rows stay as they are, but the event is still raised.
    if (selected >= 0 && selected < rowCount())
        rows[size_t(selected)] = newText;
    return sendEvent(CString("paragraph-text-changed"), false);
}

CError* CTestPresetList::userDoubleClicks()
{
    return sendEvent(CString("paragraph-dbl-clicked"), false);
}

Strings presetNames(const CAudioPresetBank* bank)
{
    Strings names;
    // The bank is tested in the loop condition, so a null bank gives an empty list. Names keep
    // their registry prefix, unlike the rows in the preset list.
    for (int32_t j = 0; bank && j < bank->presetCount(); ++j)
        names.push_back(text(bank->preset(j)->name()));
    return names;
}

Strings CTestPresetList::shown() const
{
    if (rows.empty())
        return {"<no items>"};
    // The marker is added to a copy, so rows stays free of it and can be compared directly. A
    // marked row of -1 or past the end adds nothing.
    Strings out = rows;
    if (marked >= 0 && marked < int32_t(out.size()))
        out[size_t(marked)] = "[IMG=is.listoutline#Arrow:Action] " + out[size_t(marked)];
    return out;
}

void PresetManagerTest::SetUpTestSuite()
{
    // The tag must be registered before any test calls makeManager, whose child nodes name
    // "test:preset-list". The table is static, so it outlives this function.
    ControlArrayTest::SetUpTestSuite();
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("test:preset-list", CTestPresetList),
        ZUL_CREATOR_TABLE_END,
    };
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
}

void PresetManagerTest::SetUp()
{
    ControlArrayTest::SetUp();
    // The running test's name is part of the item name, so each test in the suite works on its own
    // store item.
    m_item = std::string("banks-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Building the second window replaces the inherited rootView. The first view is therefore
    // saved beforehand and put back afterwards, so that inherited helpers go on working with the
    // first editor.
    rootView1 = rootView;
    root2 = new CObject;
    root2->makeRoot();
    root2->setNotifyServer(new CNotifyServer);
    CObject* made = nullptr;
    ASSERT_EQ(firstLine(root2->addChild(made, CString("ui:ui-event-bridge"), CString("ui"), false)), "");
    ui2 = made;
    buildWindow(ui2);
    rootView2 = rootView;
    rootView = rootView1;
    windowUi = ui;
    m_tempDir =
        std::filesystem::temp_directory_path() / ("presets-" + std::to_string(std::random_device()()) + "-" +
                                                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(m_tempDir);
}

void PresetManagerTest::TearDown()
{
    // The second tree belongs to this fixture and is destroyed before the base class takes down
    // the first. The null check covers a SetUp that stopped before making it. Passing an error
    // code to remove_all keeps a folder that cannot be deleted from throwing.
    if (root2)
        root2->destroyTree();
    root2 = nullptr;
    ControlArrayTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(m_tempDir, ignored);
}

CPresetManager* PresetManagerTest::makeManager(const ManagerSetup& setup, int editor)
{
    // The path attributes must match the names of the child nodes built below, such as "presets"
    // and "preset-buttons". A store name of "*" is replaced by this test's item name, and any
    // other value is passed on unchanged.
    std::vector<std::pair<std::string, std::string>> attrs = {
        {"width", "full"},
        {"height", "full"},
        {"placement", "full"},
        {"interface-client", "ui.interface-client"},
        {"param-registry", setup.registry},
        {"store-name", setup.store == "*" ? m_item : setup.store},
        {"defbankname", "Bank"},
        {"defpresetname", "Preset"},
        {"is-mid-side", "true"},
        {"is-sidechain", "false"},
        {"preset-list-path", "presets"},
        {"preset-buttons-path", "preset-buttons"},
    };
    // Without a bank list, both the path attributes here and the matching child nodes further down
    // are left out, so the manager is never given a path to a child that was not built.
    if (setup.bankList) {
        attrs.push_back({"bank-list-path", "banks"});
        attrs.push_back({"bank-buttons-path", "bank-buttons"});
    }
    for (const auto& attr : setup.attrs)
        attrs.push_back(attr);
    auto buttons = [](std::vector<const char*> names) {
        std::vector<CodeNode> made;
        for (const char* name : names)
            made.push_back(codeNode("ui:view", name, {{"width", "0"}, {"height", "0"}}));
        return made;
    };
    std::vector<CodeNode> children = {
        codeNode("test:preset-list", "presets",
                 {{"editbox-can-rename-event", "preset-can-rename"}, {"editbox-can-rename-target", "^"}}),
        codeNode("ui:view", "preset-buttons", {{"width", "0"}, {"height", "0"}},
                 buttons({"add", "delete", "replace", "load", "save", "activate", "set-default"})),
    };
    if (setup.bankList) {
        children.push_back(
            codeNode("test:preset-list", "banks",
                     {{"editbox-can-rename-event", "bank-can-rename"}, {"editbox-can-rename-target", "^"}}));
        children.push_back(codeNode("ui:view", "bank-buttons", {{"width", "0"}, {"height", "0"}},
                                    buttons({"add", "delete", "load", "save"})));
    }
    CObject* built = nullptr;
    CView* parent = editor == 0 ? rootView1 : rootView2;
    // EXPECT is used because ASSERT cannot return from a function with a result. If building fails
    // or yields another type, the caller gets null and has to check for it.
    EXPECT_EQ(
        firstLine(buildCodeNode(*parent, codeNode("ui:preset-manager", setup.name.c_str(), attrs, children), &built)),
        "");
    return dynamic_cast<CPresetManager*>(built);
}

void PresetManagerTest::sendRegistryStates(CPresetManager& manager)
{
    CStringList session;
    for (const char* name : {"y0au:A", "y0au:B", "y0au:C", "y0au:D", "y0au:E"})
        session.add(CString(name));
    CStringList factory;
    for (const char* name : {"y0au:F0", "y0au:F1"})
        factory.add(CString(name));
    // The first argument tells session (false) from factory (true). Index 2 makes "y0au:C" the
    // current session preset, and -1 leaves the factory list without one.
    manager.onRegistryState(false, CString("y0au"), session, 2);
    manager.onRegistryState(true, CString("y0au"), factory, -1);
}

CTestPresetList* PresetManagerTest::banksOf(CPresetManager& manager)
{
    return dynamic_cast<CTestPresetList*>(manager.bankList());
}

CTestPresetList* PresetManagerTest::presetsOf(CPresetManager& manager)
{
    return dynamic_cast<CTestPresetList*>(manager.presetList());
}

CView* PresetManagerTest::button(CPresetManager& manager, const char* group, const char* name)
{
    // Joins the two names into a path below the manager, for example ".bank-buttons.add". A path
    // that finds nothing, or something other than a view, gives null.
    return dynamic_cast<CView*>(manager.findObject(CString((std::string(".") + group + "." + name).c_str())));
}

void PresetManagerTest::pumpNotifications()
{
    CWindowSystem::pumpMessages();
}

std::vector<uint8_t> PresetManagerTest::storedItem(const char* name, bool global)
{
    // The two stores are different classes, so both branches are cast to the shared base to give
    // the conditional a single type.
    CApplicationData& store = global ? static_cast<CApplicationData&>(CGlobalData::instance())
                                     : static_cast<CApplicationData&>(CLocalData::instance());
    CDataBlock block;
    store.readItem(CString(name), block, CSharedBankList::kTypeTag, true);
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

void PresetManagerTest::storeItem(const char* name, const std::vector<uint8_t>& content, bool global)
{
    CApplicationData& store = global ? static_cast<CApplicationData&>(CGlobalData::instance())
                                     : static_cast<CApplicationData&>(CLocalData::instance());
    ASSERT_TRUE(store.writeItem(CString(name), CDataBlock(content.data(), int(content.size())), nullptr,
                                CSharedBankList::kTypeTag));
}

std::vector<uint8_t> PresetManagerTest::fixture(const char* name)
{
    CResourceReader reader;
    // A failed open is reported with the fixture's name, but the function carries on.
    EXPECT_EQ(firstLine(reader.open(CString(name))), "") << name;
    int64_t size = 0;
    reader.getSize(size);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    EXPECT_EQ(firstLine(reader.read(bytes.data(), int32_t(size))), "");
    return bytes;
}

CAttrMap PresetManagerTest::chosen(const std::string& fileName) const
{
    CAttrMap attrs;
    // The folder is passed with forward slashes and a closing slash, separately from the file
    // name. The file itself need not exist yet.
    std::string folder = m_tempDir.generic_string() + "/";
    attrs.findOrInsert("path")->setFromCString(CString(folder.c_str()));
    attrs.findOrInsert("filename")->setFromCString(CString(fileName.c_str()));
    return attrs;
}

std::vector<uint8_t> PresetManagerTest::inflatedFile(const std::filesystem::path& path, uint32_t id)
{
    // A missing file reads as no bytes, which the length check in inflatedFileBytes turns into an
    // empty result.
    return inflatedFileBytes(fileBytes(path), id);
}

std::vector<uint8_t> PresetManagerTest::inflatedFileBytes(const std::vector<uint8_t>& bytes, uint32_t id)
{
    // The block starts with a 12-byte header: the id at 0, the inflated size at 4 and four bytes
    // that are not examined here. The zlib stream follows, so a block of 112 bytes holds 100
    // compressed ones. The length check must come first, because word() does no bounds checks.
    if (bytes.size() < 12 || word(bytes, 0) != id)
        return {};
    uLongf size = word(bytes, 4);
    std::vector<uint8_t> content(size);
    // On entry size is the room available, and on return it is the number of bytes written, hence
    // the resize below. Damaged data, or a stated size that is too small, gives an empty result.
    if (::uncompress(content.data(), &size, bytes.data() + 12, uLong(bytes.size() - 12)) != Z_OK)
        return {};
    content.resize(size);
    return content;
}

} // namespace zul::presets_test
