/*
 * Keeps two bank lists read from their stores and offers the titles of each one's first bank in a
 * pop-up. The stores are read at start and again on "shared-banks-update". getListItems() lays out
 * the rows, getListAttributes() turns a row into a list name and an index, and onPopupResult()
 * uses these to pick the preset sent to the client. That needs a registry id, which is -1 until
 * initChilds() has registered with the client. Separately, changes of the title parameter or the
 * forced title attributes end in updateTitle().
 */
#include "UI/Presets/CQuickPresetSelector.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Core/CApplicationData.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

namespace zul {

namespace {

const char* const kMainList = "preset-list";
const char* const kUserList = "preset-list-user";

} // namespace

// The bridges point back to this object as their owner, so they are detached here even if deinit()
// did not run.
CQuickPresetSelector::~CQuickPresetSelector()
{
    m_mainBridge.attach(nullptr, nullptr);
    m_userBridge.attach(nullptr, nullptr);
}

void CQuickPresetSelector::declareMembers(CClassInfo* info)
{
    CButton::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CQuickPresetSelector, "forced-title", attrForcedTitle);
    ZUL_ATTR_HANDLER(info, CQuickPresetSelector, "forced-title-filter", attrForcedTitleFilter);
    ZUL_MESSAGE_HANDLER(info, CQuickPresetSelector, "shared-banks-update", onSharedBanksUpdate);
}

CError* CQuickPresetSelector::init()
{
    if (CError* error = CButton::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_client.bind(this, CString("interface-client"), CString(), this);
    m_client.setReportMissing(true);
    // The title parameter is optional: without it the forced title shows.
    m_missingAllowed = true;
    m_titleParamId = registerUIParamName(CString(".ui-param-title"));
    m_globalData = getAttrBool(CString("is-global-data"), false);
    return nullptr;
}

CError* CQuickPresetSelector::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    const CString registry = getAttrStringCopy(CString("param-registry"));
    // Without a registry name or a client the id stays -1: the pop-up can still list presets, but
    // onPopupResult() sends none.
    if (!registry.isEmpty())
        if (CAudioInterfaceClient* client = m_client.resolve())
            client->addRegistryListener(registry, this, m_registryId);
    // Attached before the first read, so a write that falls between the two still raises a notice.
    attachStore(m_mainBridge, "store-name");
    attachStore(m_userBridge, "store-name-user");
    // The first read is forced. Errors are only logged, so a damaged store does not keep the
    // button from being set up or the other store from being read.
    CError::logAndDelete(readBankStore(getAttrStringCopy(CString("store-name")), m_main, true));
    CError::logAndDelete(readBankStore(getAttrStringCopy(CString("store-name-user")), m_user, true));
    return ZUL_ERROR_PASS(updateTitle(), fullName());
}

void CQuickPresetSelector::attachStore(CQuickPresetSelectorListBridge& bridge, const char* attrName)
{
    const CString itemName = getAttrStringCopy(CString(attrName));
    // A store without a name has nothing to watch, and its bridge stays detached.
    if (itemName.isEmpty())
        return;
    // The owner is set before attaching, so a notice finds it from the start.
    bridge.owner = this;
    bridge.attach(&CSharedBankList::storeOf(m_globalData), &itemName);
}

// Notices are stopped first, then the registration is removed, and the base class is taken down
// last.
void CQuickPresetSelector::deinit()
{
    m_mainBridge.attach(nullptr, nullptr);
    m_userBridge.attach(nullptr, nullptr);
    CAudioInterfaceClient* client = m_client.resolve();
    if (client && m_registryId != -1)
        client->removeRegistryListener(m_registryId);
    // Reset so that a repeated deinit() does not remove the same registration twice, and a late
    // pop-up result is ignored.
    m_registryId = -1;
    CButton::deinit();
}

CError* CQuickPresetSelector::stepSelectedItem(int32_t)
{
    return nullptr;
}

CUIParam* CQuickPresetSelector::titleParam() const
{
    return isUIParamsActive() ? registeredParam(m_titleParamId) : nullptr;
}

