/*
 * Tests the lookups that also check an object's class, by path or through a name attribute, and
 * the creation of children from templates. Errors come back as CError objects, and the out pointer
 * carries a second result: preset to a non-null value, it shows whether a failure left it alone or
 * set it to null. A journal records the order of the life cycle steps, so SetUp empties it after
 * building the fixture's own tree.
 */
#include "ObjectTestSupport.h"

namespace zul {

// root: p (core:object) { probe (test:probe), x (test:probe) }
class TypedLookups : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        p = add("core:object", "p");
        probe = add(*p, "test:probe", "probe");
        x = add(*p, "test:probe", "x");
        journal().clear();
    }

    static std::string contextOf(const CError* error)
    {
        return error ? textOf(error->line(error->lineCount() - 1)) : "";
    }

    CObject* p = nullptr;
    CObject* probe = nullptr;
    CObject* x = nullptr;
};

TEST_F(TypedLookups, findObjectCheckedFindsChecksAndNamesTheExpectedObject)
{
    CProbe* found = nullptr;
    ASSERT_EQ(x->findObjectChecked(found, CString("^probe")), nullptr);
    EXPECT_EQ(found, probe);

    CObject* any = nullptr;
    ASSERT_EQ(x->findObjectChecked(any, CString("p")), nullptr);
    EXPECT_EQ(any, p);

    CProbe* untouched = static_cast<CProbe*>(probe);
    // '^missing.deeper' from p.x climbs to p, so the message adds the resolved name
    // p.missing.deeper, while the context line names p.x, the object that was asked.
    CError* error = x->findObjectChecked(untouched, CString("^missing.deeper"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->lineCount(), 2);
    EXPECT_NE(contextOf(error).find("CObject.cpp( "), std::string::npos);
    EXPECT_NE(contextOf(error).find(" ) // p.x"), std::string::npos);
    EXPECT_EQ(messageOf(error), "Unable to find object '^missing.deeper' ('p.missing.deeper')");
    EXPECT_EQ(untouched, probe);

    // Unlike a missing object, one of the wrong class sets the out pointer to null.
    CProbe* wrongClass = static_cast<CProbe*>(probe);
    EXPECT_EQ(messageOf(x->findObjectChecked(wrongClass, CString("p"))), "Incompatible type of object 'p' ('p')");
    EXPECT_EQ(wrongClass, nullptr);
}

TEST_F(TypedLookups, findObjectByAttrReadsOnlyTheObjectsOwnAttribute)
{
    struct Case {
        const char* text; // null: attribute absent
        bool required;
        const char* message;
        const char* found;
    };
    const Case cases[] = {
        {"", false, "", "null"},
        {"", true, "Object name attribute 'target' cannot be empty.", "null"},
        {nullptr, false, "", "null"},
        {nullptr, true, "Object name attribute 'target' cannot be empty.", "null"},
        {"^probe", true, "", "p.probe"},
        {"nowhere.else", true,
         "Name attribute 'target' refers to a non-existent object 'nowhere.else' ('nowhere.else')", "untouched"},
        {"p", true, "Name attribute 'target' refers to object 'p' ('p') of incompatible type.", "null"},
    };
    // Were p's value inherited, the rows without the attribute would find p.probe, since their
    // subject is also a child of p.
    delete p->setAttrString(CString("target"), CString("^probe"), true); // an ancestor's is never used
    for (const Case& c : cases) {
        CObject* subject = add(*p, "test:probe", "subject");
        if (c.text)
            subject->attrs().findOrInsert("target")->setFromChars(c.text);
        m_log.clear();
        // x is no row's result, so finding it again means the call did not write to the pointer.
        CProbe* found = static_cast<CProbe*>(x);
        EXPECT_EQ(messageOf(subject->findObjectByAttr(found, CString("target"), c.required)), c.message)
            << (c.text ? c.text : "absent");
        std::string shown = found == x ? "untouched" : found ? textOf(found->fullName()) : "null";
        EXPECT_EQ(shown, c.found) << (c.text ? c.text : "absent");
        // An absent attribute is logged once even where it is optional; an empty one is not
        // logged.
        EXPECT_EQ(m_log.size(), c.text ? 0u : 1u);
        subject->destroyTree();
    }
}

TEST_F(TypedLookups, createChildRunsTheLifeCycleWithAttributePrecedence)
{
    // gain is in the template and preAttrs, level in the template and initAttrs: the template wins
    // over preAttrs, initAttrs wins over the template, and a comes from preAttrs alone.
    addCodeTemplate(*m_shared, "row", "test:probe",
                    {"", "", {{"gain", "template"}, {"level", "template"}}, {{"test:probe", "cell", {}, {}}}});
    CAttrMap preAttrs;
    preAttrs.findOrInsert("gain")->setFromChars("pre");
    preAttrs.findOrInsert("a")->setFromChars("pre");
    CAttrMap initAttrs;
    initAttrs.findOrInsert("level")->setFromChars("init");

    CProbe* row = nullptr;
    ASSERT_EQ(p->createChild(row, CString("row"), CString("r"), true, &initAttrs, &preAttrs), nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(textOf(row->getAttrString(CString("gain"))), "template");
    EXPECT_EQ(textOf(row->getAttrString(CString("a"))), "pre");
    EXPECT_EQ(textOf(row->getAttrString(CString("level"))), "init");
    // Attributes are applied from the strongest source to the weakest, and before the template's
    // children are made, so a child's init already finds its parent's attributes set.
    EXPECT_EQ(journal(), (std::vector<std::string>{
                             "p.r init",
                             "p.r createChilds",
                             "p.r level=init",
                             "p.r gain=template",
                             "p.r a=pre",
                             "p.r.cell init",
                             "p.r.cell createChilds",
                             "p.r.cell initChilds",
                             "p.r initChilds",
                         }));
    // createChild leaves the new object itself at kChildsInitialized, while the child built from
    // the template has already reached kComplete.
    EXPECT_EQ(row->state(), CObject::kChildsInitialized);
    EXPECT_EQ(row->findChild(CString("cell"))->state(), CObject::kComplete);
    EXPECT_EQ(textOf(row->tag()), "test:probe");
    EXPECT_EQ(row->templateObject(), m_shared->findTemplate(CString("row")));

    CProbe* second = nullptr;
    ASSERT_EQ(p->createChild(second, CString("row"), CString("r"), true, nullptr, nullptr), nullptr);
    EXPECT_EQ(textOf(second->fullName()), "p.r#1");
}

TEST_F(TypedLookups, createChildWithoutTheTemplate)
{
    CObject* child = x;
    EXPECT_EQ(messageOf(p->createChild(child, CString("test:probe"), CString("c"), true, nullptr, nullptr)),
              "Run-time template 'test:probe' does not exist.");
    EXPECT_EQ(child, x);
    EXPECT_EQ(p->findChild(CString("c")), nullptr);

    // Without the check the name is taken as a tag.
    CProbe* made = nullptr;
    ASSERT_EQ(p->createChild(made, CString("test:probe"), CString("c"), false, nullptr, nullptr), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->state(), CObject::kChildsInitialized);
}

TEST_F(TypedLookups, aChildOfTheWrongClassIsDestroyedAgain)
{
    // The template stands in the root here, in the shared tree above and in p below, and is found
    // from the new child's parent each time.
    addCodeTemplate(*m_root, "row", "test:probe", {});
    // The cast just yields a non-null start value of the right pointer type; it is not
    // dereferenced here.
    COtherObject* other = reinterpret_cast<COtherObject*>(x);
    EXPECT_EQ(messageOf(p->createChild(other, CString("row"), CString("r"), true, nullptr, nullptr)),
              "Object of invalid class created (child tag 'row', child name 'r').");
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(p->findChild(CString("r")), nullptr);
    EXPECT_EQ(p->childCount(), 2);
}

TEST_F(TypedLookups, aFailingLifeCycleLeavesTheChildForTheCaller)
{
    addCodeTemplate(*p, "row", "test:probe", {"", "", {{"gain", "bad"}}, {}});
    CProbe* row = nullptr;
    CError* error = x->createChild(row, CString("row"), CString("r"), true, nullptr, nullptr);
    EXPECT_EQ(messageOf(error), "Bad value 'gain'.");
    // Other than with a wrong class, the half-built child stays in the tree and in the out
    // pointer, and the caller has to destroy it.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->parent(), x);
    EXPECT_EQ(row->state(), CObject::kInitialized);
    row->destroyTree();
}

} // namespace zul
