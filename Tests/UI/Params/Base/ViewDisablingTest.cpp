#include "Core/CCreatorRegistry.h"
#include "UI/Params/Base/ControlArrayTestSupport.h"

namespace zul::uiparams_test {

namespace {

// Tag test:registry-view: a plain view whose update handler is in registry
// mode for its child ".ui-param-a", as the controls' views are.
class CRegistryView : public CView, public CUIParamUpdateHandler {
public:
    CError* init() override
    {
        if (CError* error = CView::init())
            return error;
        registerUIParamName(CString(".ui-param-a"));
        return nullptr;
    }
};

class ViewDisabling : public ControlArrayTest {
protected:
    static void SetUpTestSuite()
    {
        ControlArrayTest::SetUpTestSuite();
        static const CCreatorRecord table[] = {
            {"test:registry-view", &createObjectOf<CRegistryView>, &CView::registerMembers},
            ZUL_CREATOR_TABLE_END,
        };
        ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    }

    CRegistryView* makeView(std::vector<CodeNode> params)
    {
        CodeNode node = codeNode("test:registry-view", "view", {{"width", "40"}, {"height", "20"}},
                                 {codeNode("ui:view", "inner", {{"width", "10"}, {"height", "10"}})});
        for (CodeNode& param : params)
            node.children.push_back(std::move(param));
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(buildCodeNode(*rootView, node, &made)), "");
        return dynamic_cast<CRegistryView*>(made);
    }

    static bool innerDisabled(CView* view)
    {
        return dynamic_cast<CView*>(view->findChild(CString("inner")))->isDisabled();
    }
};

} // namespace

// The registry's activity check reaches the view itself: it is disabled, its
// children with it, while its parameter's bridge knows no parameter, and
// enabled once the audio side has described it.
TEST_F(ViewDisabling, aViewInRegistryModeFollowsItsParametersActivity)
{
    CParamBridgeAudio* idle = makeBridge("idle-bridge");
    CRegistryView* view = makeView({codeNode("ui:ui-param", "ui-param-a", {{"bridge", "ui.idle-bridge"}})});
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isDisabledFlag);
    EXPECT_TRUE(innerDisabled(view));
    sendInfo(idle->listenerId(), ParamDesc());
    EXPECT_FALSE(view->isDisabledFlag);
    EXPECT_FALSE(innerDisabled(view));
}

// A name that no parameter ever registers under starts no activity check,
// so a view without its parameter child is never disabled on that account.
TEST_F(ViewDisabling, aViewWithoutItsParameterChildStaysEnabled)
{
    CRegistryView* view = makeView({});
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isDisabled());
}

} // namespace zul::uiparams_test
