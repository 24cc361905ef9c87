/*
 * Checks how a parent gives its children unique names and finds them again by name. The tests add
 * children through the fixture, which stops after addChild, so the objects stay uninitialised
 * unless a test calls initChilds itself. A taken name gets "#" and an index from a counter that
 * the parent keeps per base name. The other tests cover what hangs on names and parents: lookup
 * after a rename, template entries, descendant checks, log lines, read-only parents and object
 * ids.
 */
#include "ObjectTestSupport.h"

namespace zul {

using ChildNaming = ObjectTest;

namespace {

std::vector<std::string> namesOf(const std::vector<CObject*>& objects)
{
    std::vector<std::string> names;
    for (CObject* object : objects)
        names.push_back(textOf(object->fullName()));
    return names;
}

} // namespace

TEST_F(ChildNaming, collisionsTakeTheNextIndexAboveTheCounter)
{
    // An index given before the plain name sets the counter: after x#5 and x, another x becomes
    // x#6. Given after the plain name it does not: with x and x#3 present, a second x#3 becomes
    // x#1. An index may be hexadecimal, so x#0x10 is x#16, and one that cannot be read is dropped,
    // so x#zz asks for plain x.
    struct Case {
        std::vector<const char*> given;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"x", "x", "x"}, {"p.x", "p.x#1", "p.x#2"}},
        {{"x#5", "x", "x"}, {"p.x#5", "p.x", "p.x#6"}},
        {{"x", "x#3", "x#3", "x"}, {"p.x", "p.x#3", "p.x#1", "p.x#2"}},
        {{"x#0x10", "x#zz", "x#"}, {"p.x#16", "p.x", "p.x#17"}},
        {{"a", "b", "a#1", "a"}, {"p.a", "p.b", "p.a#1", "p.a#2"}},
        // A counter at the largest index goes on with the lowest free one.
        {{"w#2147483647", "w", "w", "w"}, {"p.w#2147483647", "p.w", "p.w#1", "p.w#2"}},
        {{"w#2147483647", "w#2147483647", "w#1", "w"}, {"p.w#2147483647", "p.w#1", "p.w#2", "p.w"}},
    };
    for (const Case& c : cases) {
        CObject* parent = add("core:object", "p");
        std::vector<CObject*> children;
        for (const char* name : c.given)
            children.push_back(add(*parent, "core:object", name));
        EXPECT_EQ(namesOf(children), c.expected) << c.given[0];
        for (CObject* child : children) {
            EXPECT_EQ(child->getAttrString(CString("full-name")), child->fullName());
            // The name attribute must carry the index too, or the lookup would return the first
            // child of that base name.
            EXPECT_EQ(parent->findChild(child->getAttrString(CString("name"))), child);
        }
        // Frees the name p, so the next case's parent is not renamed p#1 and the expected full
        // names hold.
        parent->destroyTree();
    }
}

TEST_F(ChildNaming, theCounterOutlivesTheChildren)
{
    CObject* parent = add("core:object", "p");
    add(*parent, "core:object", "x");
    add(*parent, "core:object", "x");
    add(*parent, "core:object", "x");
    // Destroying a child takes it out of the parent's list, so index 0 is the next one until the
    // count reaches zero.
    while (parent->childCount())
        parent->childAt(0)->destroyTree();
    EXPECT_EQ(parent->findChild(CString("x")), nullptr);
    EXPECT_EQ(textOf(add(*parent, "core:object", "x")->fullName()), "p.x");
    // The plain name was free again, but the counter still stands at 2 from the destroyed x#2, so
    // this collision takes 3.
    EXPECT_EQ(textOf(add(*parent, "core:object", "x")->fullName()), "p.x#3");
}

TEST_F(ChildNaming, aChildOfARootIsNamedWithoutALeadingPoint)
{
    CObject* child = add("core:object", "top");
    EXPECT_EQ(textOf(child->fullName()), "top");
    EXPECT_EQ(textOf(add(*child, "core:object", "inner")->fullName()), "top.inner");
    EXPECT_EQ(child->parent(), m_root);
    EXPECT_EQ(child->root(), m_root);
    EXPECT_EQ(child->state(), CObject::kCreated);
}

TEST_F(ChildNaming, aReadOnlyObjectRefusesChildren)
{
    CObject* parent = add("core:object", "p");
    // Without a shared root initChilds makes the object read-only. The root is put back at once
    // because the fixture relies on it.
    CObject::setSharedRoot(nullptr);
    delete parent->initChilds();
    CObject::setSharedRoot(m_shared);
    ASSERT_TRUE(parent->isReadOnly());

    // Starts as a known non-null pointer, so the later check shows that a refused call leaves the
    // output argument alone.
    CObject* child = m_root;
    CError* error = parent->addChild(child, CString("core:object"), CString("c"), false);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(textOf(error->line(1)).find(") // p"), std::string::npos);
    // messageOf deletes the error, so the location line has to be read before this.
    EXPECT_EQ(messageOf(error), "Error adding child to read-only object.");
    EXPECT_EQ(child, m_root);
    EXPECT_EQ(parent->childCount(), 0);
}

