#pragma once

// The editor tree of the list tests: the product's creator tables, the
// lists of Lists.xml built under "ui", a probe that records their events,
// and views that bind a list by attribute.

#include "Core/CApplicationHolder.h"
#include "Core/CTargetListened.h"
#include "Support/LogLines.h"
#include "UI/Params/CDynListObject.h"
#include "UI/Params/CValueList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zul::uilists_test {

using test::text;

// Records "<sender> <event>" for the list events of the objects named by its
// attribute "listen" (full names, blank-separated).
class CListProbe : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* init() override;
    CError* onEvent(CAttrMap& attrs);
    // The recorded events of one sender, in order.
    std::vector<std::string> eventsOf(const std::string& sender) const;
    std::vector<std::string> events;
};

// A view's side of a list binding: "item-list" names the list, the
// handler "item-list-updated" counts its calls.
class CListView : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onItemListUpdated();
    CError* bindList(bool listening = true);
    CTargetListened<CDynListObject*> list;
    int updates = 0;
};

std::vector<std::string> strings(const CStringList& list);

class UIListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    CValueList* valueList(const char* name);
    CListView* view(const char* name);
    // The texts a consumer fetches from list 0 (or listId).
    std::vector<std::string> fetch(CDynList& list, int32_t listId = 0);

    CObject* root = nullptr;
    CListProbe* probe = nullptr;
    std::unique_ptr<test::LogLines> log;

private:
    static std::unique_ptr<CApplicationHolder> s_holder;
};

} // namespace zul::uilists_test
