/*
 * Covers two steps that bring a definition's parameters into a running instance. Parameter names
 * are first resolved against the path of the process that uses them, purely as text. Then a small
 * definition is applied to a collector, to see which parameters become defined there, how renames
 * suppress them, and what a second application does to a value already changed.
 */
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Processes/CAudioProcessDef.h"
#include "ProcessDefsTestSupport.h"

namespace zul {
namespace {

// A plain name is appended to the path after a dot. Each leading "^" first removes one part of the
// path, so "^^" at "a.b.c" leaves "a". A leading "/" makes the rest absolute and ignores the path.
// A name starting with a dot gets no second one. Once the path is used up, further "^" do nothing,
// but the joining dot remains: "^x" at "a" gives ".x". A "^" that is not leading is an ordinary
// character.
TEST(ParamPath, NamesAreMadeFullAgainstTheProcessPath)
{
    struct Case {
        const char* name;
        const char* path;
        const char* full;
    } cases[] = {
        {"gain", "plugin.modMain.modOutGain", "plugin.modMain.modOutGain.gain"},
        {"^eq-params.band-count", "plugin.modMain.modTavelEQ.modFilter",
         "plugin.modMain.modTavelEQ.eq-params.band-count"},
        {"/plugin.modMain.lp-oversampling-enable", "a.b", "plugin.modMain.lp-oversampling-enable"},
        {"/", "a.b", ""},
        {"^^", "a.b.c", "a"},
        {"^^^^", "a.b.c", ""},
        {".x", "a", "a.x"},
        {"^x", "a", ".x"},
        {"^.x", "a.b", "a.x"},
        {"", "a.b", "a.b"},
        {"x^", "a.b", "a.b.x^"},
        {"^^y", "", ".y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(CAudioProcessDefBase::resolveParamPath(CString(c.name), CString(c.path))), c.full)
            << c.name << " at " << c.path;
    // A wide process path gives a wide result.
    CString wide = CString("a.b").toWide();
    // The name is narrow and the path wide; the result takes the width of the path.
    CString full = CAudioProcessDefBase::resolveParamPath(CString("^c"), wide);
    EXPECT_TRUE(full.isWide());
    EXPECT_EQ(textOf(full), "a.c");
}

// A collector of an instance tree, and a definition with stored, unstored and
// renamed parameters.
class DefineParams : public ParamsTest {
protected:
    // The converter object is built before the definition because every parameter made by param()
    // refers to it by its shared path.
    void SetUp() override
    {
        ParamsTest::SetUp();
        registerProcessClasses();
        build<CObject>(
            {"core:object", "paramcvt", {}, {{"audio:cvt-real", "real", {{"decimals", "2"}, {"label", ""}}, {}}}});
        // "kept", "shared" and "grp.inner" each carry a different flag that makes a parameter
        // stored; "local" carries none and is the counterexample.
        m_def = build<CAudioProcessDef>({"audio:process-def",
                                         "def",
                                         {},
                                         {param("kept", {{"is-persistent", "true"}}),
                                          param("local", {}),
                                          param("shared", {{"is-global", "true"}}),
                                          {"core:object", "grp", {}, {param("inner", {{"is-storable", "true"}})}}}});
        ASSERT_NE(m_def, nullptr);
    }

    // Every parameter ranges from 0 to 10 with a default of 2; the given attributes are appended
    // to these.
    static CodeNode param(const char* name, Attrs attrs)
    {
        Attrs all = {
            {"converter", "shared::paramcvt.real"}, {"min-values", "0"}, {"max-values", "10"}, {"def-values", "2"}};
        all.insert(all.end(), attrs.begin(), attrs.end());
        return {"audio:param", name, all, {}};
    }

    // The result is used without a null check, so this relies on getParam giving an object for
    // names that were not defined as well.
    bool isDefined(const char* name) { return m_collector->getParam(CString(name))->isDefined(); }

    CAudioProcessDef* m_def = nullptr;
};

// "shared" would be defined for its "is-global" flag, but the rename takes it out, and
// defineParams does not define the target name in its place. The parameter inside the group is
// reached through its full path.
TEST_F(DefineParams, StoredParametersAreDefinedUnlessRenamed)
{
    m_collector->addRename(CString("plugin.mod.shared"), CString("plugin.elsewhere"));
    // An entry naming itself is no rename.
    m_collector->addRename(CString("plugin.mod.kept"), CString("plugin.mod.kept"));
    m_def->defineParams(CString("plugin.mod"), m_collector, 0.0);
    EXPECT_TRUE(isDefined("plugin.mod.kept"));
    EXPECT_TRUE(isDefined("plugin.mod.grp.inner"));
    EXPECT_FALSE(isDefined("plugin.mod.local"));
    EXPECT_FALSE(isDefined("plugin.mod.shared"));
    EXPECT_FALSE(isDefined("plugin.elsewhere"));
    // The info carries the name from the definition tree, not the path in the instance.
    EXPECT_EQ(textOf(m_collector->getParam(CString("plugin.mod.kept"))->info().name), "def.kept");
}

// The value is moved from its default of 2 to 7, so a second definition that reset it would show
// up as 2.
TEST_F(DefineParams, DefiningAgainKeepsTheCurrentValue)
{
    m_def->defineParams(CString("plugin.mod"), m_collector, 0.0);
    CAudioParam* kept = m_collector->getParam(CString("plugin.mod.kept"));
    std::vector<double> seven = {7.0};
    kept->applyChange(floatChange(0, 0, true, seven, 1, kept->current().revision()), nullptr, nullptr);
    // Confirms the change took hold before the second definition, so a mismatch afterwards can
    // only come from that call.
    ASSERT_EQ(groupOf(kept->current(), 0), seven);
    m_def->defineParams(CString("plugin.mod"), m_collector, 1.0);
    EXPECT_EQ(groupOf(kept->current(), 0), seven);
}

} // namespace
} // namespace zul
