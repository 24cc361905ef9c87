#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CSharedAttribute.h"
#include "UI/Controls/Buttons/CButton.h"
#include "UI/Controls/Buttons/CButtonAB.h"
#include "UI/Params/Base/ControlArrayTestSupport.h"
#include "UI/Params/Base/EditorOnInstance.h"

namespace zul::uiparams_test {

namespace {

// Tag test:swap-control: stands in for the editor's plug-in control. Its
// "on-ab" asks the instance, through the editor's interface client, to swap
// the current and the compare state of its master registry.
class CSwapControl : public CObject, public CAudioInterfaceRegistryListener {
public:
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        ZUL_MESSAGE_HANDLER(info, CSwapControl, "on-ab", onAB);
    }
    CError* initChilds() override
    {
        if (CError* error = CObject::initChilds())
            return error;
        client = dynamic_cast<CAudioInterfaceClient*>(findObject(CString("ui.interface-client")));
        if (!client)
            return ZUL_ERROR(fullName(), "@zulstr_test_NoClient No interface client.");
        client->addRegistryListener(CString("plugin.param-registry"), this, registryId);
        return nullptr;
    }
    CError* onAB()
    {
        client->swapCompareState(registryId);
        ++swaps;
        return nullptr;
    }
    void onRegistryAttached() override { attached = true; }

    CAudioInterfaceClient* client = nullptr;
    int32_t registryId = -1;
    int swaps = 0;
    bool attached = false;
};

// Buttons in a window of an editor on a real instance, with bridges to the
// instance's bypass and to its first band's gain.
class ButtonOnInstance : public ControlArrayTest {
protected:
    static void SetUpTestSuite()
    {
        ControlArrayTest::SetUpTestSuite();
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("test:swap-control", CSwapControl),
            ZUL_CREATOR_TABLE_END,
        };
        ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    }
    void SetUp() override
    {
        ControlArrayTest::SetUp();
        ASSERT_EQ(instance.open(), "");
        buildWindow(instance.ui);
        for (const auto& [name, param] : std::vector<std::pair<const char*, const char*>>{
                 {"bypass-bridge", "plugin.modMain.modBypass.enable"},
                 {"gain-bridge", "plugin.modMain.modTavelEQ.eq-params.gain"},
                 {"missing-bridge", "plugin.modMain.no-such-param"}})
            ASSERT_EQ(build(instance.ui, "ui:param-bridge", name,
                            {{"interface-client", "ui.interface-client"}, {"param", param}}),
                      "");
    }
    void TearDown() override
    {
        instance.close();
        ControlArrayTest::TearDown();
    }
    template <class T> T* addView(const CodeNode& description)
    {
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(buildCodeNode(*rootView, description, &made)), "");
        return dynamic_cast<T*>(made);
    }
    static CodeNode param(const char* name, const char* bridge)
    {
        return codeNode("ui:ui-param", name, {{"bridge", bridge}});
    }
    static CodeNode button(const char* name, std::vector<std::pair<std::string, std::string>> attrs,
                           std::vector<CodeNode> children)
    {
        attrs.insert(attrs.begin(), {"placement", "inline"});
        attrs.push_back({"width", "20"});
        attrs.push_back({"height", "20"});
        return codeNode("ui:button-base", name, attrs, children);
    }
    int undoSteps() const { return instance.client->undoNames().count(); }
    // A parameter of another owner, bound to bridge.
    CUIParam* paramHolder(const char* name, const char* bridge)
    {
        CObject* holder = nullptr;
        EXPECT_EQ(build(instance.ui, "test:param-owner", name, {}, &holder), "");
        return holder ? built<CUIParam>(holder, "ui:ui-param", "ui-param-holder", {{"bridge", bridge}}) : nullptr;
    }
    static void write(CUIParam* target, double value)
    {
        CUIParamValue written;
        written[0] = value;
        target->beginChange(false, -1, nullptr);
        target->setValue(0, written, -1);
        target->endChange();
    }

    EditorOnInstance instance;
};

} // namespace

