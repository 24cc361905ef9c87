/*
 * Exercises the wrapper's init against varied project attributes, without creating a VST effect.
 * Each test starts the application, then initWith rebuilds the shared project from defaults plus
 * the given changes and initializes a new RecordingWrapper. The tests read either the error text
 * or the fields that init filled in. As the project is rebuilt on every call, one case's
 * attributes do not reach the next.
 */
#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Core/CObject.h"
#include "VSTTestSupport.h"

#include <memory>

namespace zul::vst_test {
namespace {

// An instance wrapper with a host that records the edits it is told of.
class RecordingWrapper : public CAudioWrapper {
public:
    void updateDisplay() override {}
    void beginEdit(int32_t hostIndex) override { edits.push_back("begin " + std::to_string(hostIndex)); }
    void endEdit(int32_t hostIndex) override { edits.push_back("end " + std::to_string(hostIndex)); }
    void automate(int32_t, double) override {}
    std::vector<std::string> edits;
};

class WrapperInit : public VSTTest {
protected:
    // init of a fresh wrapper with the project changed so; its error's first line.
    std::string initWith(const std::map<std::string, std::string>& changes)
    {
        setProject(changes);
        // Replaces the wrapper of an earlier call, so anything read through the old one must be
        // fetched again. The new one is kept even when init fails, which lets a test inspect what
        // it left behind.
        wrapper = std::make_unique<RecordingWrapper>();
        return firstLine(wrapper->init());
    }
    std::unique_ptr<RecordingWrapper> wrapper;
};

TEST_F(WrapperInit, EveryProjectFaultHasItsReport)
{
    struct Case {
        const char* attr;
        const char* value;
        const char* error;
    };
    // The counts are probed on both sides of their limits: channels pass at 1 and 32 and fail at 0
    // and 33, groups pass at 1 and 8 and fail at 0 and 9. An empty value removes the attribute, so
    // those rows cover a missing one. A code needs exactly four characters, and a version two or
    // three numeric parts.
    const Case cases[] = {
        {"app-name", "", "Plug-in name is empty."},
        {"app-vendor", "", "Vendor name is empty."},
        {"plugin-intchannel-count", "0", "Invalid 'plugin-intchannel-count' attribute value."},
        {"plugin-intchannel-count", "33", "Invalid 'plugin-intchannel-count' attribute value."},
        {"plugin-intchannel-count", "1", ""},
        {"plugin-intchannel-count", "32", ""},
        {"plugin-group-count", "0", "Invalid 'plugin-group-count' attribute value."},
        {"plugin-group-count", "9", "Invalid 'plugin-group-count' attribute value."},
        {"plugin-group-count", "1", ""},
        {"plugin-group-count", "8", ""},
        {"plugin-code", "ABC", "Invalid plug-in code in string 'ABC'."},
        {"plugin-code", "ABCDE", "Invalid plug-in code in string 'ABCDE'."},
        {"plugin-code", "", "Invalid plug-in code in string ''."},
        {"app-version", "3", "Invalid version specification in string '3'."},
        {"app-version", "1.2.3.4", "Invalid version specification in string '1.2.3.4'."},
        {"app-version", "3.x", "Invalid version specification in string '3.x'."},
        {"app-version", "3.-1", "Invalid version specification in string '3.-1'."},
    };
    startApplication();
    for (const Case& c : cases)
        EXPECT_EQ(initWith({{c.attr, c.value}}), c.error) << c.attr << "=" << c.value;
    // The name is checked before the vendor.
    EXPECT_EQ(initWith({{"app-name", ""}, {"app-vendor", ""}}), "Plug-in name is empty.");
}

TEST_F(WrapperInit, TheInstanceTemplateMustExist)
{
    startApplication();
    CObject* audio = CObject::sharedRoot()->findChild(CString("audio"));
    // This attribute sits on the shared audio object, not on the project, so the setProject call
    // inside initWith leaves it in place.
    ASSERT_EQ(firstLine(audio->setAttrString(CString("plugin-tag"), CString("no-such-template"), true)), "");
    EXPECT_EQ(initWith({}), "Run-time template 'no-such-template' does not exist.");
    // A failed init must leave these null rather than half built.
    EXPECT_EQ(wrapper->plugin, nullptr);
    EXPECT_EQ(wrapper->mainProcess, nullptr);
}

// The product's instance carries its interface base: its undo history and
// the end its editors reach.
TEST_F(WrapperInit, TheProductInstanceHasItsInterfaceBase)
{
    startApplication();
    ASSERT_EQ(initWith({}), "");
    ASSERT_NE(wrapper->interfaceBase, nullptr);
    // The cast makes both sides CObject pointers, so the test compares identity: the field must
    // point to the very object in this instance's tree.
    EXPECT_EQ(static_cast<CObject*>(wrapper->interfaceBase),
              wrapper->root->findObject(CString("plugin.interface-base")));
}

TEST_F(WrapperInit, CodeAndVersionAreParsed)
{
    struct Case {
        const char* version;
        int major, minor, patch;
    };
    // A missing patch counts as 0, and the empty part in "3..4" is skipped, giving 3, 4, 0. The
    // prefixes 0x, # and $ all mark hexadecimal, so 0x10, #a and $B become 16, 10 and 11.
    const Case cases[] = {{"3.4", 3, 4, 0}, {"3.4.1", 3, 4, 1}, {"3..4", 3, 4, 0}, {"0x10.#a.$B", 16, 10, 11}};
    startApplication();
    for (const Case& c : cases) {
        ASSERT_EQ(initWith({{"plugin-code", "ABCD"}, {"app-version", c.version}}), "") << c.version;
        // The first character lands in the highest byte: 'A' is 0x41 and 'D', 0x44, comes last.
        EXPECT_EQ(wrapper->pluginCode, 0x41424344u);
        EXPECT_EQ(wrapper->versionMajor, c.major) << c.version;
        EXPECT_EQ(wrapper->versionMinor, c.minor) << c.version;
        EXPECT_EQ(wrapper->versionPatch, c.patch) << c.version;
    }
}

TEST_F(WrapperInit, TheWindowSizeIsScaledAndDefaultsTo100)
{
    startApplication("1.25");
    ASSERT_EQ(initWith({{"window-width", ""}, {"window-height", "200"}}), "");
    // The removed width falls back to 100 and is scaled like a given one: 100 * 1.25 = 125 and 200
    // * 1.25 = 250.
    EXPECT_EQ(wrapper->windowWidth, 125);
    EXPECT_EQ(wrapper->windowHeight, 250);
    EXPECT_FALSE(wrapper->useWindowResizing);
    EXPECT_EQ(wrapper->windowSizeParam, nullptr);
}

TEST_F(WrapperInit, ProjectOptionsResolveTheirParameters)
{
    startApplication();
    ASSERT_EQ(initWith({}), "");
    EXPECT_EQ(wrapper->autoOversamplingRtMode, 1);
    // The tempo and recording parameters stay null until their options are set, while the offline
    // parameter is resolved without one.
    EXPECT_EQ(wrapper->hostBpmParam, nullptr);
    EXPECT_EQ(wrapper->hostRecParam, nullptr);
    ASSERT_NE(wrapper->hostOfflineParam, nullptr);
    EXPECT_EQ(wrapper->hostOfflineParam, wrapper->collector->getParam(CString("plugin.modMain.host-offline")));

    ASSERT_EQ(initWith({{"use-host-bpm", "true"},
                        {"use-host-recording", "true"},
                        {"use-window-resizing", "true"},
                        {"auto-oversampling-rtmode", "3"}}),
              "");
    EXPECT_EQ(wrapper->autoOversamplingRtMode, 3);
    // No block has been processed yet, so the tempo still has its starting value even with
    // use-host-bpm on.
    EXPECT_EQ(wrapper->hostTempo, -1.0);
    EXPECT_EQ(wrapper->hostBpmParam, wrapper->collector->getParam(CString("plugin.modMain.host-bpm")));
    EXPECT_EQ(wrapper->hostRecParam, wrapper->collector->getParam(CString("plugin.modMain.host-rec")));
    EXPECT_EQ(wrapper->windowSizeParam, wrapper->collector->getParam(CString("plugin.modMain.main-window-size")));
}

TEST_F(WrapperInit, TheOversamplingLevelComesFromTheSharedStore)
{
    startApplication();
    ASSERT_EQ(initWith({}), "");
    EXPECT_EQ(wrapper->oversamplingLevel, 1);
    // The level is read during init, so a changed item shows only in the wrapper that the next
    // initWith makes.
    writeGlobalItem("oversampling-level", "2");
    ASSERT_EQ(initWith({}), "");
    EXPECT_EQ(wrapper->oversamplingLevel, 2);
    writeGlobalItem("oversampling-level", "abc");
    ASSERT_EQ(initWith({}), "");
    // Text that is no number gives the same level 1 as a missing item, and init still succeeds.
    EXPECT_EQ(wrapper->oversamplingLevel, 1);
}

TEST_F(WrapperInit, HostEditsReachOnlyHostParameters)
{
    startApplication();
    ASSERT_EQ(initWith({}), "");
    CAudioParam* gain = wrapper->collector->getParam(CString("plugin.modMain.test-gain"));
    CAudioParam* other = wrapper->collector->getParam(CString("plugin.modMain.test-other"));
    // The last argument is the index the host is told; the two before it select the entry within
    // the parameter.
    wrapper->addHostParamIndex(gain, 0, 0, 4);
    wrapper->addHostParamIndex(gain, 1, 2, 7);
    const CAudioWrapper::HostParamMap::Node* entry = wrapper->extParamMap.find(gain);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value.count(), 2);
    // The key packs the third argument above the second: for (1, 2) it is 2 << 8 | 1 = 513.
    EXPECT_NE(entry->value.find(2 << 8 | 1), nullptr);

    wrapper->beginHostEdit(gain, 1, 2);
    wrapper->endHostEdit(gain, 0, 0);
    // Swapped arguments give key 1 << 8 | 2 = 258, which was not added, and other has no entry at
    // all. Neither call may reach the host, so only indexes 7 and 4 are recorded.
    wrapper->beginHostEdit(gain, 2, 1);
    wrapper->beginHostEdit(other, 0, 0);
    EXPECT_EQ(wrapper->edits, (std::vector<std::string>{"begin 7", "end 4"}));
}

} // namespace
} // namespace zul::vst_test
