/*
 * Checks how a link definition reads its two ends and its state identifiers. An end is a process
 * name, optionally followed by a slash and a port number. Good texts are built and their parts
 * compared; bad ones must fail with a message that names the attribute and quotes its text. The
 * state attributes differ in strictness: a negative state identifier can fail the build, while
 * unusable entries in the bypass list are just skipped.
 */
#include "Audio/Processes/CAudioProcessLinkDef.h"
#include "ProcessDefsTestSupport.h"

namespace zul {
namespace {

using LinkDefs = ProcessDefsTest;

// An end without a slash means port 0. Port numbers may be hexadecimal with a "0x" or "$" prefix,
// so "0x10" is 16 and "$1F" is 31. The name "*" is kept as it stands.
TEST_F(LinkDefs, EndsAreNamesWithAnOptionalPort)
{
    struct Case {
        const char* src;
        const char* dst;
        const char* srcName;
        int32_t srcPort;
        const char* dstName;
        int32_t dstPort;
    } cases[] = {
        {"*", "modFilter", "*", 0, "modFilter", 0},
        {"modLevelerFlt", "modEnv/0", "modLevelerFlt", 0, "modEnv", 0},
        {"modEnv/1", "*", "modEnv", 1, "*", 0},
        {"modEnv/0x10", "b/$1F", "modEnv", 16, "b", 31},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "link" + std::to_string(n++);
        auto* link = build<CAudioProcessLinkDef>(
            {"audio:process-link", name, {{"src", c.src}, {"dst", c.dst}, {"state-id", "-1"}}, {}});
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(textOf(link->srcName()), c.srcName) << c.src;
        EXPECT_EQ(link->srcPort(), c.srcPort) << c.src;
        EXPECT_EQ(textOf(link->dstName()), c.dstName) << c.dst;
        EXPECT_EQ(link->dstPort(), c.dstPort) << c.dst;
    }
    // Everything after the first slash is the port, so "a/1/2" fails on the port text "1/2".
    // Spaces are not trimmed, negative ports are refused, and 99999999999 does not fit in 32 bits.
    // An empty attribute counts as undefined, and "src" is judged before "dst" when both are
    // empty.
    struct Fault {
        const char* src;
        const char* dst;
        const char* message;
    } faults[] = {
        {"modEnv/", "b", "Invalid port in the 'src' attribute value 'modEnv/' specified."},
        {"/1", "b", "Invalid process in the 'src' attribute value '/1' specified."},
        {"modEnv/-1", "b", "Invalid port in the 'src' attribute value 'modEnv/-1' specified."},
        {"modEnv / 1", "b", "Invalid port in the 'src' attribute value 'modEnv / 1' specified."},
        {"a/1/2", "b", "Invalid port in the 'src' attribute value 'a/1/2' specified."},
        {"a/99999999999", "b", "Invalid port in the 'src' attribute value 'a/99999999999' specified."},
        {"a", "b/x", "Invalid port in the 'dst' attribute value 'b/x' specified."},
        {"a", "/0", "Invalid process in the 'dst' attribute value '/0' specified."},
        {"", "", "No 'src' attribute defined."},
        {"a", "", "No 'dst' attribute defined."},
    };
    for (const Fault& c : faults) {
        // The counter runs on from the loop above, so names stay distinct over the whole test.
        std::string name = "fault" + std::to_string(n++);
        EXPECT_EQ(buildMessage({"audio:process-link", name, {{"src", c.src}, {"dst", c.dst}}, {}}), c.message)
            << c.src << " " << c.dst;
    }
    // Without "src" the link fails before "dst" is read.
    m_log.clear();
    EXPECT_EQ(buildMessage({"audio:process-link", "bare", {}, {}}), "No 'src' attribute defined.");
    EXPECT_EQ(missingAttrLines(), (Lines{"attr not found: src (string) // bare"}));
}

// -1 stands for no state and is also the fallback for a text that is no number, while -2 is
// refused. "#10" is hexadecimal and gives 16. In the bypass list, "1  2 x -3 0x10" keeps 1, 2 and
// 16. Only spaces separate entries: " 7\t8 " is one piece with a tab inside, which is no number,
// so the list stays empty.
TEST_F(LinkDefs, StateIdAndBypassStateIds)
{
    struct Case {
        Attrs attrs;
        const char* message;
        int32_t stateId;
        std::vector<int32_t> bypassIds;
    } cases[] = {
        {{}, "", -1, {}},
        {{{"state-id", "3"}}, "", 3, {}},
        {{{"state-id", "x"}}, "", -1, {}},
        {{{"state-id", "#10"}}, "", 16, {}},
        {{{"state-id", "-2"}}, "Invalid state identifier '-2' specified.", 0, {}},
        {{{"bypass-state-id", "50"}}, "", -1, {50}},
        {{{"bypass-state-id", "1  2 x -3 0x10"}}, "", -1, {1, 2, 16}},
        {{{"bypass-state-id", " 7\t8 "}}, "", -1, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "state" + std::to_string(n++);
        // Both ends are always supplied, since a link lacking one would fail on that before its
        // state attributes mattered.
        Attrs attrs = {{"src", "a"}, {"dst", "b"}};
        attrs.insert(attrs.end(), c.attrs.begin(), c.attrs.end());
        // A non-empty message marks a case that must fail; its expected identifiers are not looked
        // at.
        if (*c.message) {
            EXPECT_EQ(buildMessage({"audio:process-link", name, attrs, {}}), c.message) << name;
            continue;
        }
        auto* link = build<CAudioProcessLinkDef>({"audio:process-link", name, attrs, {}});
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->stateId(), c.stateId) << name;
        std::vector<int32_t> ids(link->bypassStateIds().begin(), link->bypassStateIds().end());
        EXPECT_EQ(ids, c.bypassIds) << name;
    }
}

} // namespace
} // namespace zul
