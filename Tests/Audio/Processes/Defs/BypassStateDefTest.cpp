/*
 * Covers bypass states in two layers. Range texts are parsed on their own and then probed with
 * values, which pins down that bounds are kept as whole step counts and that a value is rounded to
 * a step before it is compared. Whole definitions are then built from attributes through the
 * shared fixture, to show which attribute wins when several are given, which defaults apply, and
 * which message each faulty attribute produces. The range tests need no object tree; the
 * definition tests use the fixture's builder and its log.
 */
#include "Audio/Processes/CAudioProcessBypassStateDef.h"
#include "ProcessDefsTestSupport.h"

#include <cmath>

namespace zul {
namespace {

// The expected outcome of one parse. lower and upper are counts of steps, not plain values:
// "[0;1]" at the default step of 0.01 has an upper bound of 1 / 0.01 = 100. Where an unbounded
// flag is set, the number beside it is only a filler and is not compared.
struct RangeCase {
    const char* text;
    double lower;
    bool lowerUnbounded, lowerClosed;
    double upper;
    bool upperUnbounded, upperClosed;
    double step;
};

// Shows how lenient the number reader is. A comma serves as a decimal point, so "[-1,5; 5. ;0,5]"
// gives -1.5 / 0.5 = -3 and 5 / 0.5 = 10. A blank piece, a lone sign or a lone point reads as 0. A
// piece with nothing in it at all is dropped, so "[0;;1]" is the two-piece range "[0;1]" and its 1
// is the upper bound, not the step.
TEST(BypassRange, TextsParseIntoQuantisedBounds)
{
    const RangeCase cases[] = {
        {"[0;1]", 0, false, true, 100, false, true, 0.01},
        {"(0.5;*;0.5)", 1, false, false, 0, true, false, 0.5},
        {"[*;*]", 0, true, true, 0, true, true, 0.01},
        {"[ ;1]", 0, false, true, 100, false, true, 0.01},
        {"[-1,5; 5. ;0,5]", -3, false, true, 10, false, true, 0.5},
        {"(-;.;1)", 0, false, false, 0, false, false, 1.0},
        {"[0;;1]", 0, false, true, 100, false, true, 0.01},
        // Step counts beyond 32 bits are kept, not saturated.
        {"[0;99999999999]", 0, false, true, 9999999999900.0, false, true, 0.01},
        {"[30000000;*]", 3e9, false, true, 0, true, true, 0.01},
    };

    for (const RangeCase& c : cases) {
        CAudioProcessBypassRange range;
        ASSERT_TRUE(range.parse(CString(c.text))) << c.text;
        EXPECT_TRUE(range.defined) << c.text;
        EXPECT_EQ(range.lowerUnbounded, c.lowerUnbounded) << c.text;
        // An unbounded side has no meaningful number, so only its flags are checked.
        if (!c.lowerUnbounded) {
            EXPECT_EQ(range.lower, c.lower) << c.text;
        }
        EXPECT_EQ(range.lowerClosed, c.lowerClosed) << c.text;
        EXPECT_EQ(range.upperUnbounded, c.upperUnbounded) << c.text;
        if (!c.upperUnbounded) {
            EXPECT_EQ(range.upper, c.upper) << c.text;
        }
        EXPECT_EQ(range.upperClosed, c.upperClosed) << c.text;
        EXPECT_EQ(range.step, c.step) << c.text;
    }
    // In order: bounds reversed, too many pieces, no closing bracket, an exponent, a leading plus,
    // a space inside a number, a second decimal point, a wrong bracket, a single piece, separators
    // only, a step of zero, a negative step, and an empty text.
    const char* const faults[] = {"[2;1]", "[0;1;2;3]", "[0;1", "[0;1e2]", "[+1;2]",   "[1 0;2]", "[0;1.2.3]",
                                  "{0;1}", "[1]",       "[;;]", "[0;1;0]", "[0;1;-1]", ""};
    for (const char* text : faults) {
        CAudioProcessBypassRange range;
        EXPECT_FALSE(range.parse(CString(text))) << text;
        // A rejected text must leave a fresh range undefined, so that the flag alone tells whether
        // there is a range to test against.
        EXPECT_FALSE(range.defined) << text;
    }
    // A failed parse leaves an earlier range in place.
    CAudioProcessBypassRange range;
    ASSERT_TRUE(range.parse(CString("[0;1]")));
    EXPECT_FALSE(range.parse(CString("[2;1]")));
    EXPECT_TRUE(range.defined);
    EXPECT_EQ(range.upper, 100);
}

// The value is divided by the step and rounded to the nearest count before the comparison. With
// step 0.01, 1.004 becomes 100 and is still inside "[0;1]", while 1.006 becomes 101 and is
// outside. With "(0.5;*;0.5)" the open lower bound is count 1: 0.74 / 0.5 = 1.48 rounds to 1 and
// is excluded, 0.75 / 0.5 = 1.5 rounds up to 2 and is inside. Not-a-number lies in no bounded
// range.
TEST(BypassRange, ValuesAreTestedAtTheirStepCount)
{
    struct Case {
        const char* text;
        double x;
        bool inside;
    } cases[] = {
        {"[0;1]", 0.0, true},           {"[0;1]", 1.0, true},        {"[0;1]", 1.004, true},
        {"[0;1]", 1.006, false},        {"[0;1]", -0.004, true},     {"(0;1)", 0.0, false},
        {"(0;1)", 0.5, true},           {"(0;1)", 1.0, false},       {"(0.5;*;0.5)", 0.5, false},
        {"(0.5;*;0.5)", 0.74, false},   {"(0.5;*;0.5)", 0.75, true}, {"(0.5;*;0.5)", 1e12, true},
        {"[*;*]", -1e300, true},        {"[*;2)", 1.99, true},       {"[*;2)", 2.0, false},
        {"[0;1]", std::nan(""), false},
    };
    for (const Case& c : cases) {
        CAudioProcessBypassRange range;
        ASSERT_TRUE(range.parse(CString(c.text))) << c.text;
        EXPECT_EQ(range.contains(c.x), c.inside) << c.text << " " << c.x;
    }
    // A range that was never parsed contains nothing, not even zero.
    EXPECT_FALSE(CAudioProcessBypassRange().contains(0.0));
}

using BypassStateDefs = ProcessDefsTest;

// Four definitions cover the cases: nothing but the required attributes, a range beside a value,
// delays, and the flag that follows another flag.
TEST_F(BypassStateDefs, ConditionsTakeARangeOrAValue)
{
    auto* plain = build<CAudioProcessBypassStateDef>(
        {"audio:process-bypass-state", "plain", {{"id", "0"}, {"param", "enable"}}, {}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->id(), 0);
    EXPECT_EQ(textOf(plain->param()), "enable");
    EXPECT_FALSE(plain->range().defined);
    // Without a range the condition compares with a value, which is 1.0 when the attribute is
    // absent; the second condition has the same default.
    EXPECT_EQ(plain->value(), 1.0);
    EXPECT_EQ(textOf(plain->andParam()), "");
    EXPECT_EQ(plain->andValue(), 1.0);
    EXPECT_FALSE(plain->isMultiband() || plain->isInverted() || plain->isGroup0() || plain->isAndGroup0());
    EXPECT_EQ(plain->onDelay(), 0.0);
    EXPECT_EQ(plain->offDelay(), 0.0);

    auto* ranged = build<CAudioProcessBypassStateDef>({"audio:process-bypass-state",
                                                       "ranged",
                                                       {{"id", "50"},
                                                        {"param", "^mode"},
                                                        {"range", "[0;1]"},
                                                        {"value", "3"},
                                                        {"and-param", "other"},
                                                        {"and-value", "0.25"},
                                                        {"is-group0", "true"},
                                                        {"is-and-group0", "false"},
                                                        {"is-inverted", "true"},
                                                        {"is-multiband", "true"}},
                                                       {}});
    ASSERT_NE(ranged, nullptr);
    EXPECT_TRUE(ranged->range().defined);
    // The given "3" is ignored because a range is present, and the value stays 0.0. The second
    // condition has no range of its own, so its "and-value" is read as usual.
    EXPECT_EQ(ranged->value(), 0.0);
    EXPECT_EQ(ranged->andValue(), 0.25);
    EXPECT_FALSE(ranged->andRange().defined);
    EXPECT_TRUE(ranged->isGroup0());
    // An explicit "false" wins over the value that would otherwise follow from "is-group0".
    EXPECT_FALSE(ranged->isAndGroup0());
    EXPECT_TRUE(ranged->isInverted());
    EXPECT_TRUE(ranged->isMultiband());

    // Delays in seconds; one below zero or not a number is none.
    auto* delayed =
        build<CAudioProcessBypassStateDef>({"audio:process-bypass-state",
                                            "delayed",
                                            {{"id", "2"}, {"param", "p"}, {"on-delay", "2"}, {"off-delay", "-1"}},
                                            {}});
    ASSERT_NE(delayed, nullptr);
    EXPECT_EQ(delayed->onDelay(), 2.0);
    EXPECT_EQ(delayed->offDelay(), 0.0);

    auto* follows = build<CAudioProcessBypassStateDef>(
        {"audio:process-bypass-state", "follows", {{"id", "1"}, {"param", "p"}, {"is-group0", "1"}}, {}});
    ASSERT_NE(follows, nullptr);
    // "is-and-group0" is absent here, so it takes over the value of "is-group0" instead of a fixed
    // default.
    EXPECT_TRUE(follows->isAndGroup0());
}

// Each case carries a single fault, so the message can be matched exactly. Messages quote the
// attribute text as given, and a missing identifier shows as an empty quote. A missing and an
// empty parameter name share one message.
TEST_F(BypassStateDefs, EveryFaultHasItsMessage)
{
    struct Case {
        Attrs attrs;
        const char* message;
    } cases[] = {
        {{{"param", "p"}}, "Invalid identifier '' specified."},
        {{{"id", "-1"}, {"param", "p"}}, "Invalid identifier '-1' specified."},
        {{{"id", "one"}, {"param", "p"}}, "Invalid identifier 'one' specified."},
        {{{"id", "2"}}, "Invalid parameter name specified."},
        {{{"id", "2"}, {"param", ""}}, "Invalid parameter name specified."},
        {{{"id", "2"}, {"param", "p"}, {"range", "[0;1"}}, "Invalid 'range' attribute value '[0;1' specified."},
        {{{"id", "2"}, {"param", "p"}, {"and-range", "(3;2)"}},
         "Invalid 'and-range' attribute value '(3;2)' specified."},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A running number gives each definition a name of its own.
        std::string name = "fault" + std::to_string(n++);
        EXPECT_EQ(buildMessage({"audio:process-bypass-state", name, c.attrs, {}}), c.message) << name;
    }
    // A missing id is logged once, by the int read.
    m_log.clear();
    // Both "id" and "param" are missing, yet only "id" is reported and logged: the build stops at
    // the identifier before it reads the parameter name.
    EXPECT_EQ(buildMessage({"audio:process-bypass-state", "noid", {}, {}}), "Invalid identifier '' specified.");
    EXPECT_EQ(missingAttrLines(), (Lines{"attr not found: id (int) // noid"}));
}

} // namespace
} // namespace zul