CError* CQuickPresetSelector::onPopupResult(CAttrMap& attrs)
{
    if (CError* error = CView::onPopupResult(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    CUIParam* title = titleParam();
    if (!title)
        return ZUL_ERROR(fullName(), "@zulstr_CQuickPresetSelector_onPopupResult_NoParam No 'title' parameter.");
    // Only the user list's name selects the user store; a missing or different name means the main
    // one.
    const Store& store = attrs.textAt("selected-list") == CString(kUserList) ? m_user : m_main;
    // activateChosen() uses bank 0 without a null test and relies on this count check.
    if (m_registryId == -1 || store.banks.count() == 0)
        return nullptr;
    CAttrValue* chosen = attrs.findValue(CString("selected-index"));
    int32_t index = -1;
    if (!chosen || !chosen->readInt(index))
        return nullptr;
    activateChosen(store, index, *title);
    return nullptr;
}

void CQuickPresetSelector::activateChosen(const Store& store, int32_t index, CUIParam& title)
{
    const CAudioPresetBank* first = store.banks.bank(0);
    // Also catches the separator row, for which getListAttributes() gives index -1.
    if (index < 0 || index >= first->presetCount())
        return;
    CAudioInterfaceClient* client = m_client.resolve();
    if (!client)
        return;
    // A title parameter with a single group gets -1 for the group; otherwise, also when it is
    // inactive or has no bridge, its current group is passed.
    const bool singleGroup = title.isActive() && title.bridge() && title.bridge()->isSingleGroup();
    client->activatePreset(m_registryId, *first->preset(index), singleGroup ? -1 : title.currentGroup());
}

CError* CQuickPresetSelector::updateRegisteredParam(const CUIParamUpdateInfo& info)
{
    if (CError* error = CButton::updateRegisteredParam(info))
        return error;
    // Updates of other parameters do not touch the title.
    return info.id == m_titleParamId ? updateTitle() : nullptr;
}

CError* CQuickPresetSelector::attrForcedTitle(CAttrValue&)
{
    return updateTitle();
}

CError* CQuickPresetSelector::attrForcedTitleFilter(CAttrValue&)
{
    return updateTitle();
}

CError* CQuickPresetSelector::updateTitle()
{
    const CString forced = getAttrStringCopy(CString("forced-title"));
    const CString filter = getAttrStringCopy(CString("forced-title-filter"));
    CUIParam* title = titleParam();
    // With no parameter to read, the forced title is shown even when it is empty.
    if (!title)
        return ZUL_ERROR_PASS(setAttrString(CString("title"), forced, true), fullName());
    CString text;
    title->getValueText(0, text, -1, -1);
    // An empty forced title never hides the parameter's text. With "Custom" forced and the filter
    // "Init*", the text "Init 1" shows as "Custom", while "Lead" shows as itself.
    if (!forced.isEmpty() && text.matchWildcard(filter))
        return ZUL_ERROR_PASS(setAttrString(CString("title"), forced, true), fullName());
    // The mode's name comes from presets: shown as written, never read as a
    // reference or as markup.
    return ZUL_ERROR_PASS(setAttrStringLiteral(CString("title"), plainItemText(text), true), fullName());
}

// Both stores are read, each with its own logged error, so trouble in one does not hold up the
// other. Without force, readBankStore() rebuilds the titles only if the banks changed.
CError* CQuickPresetSelector::onSharedBanksUpdate()
{
    CError::logAndDelete(readBankStore(getAttrStringCopy(CString("store-name")), m_main, false));
    CError::logAndDelete(readBankStore(getAttrStringCopy(CString("store-name-user")), m_user, false));
    return nullptr;
}

CError* CQuickPresetSelector::readBankStore(const CString& itemName, Store& store, bool force)
{
    if (itemName.isEmpty())
        return nullptr;
    // Parsed whole before it replaces the banks, and the titles are rebuilt
    // from what was read: a damaged item changes neither, so title i always
    // chooses preset i of the bank held.
    bool changed = false;
    if (CError* error = store.banks.readFrom(CSharedBankList::storeOf(m_globalData), itemName, force, changed))
        return ZUL_ERROR_PASS(error, fullName());
    return changed ? rebuildTitles(store) : nullptr;
}

CError* CQuickPresetSelector::rebuildTitles(Store& store)
{
    // Always the titles of what was read: an item without banks empties
    // the list rather than leaving titles that choose nothing.
    const CAudioPresetBank* first = store.banks.bank(0);
    store.titles.clear();
    for (int32_t i = 0; first && i < first->presetCount(); ++i) {
        CString prefix;
        CString title;
        // The pop-up shows the title alone, without the registry prefix.
        splitPresetName(first->preset(i)->name(), prefix, title);
        store.titles.add(title);
    }
    return ZUL_ERROR_PASS(sendEvent(CString("dynamic-list-updated"), false), fullName());
}

CError* CQuickPresetSelector::getListItems(int32_t listId, CStringList& out)
{
    if (listId != 0)
        return nullptr;
    for (int32_t i = 0; i < m_main.titles.count(); ++i)
        out.add(plainItemText(*m_main.titles[i]));
    // Without user presets the separator is left out as well, so the list does not end in a rule.
    if (m_user.titles.count() == 0)
        return nullptr;
    // The separator takes up one row, which getListAttributes() subtracts again. Changing the
    // layout here means changing the arithmetic there.
    out.add(CString(kSeparatorItem));
    for (int32_t i = 0; i < m_user.titles.count(); ++i)
        out.add(plainItemText(*m_user.titles[i]));
    return nullptr;
}

CError* CQuickPresetSelector::getListAttributes(int32_t listId, int32_t position, CAttrMap& out)
{
    // Emptied first, so a refused row leaves no attributes of an earlier one.
    out.destroyNodes();
    if (listId != 0 || position < 0)
        return nullptr;
    const int32_t mainCount = m_main.titles.count();
    const bool inMain = position < mainCount;
    out.findOrInsert("selected-list")->setFromCString(CString(inMain ? kMainList : kUserList));
    // With 3 main titles, rows 0 to 2 are main presets 0 to 2, row 3 is the separator and gives
    // user index -1, and row 4 gives user preset 0.
    out.findOrInsert("selected-index")->setFromCString(CString::fromInt(inMain ? position : position - mainCount - 1));
    return nullptr;
}

} // namespace zul
