#include "ObjectTestSupport.h"

namespace zul {

class AttrHandlers : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        a = add("test:probe", "a");
        b = add("test:probe", "b");
        // Cleared last, so that a test sees only the calls it causes itself.
        journal().clear();
    }

    CError* set(CObject* object, const char* name, const char* text, bool immediate)
    {
        return object->setAttrString(CString(name), CString(text), immediate);
    }
    std::string get(CObject* object, const char* name) { return textOf(object->getAttrString(CString(name))); }

    CObject* a = nullptr;
    CObject* b = nullptr;
};

TEST_F(AttrHandlers, aSlotSetTwiceIsQueuedOnceAndItsHandlerSeesTheLastContent)
{
    ASSERT_EQ(set(a, "level", "1", false), nullptr);
    // The slot is already queued, so this set only replaces its content: the handler later runs
    // once, with 2, and never sees 1.
    ASSERT_EQ(set(a, "level", "2", false), nullptr);
    EXPECT_TRUE(journal().empty());
    ASSERT_EQ(a->runQueuedAttrHandlers(), nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a level=2"}));
    ASSERT_EQ(a->runQueuedAttrHandlers(), nullptr);
    EXPECT_EQ(journal().size(), 1u);
}

TEST_F(AttrHandlers, setAttrsQueuesInKeyOrderAndRunsNewestFirst)
{
    CAttrMap attrs;
    attrs.findOrInsert("a")->setFromChars("1");
    attrs.findOrInsert("b")->setFromChars("2");
    attrs.findOrInsert("plain")->setInt(3);
    // The handlers of "a" and "b" are queued in key order and run from the newest back, so b=2
    // comes before a=1. "plain" has no handler and is only stored.
    ASSERT_EQ(a->setAttrs(attrs, true), nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a b=2", "a a=1"}));
    EXPECT_EQ(a->getAttrInt(CString("plain"), 0), 3);
}

TEST_F(AttrHandlers, anAttributeWithoutHandlerIsStoredAndNotifiedButNotQueued)
{
    ASSERT_EQ(set(b, "level", "{*/a free}", true), nullptr);
    // Binding is itself an immediate set of level, so the journal is emptied before the part under
    // test.
    journal().clear();
    // Although immediate is false, b hears of the change at once: with no handler to wait for,
    // nothing is queued and the notification is not put off.
    ASSERT_EQ(set(a, "free", "x", false), nullptr);
    const CAttrValue* slot = a->attrs().findValue(CString("free"));
    ASSERT_NE(slot, nullptr);
    // The result of the handler lookup is remembered even when there is none, so a known handler
    // may be null.
    EXPECT_TRUE(slot->isHandlerKnown());
    EXPECT_EQ(slot->handler(), nullptr);
    EXPECT_FALSE(slot->isQueued());
    EXPECT_EQ(get(b, "level"), "x");
    EXPECT_EQ(journal(), (std::vector<std::string>{"b level=x"}));
}

TEST_F(AttrHandlers, anImmediateSetOfAQueuedSlotRunsNowAndAgainFromTheList)
{
    ASSERT_EQ(set(a, "level", "1", false), nullptr);
    ASSERT_EQ(set(a, "level", "2", true), nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a level=2"}));
    // An immediate run does not take the slot off the list. The handler therefore runs twice with
    // the same content, and handlers have to bear such a repeat.
    EXPECT_TRUE(a->attrs().findValue(CString("level"))->isQueued());
    ASSERT_EQ(a->runQueuedAttrHandlers(), nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a level=2", "a level=2"}));
}

TEST_F(AttrHandlers, aMirrorFollowsOnlyItsSourceAttribute)
{
    ASSERT_EQ(set(b, "level", "{*/a gain}", true), nullptr);
    journal().clear();
    ASSERT_EQ(set(a, "gain", "0.5", true), nullptr);
    // The source's own handler runs before its mirrors are told.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a gain=0.5", "b level=0.5"}));
    const CAttrValue* level = b->attrs().findValue(CString("level"));
    EXPECT_EQ(level->kind(), CAttrValue::kString);
    EXPECT_EQ(get(b, "level"), "0.5");

    journal().clear();
    // This attribute shares its name with the mirror in b, but b is bound to gain, so b keeps 0.5.
    ASSERT_EQ(set(a, "level", "9", true), nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a level=9"}));
    EXPECT_EQ(get(b, "level"), "0.5");

    // Typed values travel with their kind.
    ASSERT_EQ(a->setAttrInt(CString("gain"), 4, true), nullptr);
    EXPECT_EQ(b->attrs().findValue(CString("level"))->kind(), CAttrValue::kInt);
    EXPECT_EQ(b->getAttrInt(CString("level"), 0), 4);
}

TEST_F(AttrHandlers, aMirroredReferenceIsExpandedInTheListener)
{
    ASSERT_EQ(set(b, "level", "{*/a gain}", true), nullptr);
    b->attrs().findOrInsert("v")->setFromChars("mine");
    a->attrs().findOrInsert("v")->setFromChars("theirs");
    CAttrValue* gain = a->attrs().findOrInsert("gain");
    // Written straight into the slot, the reference stays unexpanded. The direct notification then
    // hands "<{v}>" to b, which resolves v from its own attributes and gets "<mine>", not
    // "<theirs>".
    gain->setFromChars("<{v}>");
    ASSERT_EQ(a->notifyAttrListeners(CString("gain"), *gain), nullptr);
    EXPECT_EQ(get(b, "level"), "<mine>");
}

TEST_F(AttrHandlers, aFailingHandlerKeepsTheValueAndStopsTheNotification)
{
    ASSERT_EQ(set(b, "level", "{*/a gain}", true), nullptr);
    journal().clear();
    // The value is stored before the handler runs and the mirrors are told after it. The failure
    // therefore leaves "bad" in a, while level in b stays empty.
    CError* error = set(a, "gain", "bad", true);
    ASSERT_NE(error, nullptr);
    EXPECT_GT(error->lineCount(), 2);
    EXPECT_NE(textOf(error->line(error->lineCount() - 1)).find(" ) // a"), std::string::npos);
    EXPECT_EQ(messageOf(error), "Bad value 'gain'.");
    EXPECT_EQ(get(a, "gain"), "bad");
    EXPECT_EQ(get(b, "level"), "");
    EXPECT_EQ(journal(), (std::vector<std::string>{"a gain=bad"}));
}

TEST_F(AttrHandlers, aListenerErrorStopsTheWalk)
{
    CObject* c = add("test:probe", "c");
    ASSERT_EQ(set(b, "level", "{*/a free}", true), nullptr);
    ASSERT_EQ(set(c, "level", "{*/a free}", true), nullptr);
    // "free" has no handler in a, so the error can only come from a listener; that is why the
    // message names 'level'.
    EXPECT_EQ(messageOf(set(a, "free", "bad", true)), "Bad value 'level'.");
    // Listeners are walked by address: the first fails, the second is not told.
    CObject* first = b < c ? b : c;
    CObject* second = b < c ? c : b;
    EXPECT_EQ(get(first, "level"), "bad");
    EXPECT_EQ(get(second, "level"), "");
}

TEST_F(AttrHandlers, aFailedPendingRunDropsTheRestButLetsThemBeQueuedAgain)
{
    ASSERT_EQ(set(a, "level", "1", false), nullptr);
    ASSERT_EQ(set(a, "b", "bad", false), nullptr);
    ASSERT_EQ(set(a, "a", "2", false), nullptr);
    // Queued in the order level, b, a and run from the newest: a succeeds, b fails, and level is
    // dropped without a call.
    EXPECT_EQ(messageOf(a->runQueuedAttrHandlers()), "Bad value 'b'.");
    EXPECT_EQ(journal(), (std::vector<std::string>{"a a=2", "a b=bad"}));
    EXPECT_FALSE(a->attrs().findValue(CString("level"))->isQueued());
    ASSERT_EQ(a->runQueuedAttrHandlers(), nullptr);
    EXPECT_EQ(journal().size(), 2u);
    // Works only because the failed run also cleared the queued mark of level; with the mark left
    // on, this set would count as queued already and its handler would not run.
    ASSERT_EQ(set(a, "level", "3", false), nullptr);
    ASSERT_EQ(a->runQueuedAttrHandlers(), nullptr);
    EXPECT_EQ(journal().back(), "a level=3");
}

TEST_F(AttrHandlers, aRingOfMirrorsEnds)
{
    CObject* c = add("test:probe", "c");
    ASSERT_EQ(set(b, "level", "{*/a gain}", true), nullptr);
    ASSERT_EQ(set(a, "gain", "{*/b level}", true), nullptr);
    ASSERT_EQ(set(c, "a", "{*/b level}", true), nullptr);
    // Bindings add up, so level in b now follows both gain in a and "a" in c. That closes two
    // loops: a to b and back, and b to c and back.
    ASSERT_EQ(set(b, "level", "{*/c a}", true), nullptr);
    journal().clear();
    ASSERT_EQ(set(a, "gain", "7", true), nullptr);
    EXPECT_EQ(get(a, "gain"), "7");
    EXPECT_EQ(get(b, "level"), "7");
    EXPECT_EQ(get(c, "a"), "7");
    // The exact number of calls depends on the order in which listeners are walked, so only an
    // upper bound is checked.
    EXPECT_LE(journal().size(), 6u);
    for (const CObject* object : {a, b, c}) {
        // No slot may keep its notifying mark once the change has settled.
        for (auto slot = object->attrs().begin(); slot; slot.next())
            EXPECT_FALSE(slot.value().isNotifying());
    }
}

namespace {

// A mirror that holds its source's gain within limits: a value outside them
// is written back to the source, clamped.
class CClampingMirror : public CProbe {
public:
    // Runs while the source is still notifying its change of gain, so the write below nests a
    // second change inside the first. A value within the limits returns without writing, which
    // ends the nesting: with high 4, a 9 writes 4, and the 4 that comes back is left alone.
    // Without a source, as before addClamp has filled it in, nothing is written.
    CError* attrLevel(CAttrValue& value) override
    {
        double level = 0;
        if (!source || !value.readDouble(level))
            return nullptr;
        const double clamped = level > high ? high : level < low ? low : level;
        if (clamped == level)
            return nullptr;
        return source->setAttrDouble(CString("gain"), clamped, true);
    }
    CObject* source = nullptr;
    double low = -100;
    double high = 100;
};

CClampingMirror* addClamp(CObject& parent, const char* name, CObject* source, double low, double high)
{
    // The registry outlives a single call and several clamps are made per process, so the tag is
    // registered only the first time.
    if (!CCreatorRegistry::find(CString("test:clamp")))
        delete CObject::registerCreator(CString("test:clamp"), &createObjectOf<CClampingMirror>,
                                        &CClampingMirror::declareMembers);
    CObject* made = nullptr;
    delete parent.addChild(made, CString("test:clamp"), CString(name), false);
    // A failed addChild leaves made null, and the cast then gives null too, so callers can test
    // the result instead of the error.
    auto* clamp = dynamic_cast<CClampingMirror*>(made);
    if (clamp) {
        clamp->source = source;
        clamp->low = low;
        clamp->high = high;
    }
    return clamp;
}

} // namespace

// A mirror that writes a clamped value back to its source: every mirror ends
// at what the source holds, whichever of them is told first.
TEST_F(AttrHandlers, aWriteBackThroughAMirrorReachesEveryMirror)
{
    // Listeners are walked by address, which the order of creation can influence, so both orders
    // are tried: pass 0 creates plain before clamp, pass 1 after it.
    for (int clampFirst = 0; clampFirst < 2; ++clampFirst) {
        CObject* source = add("test:probe", "source");
        CObject* first = clampFirst ? nullptr : add(*source, "test:probe", "plain");
        CClampingMirror* clamp = addClamp(*source, "clamp", source, -100, 4);
        CObject* plain = first ? first : add(*source, "test:probe", "plain");
        ASSERT_NE(clamp, nullptr);
        ASSERT_EQ(set(clamp, "level", "{*source gain}", true), nullptr);
        ASSERT_EQ(set(plain, "level", "{*source gain}", true), nullptr);
        // The clamp answers 9 with 4. The plain mirror has to end at 4 whether it is told before
        // or after that write.
        ASSERT_EQ(set(source, "gain", "9", true), nullptr);
        EXPECT_EQ(source->getAttrDouble(CString("gain"), 0), 4) << clampFirst;
        EXPECT_EQ(clamp->getAttrDouble(CString("level"), 0), 4) << clampFirst;
        EXPECT_EQ(plain->getAttrDouble(CString("level"), 0), 4) << clampFirst;
        // Removed so that {*source gain} in the next pass finds the new object of that name.
        source->destroyTree();
    }
}

// Two mirrors that never agree write back for ever: the change stops going
// round after a bounded number of rounds.
TEST_F(AttrHandlers, mirrorsThatNeverAgreeStop)
{
    CObject* source = add("test:probe", "source");
    CClampingMirror* low = addClamp(*source, "low", source, -100, 4);
    // The ranges do not overlap: one clamp allows at most 4, the other at least 6. Setting 5
    // offends both, and each correction offends the other, so only the bound on rounds ends it, at
    // 4 or at 6 depending on who wrote last.
    CClampingMirror* high = addClamp(*source, "high", source, 6, 100);
    ASSERT_EQ(set(low, "level", "{*source gain}", true), nullptr);
    ASSERT_EQ(set(high, "level", "{*source gain}", true), nullptr);
    ASSERT_EQ(set(source, "gain", "5", true), nullptr);
    const double gain = source->getAttrDouble(CString("gain"), 0);
    EXPECT_TRUE(gain == 4 || gain == 6) << gain;
    EXPECT_FALSE(source->attrs().findValue(CString("gain"))->isNotifying());
}

TEST_F(AttrHandlers, aMissingAttributeIsLoggedOncePerReadAndGivesTheDefault)
{
    CObject* inner = add(*a, "core:object", "inner");
    m_log.clear();
    EXPECT_EQ(inner->getAttrInt(CString("width"), 42), 42);
    EXPECT_EQ(inner->getAttrBool(CString("flag"), true), true);
    EXPECT_EQ(inner->getAttrDouble(CString("ratio"), 1.5), 1.5);
    // Compares addresses: a missing string is returned by reference as the one shared empty
    // string, not as a temporary.
    EXPECT_EQ(&inner->getAttrString(CString("text")), &CString::emptyString());
    EXPECT_EQ(inner->getAttrPtr(CString("window")), nullptr);
    EXPECT_EQ(textOf(inner->getAttrStringCopy(CString("text"), CString("dflt"))), "dflt");
    // The root has an empty full name, so its log line lacks the " // " part.
    EXPECT_EQ(m_root->getAttrInt(CString("width"), 1), 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{
                         "attr not found: width (int) // a.inner",
                         "attr not found: flag (bool) // a.inner",
                         "attr not found: ratio (double) // a.inner",
                         "attr not found: text (string) // a.inner",
                         "attr not found: window (pointer) // a.inner",
                         "attr not found: text (string) // a.inner",
                         "attr not found: width (int)",
                     }));

    // Present but unconvertible: the default, silently.
    m_log.clear();
    ASSERT_EQ(set(inner, "word", "abc", true), nullptr);
    EXPECT_EQ(inner->getAttrInt(CString("word"), 5), 5);
    EXPECT_EQ(inner->getAttrPtr(CString("word")), nullptr);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(AttrHandlers, typedSettersReplaceTheContent)
{
    ASSERT_EQ(a->setAttrInt(CString("n"), 5, true), nullptr);
    EXPECT_EQ(get(a, "n"), "5");
    ASSERT_EQ(a->setAttrInt(CString("n"), 6, true), nullptr);
    EXPECT_EQ(get(a, "n"), "6");
    ASSERT_EQ(a->setAttrDouble(CString("n"), 7, true), nullptr);
    EXPECT_EQ(get(a, "n"), "7.0000");
    // Double does not convert to bool, so this is the default and not the truth of 7.
    EXPECT_FALSE(a->getAttrBool(CString("n"), false));
    int target = 0;
    ASSERT_EQ(a->setAttrPtr(CString("n"), &target, true), nullptr);
    EXPECT_EQ(a->getAttrPtr(CString("n")), &target);
    // A pointer has no text form, so the string getter falls back to the empty string.
    EXPECT_EQ(get(a, "n"), "");
    ASSERT_EQ(set(a, "n", "true", true), nullptr);
    EXPECT_TRUE(a->getAttrBool(CString("n"), false));
    // An empty name is no error, but nothing is stored under it either.
    EXPECT_EQ(a->setAttrInt(CString(), 1, true), nullptr);
    EXPECT_FALSE(a->hasAttr(CString()));
}

} // namespace zul