// On the instance's bypass: "is-active" set from a command writes the
// parameter in one undo step (in none with "is-undo-disabled"); the
// instance's own change moves the button and writes nothing back.
TEST_F(ButtonOnInstance, theActiveFlagWritesTheBypassInOneUndoStep)
{
    auto* plain = addView<CButton>(button("plain", {}, {param("ui-param-activity", "ui.bypass-bridge")}));
    auto* bare =
        addView<CButton>(button("bare", {{"is-undo-disabled", "1"}}, {param("ui-param-activity", "ui.bypass-bridge")}));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(bare, nullptr);
    CUIParam* bypass = paramHolder("bypass-holder", "ui.bypass-bridge");
    ASSERT_NE(bypass, nullptr);
    ASSERT_FALSE(plain->isDisabled());
    const int steps = undoSteps();
    ASSERT_EQ(plain->setAttrInt(CString("is-active"), 1, true), nullptr);
    pump();
    EXPECT_EQ(bypass->getValue(0, -1)[0], 1.0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(bare->active) << "the other button follows";
    ASSERT_EQ(bare->setAttrInt(CString("is-active"), 0, true), nullptr);
    pump();
    EXPECT_EQ(bypass->getValue(0, -1)[0], 0.0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FALSE(plain->active);
    // A change from elsewhere is one step of its own; neither button writes
    // it back.
    write(bypass, 1.0);
    pump();
    EXPECT_TRUE(plain->active);
    EXPECT_TRUE(bare->active);
    EXPECT_TRUE(plain->isStateActive(CString("active")));
    EXPECT_EQ(undoSteps(), steps + 2);
}

// A button whose activity parameter's bridge names no parameter of the
// instance is disabled, though "is-disabled" is not set; a button without
// an activity parameter is never disabled on that account.
TEST_F(ButtonOnInstance, anInactiveActivityParameterDisablesTheButton)
{
    auto* bound = addView<CButton>(button("bound", {}, {param("ui-param-activity", "ui.missing-bridge")}));
    auto* free = addView<CButton>(button("free", {}, {}));
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(bound->isDisabled());
    EXPECT_FALSE(free->isDisabled());
    ASSERT_EQ(bound->setAttrInt(CString("is-item-list-empty"), 0, true), nullptr);
    EXPECT_TRUE(bound->isDisabled()) << "the parameter still decides";
}

// The A/B button swaps the real instance's state: the first swap finds B a
// copy of A; a band gain changed in B is gone back in A and is there again
// in B.
TEST_F(ButtonOnInstance, theABButtonSwapsTheInstancesState)
{
    CObject* made = nullptr;
    ASSERT_EQ(build(instance.ui, "test:swap-control", "plugin-control", {}, &made), "");
    auto* control = dynamic_cast<CSwapControl*>(made);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->attached);
    CUIParam* gain = paramHolder("gain-holder", "ui.gain-bridge");
    ASSERT_NE(gain, nullptr);
    const double inA = gain->getValue(0, -1)[0] + 3.0;
    write(gain, inA);
    pump();
    ASSERT_EQ(gain->getValue(0, -1)[0], inA);
    CodeNode ab = codeNode("ui:button-ab", "ab", {{"placement", "inline"}, {"is-picture", "1"}},
                           {codeNode("ui:view", "labels", {}, {codeNode("ui:view", "a"), codeNode("ui:view", "b")})});
    auto* abButton = addView<CButtonAB>(ab);
    ASSERT_NE(abButton, nullptr);
    const auto click = [&] {
        CAttrMap none;
        EXPECT_EQ(firstLine(abButton->runEvent(CString("mouse-press"), none)), "");
        EXPECT_EQ(firstLine(abButton->runEvent(CString("mouse-release"), none)), "");
        pump();
    };
    click();
    EXPECT_EQ(control->swaps, 1);
    EXPECT_FALSE(abButton->isStateA);
    EXPECT_EQ(gain->getValue(0, -1)[0], inA);
    write(gain, inA + 2.0);
    pump();
    click();
    EXPECT_TRUE(abButton->isStateA);
    EXPECT_EQ(gain->getValue(0, -1)[0], inA);
    click();
    EXPECT_EQ(control->swaps, 3);
    EXPECT_FALSE(abButton->isStateA);
    EXPECT_EQ(gain->getValue(0, -1)[0], inA + 2.0);
}

// The shared-attribute toggle stores the opposite of the shared value, a
// missing value counting as false, and the stored text comes back to every
// holder.
TEST_F(ButtonOnInstance, theSharedAttributeToggleStoresTheOpposite)
{
    CObject* made = nullptr;
    ASSERT_EQ(build(instance.ui, "core:shared-attribute", "flag",
                    {{"attribute", "flag-value"}, {"data-name", "button-flag"}}, &made),
              "");
    auto* toggle = addView<CButton>(button("toggle", {{"shared-attribute", "ui.flag"}}, {}));
    ASSERT_NE(toggle, nullptr);
    ASSERT_FALSE(made->hasAttr(CString("flag-value")) && made->getAttrBool(CString("flag-value"), false));
    ASSERT_EQ(firstLine(toggle->runEvent(CString("shared-attr-toggle"))), "");
    pump();
    EXPECT_EQ(text(made->getAttrStringCopy(CString("flag-value"))), "true");
    ASSERT_EQ(firstLine(toggle->runEvent(CString("shared-attr-toggle"))), "");
    pump();
    EXPECT_EQ(text(made->getAttrStringCopy(CString("flag-value"))), "false");
    // A path that names no shared attribute does nothing.
    auto* lost = addView<CButton>(button("lost", {{"shared-attribute", "ui.nothing"}}, {}));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(firstLine(lost->runEvent(CString("shared-attr-toggle"))), "");
}

} // namespace zul::uiparams_test
