#include "Audio/Params/CAudioParamRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "GlobalsTestSupport.h"

#include <string>

namespace zul::globals_test {
namespace {

using WindowAndProgram = GlobalsTest;

const int kEditorSender = 0;

// An instance description without an interface base is refused: it would
// serve no editor and keep no undo history.
TEST_F(WindowAndProgram, AnInstanceWithoutInterfaceBaseIsRefused)
{
    CObject* audio = CObject::sharedRoot()->findChild(CString("audio"));
    ASSERT_NE(audio, nullptr);
    CString message;
    CError::extractText(audio->setAttrString(CString("plugin-tag"), CString("plugin-without-base"), true), message,
                        false);
    ASSERT_EQ(text(message), "");
    TestWrapper wrapper;
    CError::extractText(wrapper.init(), message, false);
    EXPECT_NE(text(message).find("interface-base"), std::string::npos) << text(message);
    EXPECT_EQ(wrapper.interfaceBase, nullptr);
}

TEST_F(WindowAndProgram, TheWindowFollowsOnlyARoundedDifference)
{
    auto wrapper = create();
    ASSERT_TRUE(wrapper);
    CAudioParam* size = param(*wrapper, "main-window-size");
    ASSERT_EQ(wrapper->windowSizeParam, size);
    ASSERT_EQ(wrapper->windowWidth, 770);
    struct Case {
        std::vector<double> values;
        const void* sender;
        int calls;
        int32_t width, height;
    };
    // The same size after rounding does not call the host; the wrapper's own
    // changes resize as well as anyone's; one element takes the height from
    // the defaults.
    const Case cases[] = {
        {{770.4, 629.6}, &kEditorSender, 0, 770, 630}, {{800.5, 600.0}, &kEditorSender, 1, 801, 600},
        {{900.0, 700.0}, wrapper.get(), 2, 900, 700},  {{640.0}, &kEditorSender, 3, 640, 630},
        {{640.2}, &kEditorSender, 3, 640, 630},
    };
    for (const Case& c : cases) {
        setValues(size, c.values, c.sender);
        ASSERT_EQ(static_cast<int>(wrapper->sizeCalls.size()), c.calls) << c.values[0];
        EXPECT_EQ(wrapper->windowWidth, c.width);
        EXPECT_EQ(wrapper->windowHeight, c.height);
        if (c.calls == 0)
            continue;
        const TestWrapper::SizeCall& last = wrapper->sizeCalls.back();
        EXPECT_EQ(last.width, c.width);
        EXPECT_EQ(last.height, c.height);
        // The host is called with no lock of the parameter held.
        EXPECT_TRUE(last.lockFree);
    }
}

// A host layer whose wrapper part is its second base, as the VST effect is.
struct HostPart {
    virtual ~HostPart() = default;
    int answers = 0;
};
class LayeredWrapper : public HostPart, public TestWrapper {};

TEST_F(WindowAndProgram, OnlyForeignRegistryChangesUpdateTheDisplay)
{
    auto wrapper = std::make_unique<LayeredWrapper>();
    ASSERT_EQ(wrapper->init(), nullptr);
    wrapper->start();
    CAudioParamRegistry* registry = wrapper->registry;
    const int32_t current = registry->getCurrentPreset();
    const int before = wrapper->displayUpdates;
    // The wrapper named by its wrapper part or by the whole host layer.
    registry->renamePreset(current, CString("By the host"), static_cast<CAudioWrapper*>(wrapper.get()));
    registry->renamePreset(current, CString("By the host"), static_cast<HostPart*>(wrapper.get()));
    EXPECT_EQ(wrapper->displayUpdates, before);
    registry->renamePreset(current, CString("By the editor"), &kEditorSender);
    EXPECT_EQ(wrapper->displayUpdates, before + 1);
}

} // namespace
} // namespace zul::globals_test