TEST_F(ChildNaming, anUnknownTagLogsOneLineExceptTemplateAndContent)
{
    CObject* parent = add("core:object", "p");
    m_log.clear();
    add("no:such", "n");
    add(*parent, "no:such", "m");
    add(*parent, "template", "t");
    add(*parent, "content", "c");
    // An unknown tag still gives an object. The line for n has no "//" part because its parent is
    // the root, whose full name is empty.
    EXPECT_EQ(m_log, (std::vector<std::string>{"Creating CObject \"n\" (tag \"no:such\")",
                                               "Creating CObject \"m\" (tag \"no:such\") // p"}));
    EXPECT_EQ(textOf(parent->findChild(CString("m"))->tag()), "no:such");
}

TEST_F(ChildNaming, useTemplateWithoutSuchTemplateCreatesByTag)
{
    CObject* child = nullptr;
    ASSERT_EQ(m_root->addChild(child, CString("test:probe"), CString("x"), true), nullptr);
    EXPECT_NE(dynamic_cast<CProbe*>(child), nullptr);
    EXPECT_EQ(child->templateObject(), nullptr);
}

TEST_F(ChildNaming, descendantTestsCompareWholeNames)
{
    CObject* a = add("core:object", "a");
    CObject* abc = add(*a, "core:object", "bc");
    struct Case {
        const char* name;
        bool descendant;
        bool selfOrDescendant;
    };
    // As plain text "a.b" is a prefix of "a.bc", yet it names no ancestor, so a bare prefix
    // comparison would fail here. The empty name stands for the root.
    const Case cases[] = {
        {"", true, true},      {"a", true, true},        {"a.bc", false, true},
        {"a.b", false, false}, {"a.bc.d", false, false}, {"b", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(abc->isDescendantOf(CString(c.name)), c.descendant) << c.name;
        EXPECT_EQ(abc->isSelfOrDescendantOf(CString(c.name)), c.selfOrDescendant) << c.name;
    }
    // The same name assigned from 16-bit text must compare equal to the narrow one.
    EXPECT_TRUE(abc->isSelfOrDescendantOf(CString().assignWide(u"a.bc")));
}

TEST_F(ChildNaming, aRenamedChildLeavesNoStaleIndexBehind)
{
    CObject* parent = add("core:object", "p");
    CObject* knob = add(*parent, "core:object", "knob");
    ASSERT_EQ(parent->findChild(CString("knob")), knob);
    // The lookup entry was made under knob, so the removal must clear it although the child is
    // called dial by then.
    delete knob->setAttrString(CString("name"), CString("dial"), true);
    knob->destroyTree();
    EXPECT_EQ(parent->findChild(CString("knob")), nullptr);
    EXPECT_EQ(parent->findChild(CString("dial")), nullptr);
    EXPECT_EQ(textOf(add(*parent, "core:object", "knob")->fullName()), "p.knob");
    EXPECT_TRUE(m_log.empty());
}

TEST_F(ChildNaming, removingATemplateClearsOnlyItsOwnEntry)
{
    CObject* first = addCodeTemplate(*m_root, "row", "test:probe", {});
    CObject* second = addCodeTemplate(*m_root, "row", "test:probe", {});
    ASSERT_EQ(m_root->findTemplate(CString("row")), second);
    // The second template has taken over the entry for row, so destroying the first must leave it
    // in place.
    first->destroyTree();
    EXPECT_EQ(m_root->findTemplate(CString("row")), second);
    // After the rename the entry still has the key row, so clearing it cannot depend on the
    // template's current name.
    delete second->setAttrString(CString("name"), CString("renamed"), true);
    second->destroyTree();
    EXPECT_FALSE(m_root->hasTemplate(CString("row")));
    EXPECT_TRUE(m_root->templates().isEmpty());
}

TEST_F(ChildNaming, objectIdsComeFromTheTreesServer)
{
    CObject* a = add("core:object", "a");
    CObject* b = add(*a, "core:object", "b");
    EXPECT_EQ(m_root->objectId(), 0);
    EXPECT_EQ(a->objectId(), 1);
    EXPECT_EQ(b->objectId(), 2);
    EXPECT_EQ(b->notifyServer(), m_root->notifyServer());
    // The shared root was given no notify server, so its children have nowhere to draw an id from
    // and report -1.
    EXPECT_EQ(add(*m_shared, "core:object", "s")->objectId(), -1);
}

} // namespace zul
