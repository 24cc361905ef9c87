/*
 * References in braces are replaced when an attribute is set, and the form with a star also
 * subscribes the object to its source. The fixture fills the tree through raw(), which skips
 * expansion, while set() goes through setAttrString and returns the text that was stored. Two
 * tables cover lookup, defaults, paths and the choice of a binding's source. The remaining tests
 * follow a binding through later changes, refusal and deinit, checking the subscription from both
 * ends.
 */
#include "ObjectTestSupport.h"

namespace zul {

// root: plugin { modMain (gain 0.7) }, p (a 1, b 2, t pt, n int 7, d double
// 0.25, ptr pointer, ref "{b}") { x (own o) { knob (value 5) } }
class AttrReferences : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        CObject* plugin = add("core:object", "plugin");
        modMain = add(*plugin, "test:probe", "modMain");
        raw(modMain, "gain", "0.7");
        p = add("core:object", "p");
        raw(p, "a", "1");
        raw(p, "b", "2");
        raw(p, "t", "pt");
        // Kept as the literal text {b}, so that {ref} in x takes two passes: {ref} becomes {b},
        // then 2.
        raw(p, "ref", "{b}");
        p->attrs().findOrInsert("n")->setInt(7);
        p->attrs().findOrInsert("d")->setDouble(0.25);
        p->attrs().findOrInsert("ptr")->setPointer(this);
        x = add(*p, "test:probe", "x");
        raw(x, "own", "o");
        // A sibling of x, with the path p.knob; x reaches it by the bare name through their common
        // parent.
        knob = add(*p, "test:probe", "knob");
        raw(knob, "value", "5");
    }

    // Stores a text without expanding it.
    static void raw(CObject* object, const char* name, const char* text)
    {
        object->attrs().findOrInsert(name)->setFromChars(text);
    }

    std::string set(CObject* object, const char* name, const char* text)
    {
        CError* error = object->setAttrString(CString(name), CString(text), true);
        EXPECT_EQ(error, nullptr) << text;
        delete error;
        return textOf(object->getAttrString(CString(name)));
    }

    CObject* modMain = nullptr;
    CObject* p = nullptr;
    CObject* x = nullptr;
    CObject* knob = nullptr;
};

TEST_F(AttrReferences, expansionTable)
{
    struct Case {
        const char* attr;
        const char* text;
        const char* expected;
    };
    // A bare name is looked up in x and then in its ancestors, so {a} gives 1 from p; with @ only
    // x itself counts, so {@a} is empty. An empty name stands for the attribute being set. The
    // text after ? serves only when nothing is found: {ptr?d} is empty because ptr exists but has
    // no text. Unbalanced braces leave the whole text as it is, even the valid {a} in "{a}{".
    const Case cases[] = {
        {"v", "{a}{b}", "12"},
        {"v", "{nope?x}", "x"},
        {"v", "{nope}t", "t"},
        {"v", "{a?{b}}", "1"},
        {"v", "{nope?{b}}", "2"},
        {"v", "x{", "x{"},
        {"v", "}{", "}{"},
        {"v", "{", "{"},
        {"v", "{a}{", "{a}{"},
        {"v", "a}b", "a}b"},
        {"v", "{a}", "1"},
        {"v", "{@a}", ""},
        {"v", "{@a?d}", "d"},
        {"v", "{@own}", "o"},
        {"u", "{@}", ""},
        {"t", "{}", "pt"},
        {"t", "{@}", "pt"},
        {"t", "{}", "pt"},
        {"own", "{@}", "o"},
        {"zz", "{?dflt}", "dflt"},
        {"v", "{/plugin.modMain gain}", "0.7"},
        {"gain", "{/plugin.modMain}", "0.7"},
        {"v", "{/plugin.modMain a}", ""},
        {"v", "{/plugin.modMain missing?d}", "d"},
        {"v", "{/p.x own}", "o"},
        {"v", "{/nowhere gain?d}", "d"},
        {"v", "{n}", "7"},
        {"v", "{d}", "0.2500"},
        {"v", "{ptr?d}", ""},
        {"v", "{ref}", "2"},
        {"v", "<{a}|{b}>", "<1|2>"},
        {"v", "{*w}", ""},
        {"v", "{*}", ""},
        {"v", "{* }", ""},
        {"v", "plain", "plain"},
    };
    // The rows share one x and build on each other: {@} for t gives "pt" only because the row
    // before it stored that in x.
    for (const Case& c : cases)
        EXPECT_EQ(set(x, c.attr, c.text), c.expected) << c.text;
    // The star forms in the table name no usable source, so none of them may leave a subscription.
    EXPECT_TRUE(x->listenedObjects().isEmpty());
}

TEST_F(AttrReferences, aReferenceThatBringsItselfBackStopsAfterTheBound)
{
    raw(p, "loop", "{loop}");
    raw(p, "grow", "a{grow}");
    m_log.clear();
    EXPECT_EQ(set(x, "v", "{loop}"), "{loop}");
    std::string grown = set(x, "w", "{grow}");
    // Each pass puts one "a" in front of the six characters of {grow}, so the length is the number
    // of passes plus 6.
    EXPECT_EQ(grown.size(), size_t(CObject::kMaxReferencePasses) + 6);
    EXPECT_EQ(grown.substr(grown.size() - 7), "a{grow}");
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_log[0], "attr references not expanded (too many passes): v // p.x");
}

