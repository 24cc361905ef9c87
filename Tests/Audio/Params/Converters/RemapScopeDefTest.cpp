/*
 * Builds remap and scope definitions from code nodes and checks which names they demand, which
 * message a refused build gives and how the optional scope flags are read. buildMessage() serves
 * the builds that should fail, build() those that should give an object, whose getters are then
 * compared with the attributes it was built from.
 */
#include "Audio/Params/CAudioParamRemapDef.h"
#include "Audio/Params/CAudioParamScopeDef.h"
#include "AudioTestSupport.h"

#include <vector>

namespace zul {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;
using RenameScopeDefs = AudioTest;

TEST_F(RenameScopeDefs, RemapNeedsBothNames)
{
    // An empty message marks a build that should succeed. In those cases orig has to come first
    // and new second, because the names are compared by position below.
    struct Case {
        Attrs attrs;
        const char* message;
    } cases[] = {
        {{{"orig", "routing"}, {"new", "^io-params.in-routing"}}, ""},
        {{{"orig", "index"}, {"new", "/plugin.modMain.lp-oversampling-enable"}}, ""},
        {{{"orig", ""}, {"new", ""}}, "Invalid orignal parameter name specified."},
        {{{"new", "x"}}, "Invalid orignal parameter name specified."},
        {{{"orig", "x"}}, "Invalid new parameter name specified."},
        {{{"orig", "x"}, {"new", ""}}, "Invalid new parameter name specified."},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "remap" + std::to_string(n++);
        CodeNode node{"audio:param-remap", name, c.attrs, {}};
        if (*c.message) {
            EXPECT_EQ(buildMessage(node), c.message) << name;
            continue;
        }
        auto* remap = build<CAudioParamRemapDef>(node);
        ASSERT_NE(remap, nullptr);
        EXPECT_EQ(textOf(remap->oldName()), c.attrs[0].second);
        EXPECT_EQ(textOf(remap->newName()), c.attrs[1].second);
    }
    // Drops the lines of the earlier cases, so the checks below see this build alone.
    m_log.clear();
    EXPECT_EQ(buildMessage({"audio:param-remap", "neither", {}, {}}), "Invalid orignal parameter name specified.");
    // The new name is not read once the old one is missing.
    EXPECT_TRUE(logged("attr not found: orig (string) // neither"));
    EXPECT_FALSE(logged("attr not found: new (string) // neither"));
}

TEST_F(RenameScopeDefs, ScopeFlagsAreGivenOnlyByANonEmptyText)
{
    // A flag counts as set once its text is not empty, but is true just for 1 and for true in
    // lower case: TRUE and yes give a flag that is set and false.
    struct Case {
        Attrs attrs;
        bool group0Set, group0, element0Set, element0;
    } cases[] = {
        {{{"param-name", "attack"}, {"is-element0", "true"}}, false, false, true, true},
        {{{"param-name", "attack"}, {"is-group0", ""}, {"is-element0", "true"}}, false, false, true, true},
        {{{"param-name", "p"}, {"is-group0", "1"}, {"is-element0", "TRUE"}}, true, true, true, false},
        {{{"param-name", "p"}, {"is-group0", "0"}, {"is-element0", "yes"}}, true, false, true, false},
        {{{"param-name", "p"}, {"is-group0", "false"}}, true, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "scope" + std::to_string(n++);
        auto* scope = build<CAudioParamScopeDef>({"audio:param-scope", name, c.attrs, {}});
        ASSERT_NE(scope, nullptr);
        // param-name has to stay the first attribute of each case.
        EXPECT_EQ(textOf(scope->paramName()), c.attrs[0].second) << name;
        EXPECT_EQ(scope->isGroup0Set(), c.group0Set) << name;
        EXPECT_EQ(scope->isGroup0(), c.group0) << name;
        EXPECT_EQ(scope->isElement0Set(), c.element0Set) << name;
        EXPECT_EQ(scope->isElement0(), c.element0) << name;
        // A definition whose is-group0 is true keeps it only where the entry gives none.
        EXPECT_EQ(scope->group0Or(true), c.group0Set ? c.group0 : true) << name;
        // With a default of false, an unset flag and one set to false give the same answer, so the
        // expected value is a plain and.
        EXPECT_EQ(scope->element0Or(false), c.element0Set && c.element0) << name;
    }
    // A flag alone does not make a scope: the parameter name is required.
    EXPECT_EQ(buildMessage({"audio:param-scope", "unnamed", {{"is-group0", "1"}}, {}}),
              "Invalid parameter name specified.");
}

} // namespace
} // namespace zul
