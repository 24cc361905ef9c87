/*
 * Pins down how object paths are parsed and walked by findObject, findChild and resolveFullName.
 * The fixture builds two small trees, a main and a shared one, and table-driven cases compare the
 * object reached, shown as a label, with the expected one. Results depend on the start object and
 * on the global shared root, which the last test removes and puts back.
 */
#include "ObjectTestSupport.h"

namespace zul {

// root: a { b { c } }, x#1, x#2 (x itself removed); shared root: audio { gain }
class Paths : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        a = add("core:object", "a");
        b = add(*a, "core:object", "b");
        c = add(*b, "core:object", "c");
        // The first x must still exist while the other two are added, so that they become x#1 and
        // x#2; destroying it afterwards leaves a gap at index 0.
        CObject* removed = add("core:object", "x");
        x1 = add("core:object", "x");
        x2 = add("core:object", "x");
        removed->destroyTree();
        audio = add(*m_shared, "core:object", "audio");
        gain = add(*audio, "core:object", "gain");
    }

    // The object's label for the tables ("null" for none).
    std::string found(const CObject* from, const char* path)
    {
        CObject* object = from->findObject(CString(path));
        if (!object)
            return "null";
        // Both roots have an empty full name, so they get markers that keep them apart.
        if (object == m_root)
            return "<root>";
        if (object == m_shared)
            return "<shared>";
        return textOf(object->fullName());
    }

    CObject* a = nullptr;
    CObject* b = nullptr;
    CObject* c = nullptr;
    CObject* x1 = nullptr;
    CObject* x2 = nullptr;
    CObject* audio = nullptr;
    CObject* gain = nullptr;
};

TEST_F(Paths, findObjectFromADeepObject)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // The rows start at a.b. A leading dot means the start object and ^ goes one level up, while a
    // slash drops what stands before it and restarts at the root of the start object's tree:
    // 'shared::p/a' ends at a in the main tree. A sign after # counts along the existing siblings,
    // + from the first and - from the last, so 'x#-1' is x#1 here; an unsigned number must match
    // the index itself.
    const Case cases[] = {
        {"", "null"},
        {"a.b.c", "a.b.c"},
        {".c", "a.b.c"},
        {".", "a.b"},
        {"^", "a"},
        {"^^", "<root>"},
        {"^^^", "null"},
        {"^^.a", "a"},
        {"^.b", "a.b"},
        {"^b", "a.b"},
        {"^.b.c", "a.b.c"},
        {"a", "a"},
        {"a.", "null"},
        {"a..", "a"},
        {"a..b", "a.b"},
        {"a/", "null"},
        {"/a", "a"},
        {".c/a.b", "a.b"},
        {"shared::", "null"},
        {"shared::.", "<shared>"},
        {"shared::audio.gain", "audio.gain"},
        {"shared::p/a", "a"},
        {"missing", "null"},
        {"a.b.c.d", "null"},
        {"a.missing.c", "null"},
        {"x", "x#1"},
        {"x#1", "x#1"},
        {"x#2", "x#2"},
        {"x#0", "null"},
        {"x#-0", "x#2"},
        {"x#-1", "x#1"},
        {"x#-2", "null"},
        {"x#+0", "x#1"},
        {"x#+1", "x#2"},
        {"x#+2", "null"},
        {"x#+-1", "x#1"},
        {"x#-junk", "x#2"},
        {"x#7", "null"},
        {"x#0x2", "x#2"},
        {"x#", "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(b, c.path), c.expected) << c.path;
}

TEST_F(Paths, findObjectFromTheRoot)
{
    EXPECT_EQ(found(m_root, "^"), "null");
    EXPECT_EQ(found(m_root, "."), "<root>");
    EXPECT_EQ(found(m_root, ".a.b"), "a.b");
    EXPECT_EQ(found(m_shared, "audio"), "audio");
    EXPECT_EQ(found(gain, "^"), "audio");
    EXPECT_EQ(found(gain, "/audio"), "audio");
}

TEST_F(Paths, findChildSelectsByBaseAndIndex)
{
    EXPECT_EQ(m_root->findChild(CString("x")), x1);
    EXPECT_EQ(m_root->findChild(CString("x#-0")), x2);
    EXPECT_EQ(m_root->findChild(CString("x#+1")), x2);
    EXPECT_EQ(m_root->findChild(CString("x#+2")), nullptr);
    EXPECT_EQ(m_root->findChild(CString("x#7")), nullptr);
    EXPECT_EQ(m_root->findChild(CString().assignWide(u"x#2")), x2);
}

TEST_F(Paths, resolveFullNameNamesAlsoMissingObjects)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // An empty result stands both for a root and for a path that cannot be resolved, such as
    // '^^^'. Relative indices come back absolute: 'x#-0' gives x#2.
    const Case cases[] = {
        {"", ""},           {"m", "m"},
        {"a.m.n", "a.m.n"}, {".m.n", "a.b.m.n"},
        {"^", "a"},         {"^^", ""},
        {"^^^", ""},        {"^.q#3", "a.q#3"},
        {"a.", ""},         {"a..", "a"},
        {"a.b.c", "a.b.c"}, {"x#-0", "x#2"},
        {"shared::", ""},   {"shared::audio.q", "audio.q"},
        {"shared::.", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(b->resolveFullName(CString(c.path))), c.expected) << c.path;
    EXPECT_EQ(textOf(m_root->resolveFullName(CString("^"))), "");
    EXPECT_EQ(textOf(m_root->resolveFullName(CString("m"))), "m");
}

TEST_F(Paths, sharedPathsNeedASharedTree)
{
    CObject::setSharedRoot(nullptr);
    EXPECT_EQ(found(b, "shared::."), "null");
    EXPECT_EQ(textOf(b->resolveFullName(CString("shared::audio"))), "");
    CObject::setSharedRoot(m_shared);
    EXPECT_EQ(found(b, "shared::audio"), "audio");
}

} // namespace zul