TEST_F(AttrReferences, aBindingMirrorsTheSourceAttribute)
{
    EXPECT_EQ(set(x, "level", "{*knob value}"), "5");
    // A subscription is held at both ends: the source lists its listener, and the listener lists
    // its source.
    ASSERT_TRUE(knob->attrListeners().contains(x));
    EXPECT_TRUE(x->listenedObjects().contains(knob));
    journal().clear();
    delete knob->setAttrString(CString("value"), CString("6"), true);
    EXPECT_EQ(textOf(x->getAttrString(CString("level"))), "6");
    EXPECT_EQ(journal(), (std::vector<std::string>{"p.x level=6"}));
    // Only value is bound; a change of another attribute of the same source must not create it in
    // x.
    delete knob->setAttrString(CString("gain"), CString("9"), true);
    EXPECT_FALSE(x->hasAttr(CString("gain")));
}

TEST_F(AttrReferences, bindingSourcesTable)
{
    // Named like the knob in p but with another value, so the result tells which of the two was
    // found.
    CObject* mine = add(*x, "core:object", "knob");
    raw(mine, "value", "own knob");
    raw(x, "element", "3");
    struct Case {
        const char* text;
        const CObject* source;
        const char* expected;
    };
    const Case cases[] = {
        {"{*knob value}", mine, "own knob"},         // a child of x first
        {"{*/p.knob value}", knob, "5"},             // by path
        {"{*/^ element}", x, "3"},                   // the state-switch idiom: the parent
        {"{*knob   value extra}", mine, "own knob"}, // empty words dropped, extra ones ignored
        {"{*knob missing}", mine, ""},
        {"{*knob scheme}", mine, ""},
        {"{*nothing value}", nullptr, ""},
        {"{*/. value}", nullptr, ""}, // itself
    };
    for (const Case& c : cases) {
        CObject* target = add(*x, "core:object", "target");
        EXPECT_EQ(set(target, "v", c.text), c.expected) << c.text;
        if (c.source)
            EXPECT_TRUE(target->listenedObjects().contains(const_cast<CObject*>(c.source))) << c.text;
        else
            EXPECT_TRUE(target->listenedObjects().isEmpty()) << c.text;
        // Destroying the listener has to remove it from its source, which the check after the loop
        // relies on.
        target->destroyTree();
    }
    EXPECT_TRUE(mine->attrListeners().isEmpty());
}

TEST_F(AttrReferences, theNearestAncestorWithSuchAChildIsTheSource)
{
    CObject* deep = add(*x, "core:object", "deep");
    // x has no child called knob here, so the search climbs on to p, which has one.
    EXPECT_EQ(set(deep, "v", "{*knob value}"), "5");
    EXPECT_TRUE(knob->attrListeners().contains(deep));
}

TEST_F(AttrReferences, aSchemeBindingStartsEmptyButFollowsChanges)
{
    raw(knob, "scheme", "dark");
    // The source already holds "dark", yet the mirror starts empty; a binding to scheme takes over
    // later changes only.
    EXPECT_EQ(set(x, "scheme", "{*knob scheme}"), "");
    delete knob->setAttrString(CString("scheme"), CString("light"), true);
    EXPECT_EQ(textOf(x->getAttrString(CString("scheme"))), "light");
}

TEST_F(AttrReferences, aReadOnlySourceCannotBeBound)
{
    CObject::setSharedRoot(nullptr);
    delete knob->initChilds();
    // The shared root is static state, so it is put back at once, before anything else needs it.
    CObject::setSharedRoot(m_shared);
    EXPECT_EQ(set(x, "v", "{*knob value}"), "");
    EXPECT_TRUE(x->listenedObjects().isEmpty());
}

TEST_F(AttrReferences, bindingsAccumulateUntilDeinit)
{
    set(x, "v", "{*knob value}");
    set(x, "v", "{*/plugin.modMain gain}");
    // The second binding does not replace the first: v follows both sources and holds whichever
    // changed last.
    EXPECT_EQ(x->listenedObjects().count(), 2);
    delete modMain->setAttrString(CString("gain"), CString("0.1"), true);
    EXPECT_EQ(textOf(x->getAttrString(CString("v"))), "0.1");
    delete knob->setAttrString(CString("value"), CString("8"), true);
    EXPECT_EQ(textOf(x->getAttrString(CString("v"))), "8");

    // Ends the subscriptions at both sources but leaves the last value, 8, in place.
    x->deinit();
    EXPECT_TRUE(knob->attrListeners().isEmpty());
    EXPECT_TRUE(modMain->attrListeners().isEmpty());
    delete knob->setAttrString(CString("value"), CString("9"), true);
    EXPECT_EQ(textOf(x->getAttrString(CString("v"))), "8");
}

TEST_F(AttrReferences, sixteenBitTextsExpand)
{
    CString text;
    // The euro sign does not fit in 8 bits, so this covers expansion of wide text: the four
    // characters become two, with the sign intact.
    text.assignWide(u"\u20ac{a}");
    delete x->setAttrString(CString("v"), text, true);
    const CString& stored = x->getAttrString(CString("v"));
    ASSERT_EQ(stored.length(), 2);
    EXPECT_EQ(stored.at(0), 0x20ACu);
    EXPECT_EQ(stored.at(1), uint32_t('1'));
}

} // namespace zul
