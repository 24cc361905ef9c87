/*
 * Checks the compiled form of object trees from both ends: compiled resources are compared with
 * bytes the writer produces, and trees built from resources, a file and damaged bytes are
 * inspected. Hand-made trees go from CCompiledTreeWriter through finished() into build(), which
 * fills a CTestRoot, while the events() log shows the life cycle steps taken. The fixture changes
 * global state, the resource index and the shared root, and puts the root back afterwards. Writer,
 * validator and builder must agree on the limits, since whatever the writer accepts has to build.
 */
#include "CompiledTreeTestSupport.h"
#include "Core/CCompiledObjectDefinition.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CCompiledTreeValidator.h"
#include "Core/CCompiledTreeWriter.h"
#include "Core/CFileWriter.h"
#include "Core/CResourceIndex.h"
#include "Core/CResourceReader.h"
#include "streamsTestResources.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace zul {
namespace {

using test::attrText;
using test::Bytes;
using test::CStreamsNode;
using test::CTestRoot;
using test::events;
using test::narrow;
using test::takeMessage;
using test::takeText;

Bytes resourceBytes(const char* name)
{
    CResourceReader reader;
    EXPECT_OK(reader.open(CString(name)));
    int64_t size = 0;
    EXPECT_OK(reader.getSize(size));
    const auto* data = static_cast<const uint8_t*>(reader.getDataPtr());
    return Bytes(data, data + size);
}

// Reads little-endian, so 4, 1, 0, 0 gives 260. The top byte is cast before the shift because it
// would otherwise be promoted to int, where a value of 128 or more shifted by 24 does not fit. The
// caller must make sure that at + 3 is inside the bytes.
uint32_t u32At(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Callers end the nodes they opened before they come here; the root needs no end() of its own.
Bytes finished(CCompiledTreeWriter& writer)
{
    test::CRecordingStream out;
    EXPECT_OK(writer.finish(out));
    return out.bytes;
}

// Several callers pass a temporary that dies while the root lives on, so the tree must not keep
// pointers into these bytes. The caller hands the returned error to EXPECT_OK, takeText or
// takeMessage.
CError* build(CObject& root, const Bytes& bytes)
{
    return CCompiledTreeBuilder::buildFromMemory(root, bytes.data(), static_cast<int64_t>(bytes.size()), false, true,
                                                 CString("test tree"));
}

class CompiledTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        CStreamsNode::registerOnce();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(streamsTestResources));
        events().clear();
        // With a shared tree present, trees built now stay open to run-time
        // children (as instance and editor trees do).
        m_previousShared = CObject::sharedRoot();
        CObject::setSharedRoot(&*m_shared);
    }
    void TearDown() override
    {
        // m_shared dies with the fixture, so the global pointer must leave it before that.
        CObject::setSharedRoot(m_previousShared);
        CResourceIndex::clear();
    }

    CTestRoot m_shared;
    CObject* m_previousShared = nullptr;
};

TEST_F(CompiledTree, theCompiledExampleHasThePinnedBytes)
{
    const Bytes bytes = resourceBytes("TreeExample.xml");
    // The data starts with the string count and the pool size, then the pool: a table of 4-byte
    // offsets followed by the texts. Offsets count from byte 8, so with 20 strings the table takes
    // 80 bytes and string 0 has offset 80, at byte 88.
    const uint32_t strings = u32At(bytes, 0);
    const uint32_t poolBytes = u32At(bytes, 4);
    EXPECT_EQ(strings, 20u);
    EXPECT_EQ(u32At(bytes, 8), 4 * strings); // string 0 right after the offset table...
    EXPECT_EQ(bytes[8 + 4 * strings], 0);    // ...is the empty string
    // A record is tag, name, kind, attribute count, pairs of name and value, child count, then the
    // children; these are 16-bit numbers except the one-byte kind. Here the root has 7 children;
    // the first has tag 1, name 2 and one child, which has tag 3, name 4 and the attribute 5 = 6.
    // The last four bytes open the root's second child, tag 1 and name 7.
    const Bytes root = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x01, 0x00, 0x02,
                        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x01,
                        0x00, 0x05, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x07, 0x00};
    ASSERT_GE(bytes.size(), 8 + poolBytes + root.size());
    EXPECT_EQ(Bytes(bytes.begin() + 8 + poolBytes, bytes.begin() + 8 + poolBytes + root.size()), root);
    // Strings are numbered in the order in which the records first use them, so index 1 is the
    // first child's tag and index 7 the second child's name.
    const char* texts[] = {"",   "core:object", "bs", "brushset", "brushes", "file", "../../../Gfx/Brushes/brushes.bs",
                           "pal"};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[8 + u32At(bytes, 8 + 4 * i)]), texts[i]);
}

TEST_F(CompiledTree, theCompilerMergesTemplatesIntoTheirUsers)
{
    // TreeTemplates.xml as the compiler must write it.
    CCompiledTreeWriter w;
    // The comparison at the end is byte for byte, and string numbers depend on the order of first
    // use, so the calls must follow the compiled document exactly. In the chains below the comma
    // operator guarantees evaluation from left to right.
    auto attr = [&](const char* name, const char* value) { EXPECT_OK(w.attribute(CString(name), CString(value))); };
    auto label = [&] {
        EXPECT_OK(w.beginChild(CString("streams:node"), CString("label")));
        attr("text", "caption & more");
        EXPECT_OK(w.end());
    };
    attr("root-attr", "r");
    EXPECT_OK(w.beginTemplate(CString("streams:button"), CString("streams:node")));
    attr("look", "flat"), attr("is-hidden", "false"), attr("caption", ""), label();
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginTemplate(CString("streams:big-button"), CString("streams:node")));
    attr("look", "big"), attr("is-hidden", "false"), attr("caption", ""), label();
    EXPECT_OK(w.end());
    // A user of a template is written out as a node of the template's base tag with the template's
    // attributes and children copied in. Its own value replaces the template's at the same place,
    // as with caption, and an attribute the template lacks, such as extra, follows the merged
    // ones.
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("ok")));
    attr("look", "flat"), attr("is-hidden", "false"), attr("caption", "OK"), label();
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("cancel")));
    attr("look", "big"), attr("is-hidden", "false"), attr("caption", ""), attr("extra", "1"), label();
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("group")));
    attr("is-hidden", "true"), attr("empty", "");
    EXPECT_OK(w.beginTemplate(CString("inner"), CString("streams:node")));
    attr("depth", "2");
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginTemplate(CString("inner"), CString("streams:node")));
    attr("depth", "3");
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("leaf")));
    CString euro;
    euro.assignWide(u"\u20AC\u00E9");
    EXPECT_OK(w.attribute(CString("text"), euro));
    EXPECT_OK(w.end());
    EXPECT_OK(w.end());
    EXPECT_EQ(resourceBytes("TreeTemplates.xml"), finished(w));
}

TEST_F(CompiledTree, theCompilerAddsDefaultAttributesByTag)
{
    // TreeDefaults.xml as the compiler must write it: own values first, then
    // the missing defaults of the nearest block; the blocks themselves vanish.
    CCompiledTreeWriter w;
    auto attr = [&](const char* name, const char* value) { EXPECT_OK(w.attribute(CString(name), CString(value))); };
    auto node = [&](const char* tag, const char* name) { EXPECT_OK(w.beginChild(CString(tag), CString(name))); };
    node("streams:node", "plain"), attr("look", "flat"), attr("is-hidden", "false");
    EXPECT_OK(w.end());
    node("streams:node", "own"), attr("look", "big"), attr("is-hidden", "false");
    EXPECT_OK(w.end());
    node("streams:leaf", "untouched");
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginTemplate(CString("streams:button"), CString("streams:node")));
    attr("caption", ""), attr("look", "flat"), attr("is-hidden", "false");
    EXPECT_OK(w.end());
    node("streams:node", "group"), attr("look", "flat"), attr("is-hidden", "false");
    node("streams:node", "nested"), attr("look", "later"), attr("depth", "2"), attr("is-hidden", "false");
    EXPECT_OK(w.end());
    // A template's users take the defaults of where they stand.
    node("streams:node", "ok"), attr("caption", "OK"), attr("look", "later"), attr("depth", "2");
    attr("is-hidden", "false");
    EXPECT_OK(w.end());
    EXPECT_OK(w.end());
    node("streams:other", "after"), attr("look", "flat"), attr("is-hidden", "false");
    EXPECT_OK(w.end());
    EXPECT_EQ(resourceBytes("TreeDefaults.xml"), finished(w));
}

TEST_F(CompiledTree, buildingRunsEachLifeCycleInDocumentOrder)
{
    CTestRoot root;
    ASSERT_OK(CCompiledTreeBuilder::createFromResource(*root, CString("TreeTemplates.xml"), true));
    EXPECT_EQ(attrText(*root, "root-attr"), "r");
    EXPECT_EQ(root->state(), CObject::kComplete);
    // Life cycles run depth first: a node's own init and attribute handlers come before its
    // children, its initChilds after them. The template nodes add no entries, and ok has no
    // is-hidden entry because its value is false, while group's true reaches the handler.
    const std::vector<std::string> expected = {
        "ok init",     "ok look",         "ok.label init",     "ok.label initChilds",     "ok initChilds",
        "cancel init", "cancel look",     "cancel.label init", "cancel.label initChilds", "cancel initChilds",
        "group init",  "group is-hidden", "group.leaf init",   "group.leaf initChilds",   "group initChilds"};
    EXPECT_EQ(events(), expected);

    CObject* ok = root->findObject(CString("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(narrow(ok->tag()), "streams:node");
    EXPECT_EQ(ok->state(), CObject::kComplete);
    // "false" is stored as the int 0 without its handler; "" as an empty text.
    const CAttrValue* hidden = ok->attrs().findValue(CString("is-hidden"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->kind(), CAttrValue::kInt);
    // The fallback is true, so false can come only from the stored value.
    EXPECT_FALSE(ok->getAttrBool(CString("is-hidden"), true));
    EXPECT_EQ(attrText(*ok, "caption"), "OK");
    CObject* group = root->findObject(CString("group"));
    ASSERT_NE(group, nullptr);
    const CAttrValue* empty = group->attrs().findValue(CString("empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->kind(), CAttrValue::kString);
    EXPECT_EQ(attrText(*root->findObject(CString("group.leaf")), "text"), "\xAC\xE9"); // low bytes of U+20AC U+00E9
    EXPECT_TRUE(root->findObject(CString("group.leaf"))->getAttrStringCopy(CString("text")).isWide());
}

TEST_F(CompiledTree, templateNodesKeepTheirBlobsUnparsed)
{
    CTestRoot root;
    ASSERT_OK(CCompiledTreeBuilder::createFromResource(*root, CString("TreeTemplates.xml"), true));
    const Bytes resource = resourceBytes("TreeTemplates.xml");
    for (const char* name : {"streams:button", "streams:big-button"}) {
        CObject* node = root->findTemplate(CString(name));
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->state(), CObject::kComplete);
        // The template's label is not a child object; it exists just as bytes in the blob.
        EXPECT_EQ(node->childCount(), 0);
        EXPECT_EQ(narrow(node->definition()->baseTag()), "streams:node");
        auto* definition = dynamic_cast<CCompiledObjectDefinition*>(node->definition());
        ASSERT_NE(definition, nullptr);
        EXPECT_TRUE(definition->isBorrowed());
        const uint8_t* blob = definition->blob();
        // A second reader gives the address of the resource data itself; the vector named resource
        // is a copy at another address and serves just for the size.
        CResourceReader reader;
        ASSERT_OK(reader.open(CString("TreeTemplates.xml")));
        const auto* data = static_cast<const uint8_t*>(reader.getDataPtr());
        EXPECT_TRUE(blob > data && blob < data + resource.size());   // in place, not copied
        // Negative indices reach the template record's fields in front of the blob: 4 bytes of
        // length, 2 of base tag and the kind byte. They can be read only because the blob lies in
        // place within the resource.
        EXPECT_EQ(blob[-7], 1);                                      // behind the kind, base tag and length
        EXPECT_EQ(blob[0] | blob[1] << 8, blob[-6] | blob[-5] << 8); // the base tag again
        EXPECT_EQ(blob[2] | blob[3], 0);                             // and an empty name
    }
    // Of two templates with one name under one parent the later one counts.
    CObject* group = root->findObject(CString("group"));
    CObject* inner = nullptr;
    ASSERT_OK(group->createChild(inner, CString("inner"), CString("x"), true, nullptr, nullptr));
    EXPECT_EQ(attrText(*inner, "depth"), "3");
}

TEST_F(CompiledTree, runTimeChildrenAreBuiltFromTheTemplates)
{
    CTestRoot root;
    ASSERT_OK(CCompiledTreeBuilder::createFromResource(*root, CString("TreeTemplates.xml"), true));
    events().clear();
    CStreamsNode* big = nullptr;
    ASSERT_OK(root->createChild(big, CString("streams:big-button"), CString("dyn"), true, nullptr, nullptr));
    EXPECT_EQ(narrow(big->tag()), "streams:node");
    EXPECT_EQ(attrText(*big, "look"), "big");
    EXPECT_EQ(attrText(*big, "caption"), "");
    ASSERT_NE(big->findObject(CString(".label")), nullptr);
    EXPECT_EQ(attrText(*big->findObject(CString(".label")), "text"), "caption & more");
    EXPECT_EQ(events(), (std::vector<std::string>{"dyn init", "dyn look", "dyn.label init", "dyn.label initChilds",
                                                  "dyn initChilds"}));
}

TEST_F(CompiledTree, aTreeReadFromAFileCopiesItsTemplates)
{
    const char* name = "streams-test-tree.bin";
    const Bytes bytes = resourceBytes("TreeTemplates.xml");
    {
        // The inner scope ends the writer's life before the builder opens the file.
        CFileWriter writer;
        ASSERT_OK(writer.open(CString(name), 0, false));
        ASSERT_OK(writer.write(bytes.data(), static_cast<int32_t>(bytes.size())));
    }
    CTestRoot root;
    ASSERT_OK(CCompiledTreeBuilder::createFromResource(*root, CString(name), true));
    std::remove(name);
    auto* definition =
        dynamic_cast<CCompiledObjectDefinition*>(root->findTemplate(CString("streams:button"))->definition());
    ASSERT_NE(definition, nullptr);
    EXPECT_FALSE(definition->isBorrowed());
    CObject* child = nullptr; // the file's bytes are gone; the copy serves
    ASSERT_OK(root->createChild(child, CString("streams:button"), CString("late"), true, nullptr, nullptr));
    EXPECT_EQ(attrText(*child, "look"), "flat");
    EXPECT_NE(child->findObject(CString(".label")), nullptr);
}

TEST_F(CompiledTree, twoBuildsOfOneResourceShareNothingButTheBlobBytes)
{
    CTestRoot first, second;
    ASSERT_OK(CCompiledTreeBuilder::createFromResource(*first, CString("TreeTemplates.xml"), true));
    ASSERT_OK(CCompiledTreeBuilder::createFromResource(*second, CString("TreeTemplates.xml"), true));
    ASSERT_EQ(first->childCount(), second->childCount());
    for (int i = 0; i < first->childCount(); ++i)
        EXPECT_NE(first->childAt(i), second->childAt(i));
    auto blobOf = [](CObject& root) {
        return static_cast<CCompiledObjectDefinition*>(root.findTemplate(CString("streams:button"))->definition())
            ->blob();
    };
    EXPECT_NE(first->findTemplate(CString("streams:button")), second->findTemplate(CString("streams:button")));
    // Both definitions point to the same address in the resource, so neither may change or free
    // the bytes.
    EXPECT_EQ(blobOf(*first), blobOf(*second));
}

TEST_F(CompiledTree, aChildThatFailsIsDestroyedAndTheReportNamesEveryLevel)
{
    CCompiledTreeWriter w;
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("first")));
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("a")));
    // b1 completes before b2 fails on its look value, and goes down with a although nothing was
    // wrong with it.
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("b1")));
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("b2")));
    EXPECT_OK(w.attribute(CString("x"), CString("1")));
    EXPECT_OK(w.attribute(CString("y"), CString("2")));
    EXPECT_OK(w.attribute(CString("look"), CString("bad")));
    EXPECT_OK(w.end());
    EXPECT_OK(w.end());
    CTestRoot root;
    const std::string report = takeText(build(*root, finished(w)));
    EXPECT_EQ(report.substr(0, report.find('\n')), "Bad look.");
    EXPECT_NE(report.find(" ) // a.b2\n"), std::string::npos) << report;
    EXPECT_NE(report.find("CCompiledTreeBuilder.cpp( "), std::string::npos) << report;
    EXPECT_NE(report.find(" ) // a\n"), std::string::npos) << report;
    // Each level destroys its failing child and keeps the ones built before.
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(narrow(root->childAt(0)->fullName()), "first");
    EXPECT_EQ(root->findObject(CString("a")), nullptr);
    EXPECT_NE(std::find(events().begin(), events().end(), "a.b1 initChilds"), events().end());
}

// The small tree the malformed cases damage, with the offsets of its fields.
struct SmallTree {
    Bytes bytes;
    size_t records; // offset of the root record
};

SmallTree smallTree()
{
    CCompiledTreeWriter w;
    EXPECT_OK(w.beginChild(CString("streams:node"), CString("a")));
    EXPECT_OK(w.attribute(CString("look"), CString("flat")));
    EXPECT_OK(w.end());
    EXPECT_OK(w.beginTemplate(CString("t"), CString("streams:node")));
    EXPECT_OK(w.attribute(CString("look"), CString("flat")));
    EXPECT_OK(w.end());
    SmallTree tree{finished(w), 0};
    tree.records = 8 + u32At(tree.bytes, 4);
    return tree;
}

TEST_F(CompiledTree, theWriterLaysRecordsOutAsTheFormatSays)
{
    const SmallTree tree = smallTree();
    EXPECT_EQ(u32At(tree.bytes, 0), 7u);                           // "", streams:node, a, look, flat, template, t
    // A template record has kind 1, then the base tag and a 32-bit length in place of attributes
    // and children. Its blob is a full record again, with name 0: 2 bytes of tag, 2 of name, 1 of
    // kind, 2 of attribute count, 4 for the pair and 2 of child count make 13.
    const Bytes records = {0, 0, 0, 0, 0, 0, 0, 2,  0,             // root: no attributes, two children
                           1, 0, 2, 0, 0, 1, 0, 3,  0, 4, 0, 0, 0, // a: look = flat
                           5, 0, 6, 0, 1, 1, 0, 13, 0, 0, 0,       // template t of streams:node, 13 bytes
                           1, 0, 0, 0, 0, 1, 0, 3,  0, 4, 0, 0, 0};
    EXPECT_EQ(Bytes(tree.bytes.begin() + static_cast<long>(tree.records), tree.bytes.end()), records);
}

TEST_F(CompiledTree, damagedResourcesBuildNothing)
{
    const SmallTree tree = smallTree();
    const size_t r = tree.records;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    auto put16 = [](Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    // Offsets count from r, the start of the records: the root takes 9 bytes, a the next 13, and
    // the template record starts at r + 22, so its length is at r + 29, its blob at r + 33 and the
    // blob's kind at r + 37. Several values sit right at a limit: 7 strings allow indices up to 6,
    // and r - 8 is the first offset behind the texts. The offset table needs 28 bytes, so a pool
    // of 20 is too small.
    const Case cases[] = {
        {"string count beyond u16", [&](Bytes& b) { put32(b, 0, 65537); }, "more strings than indices can reach"},
        {"pool beyond the data", [&](Bytes& b) { put32(b, 4, 100000); }, "pool size does not match the data"},
        {"pool smaller than its table", [&](Bytes& b) { put32(b, 4, 20); }, "pool size does not match the data"},
        {"unterminated texts", [&](Bytes& b) { b[r - 1] = 'x'; }, "texts not terminated"},
        {"offset into the table", [&](Bytes& b) { put32(b, 12, 4); }, "string offset outside the texts"},
        {"offset past the texts", [&](Bytes& b) { put32(b, 12, static_cast<uint32_t>(r - 8)); },
         "string offset outside the texts"},
        {"child tag beyond the pool", [&](Bytes& b) { put16(b, r + 9, 7); }, "string index beyond the pool"},
        {"attribute value beyond the pool", [&](Bytes& b) { put16(b, r + 18, 0xFFFF); },
         "string index beyond the pool"},
        {"more children than records", [&](Bytes& b) { put16(b, r + 7, 3); }, "record cut short"},
        {"more attributes than data", [&](Bytes& b) { put16(b, r + 14, 40); }, nullptr},
        {"template longer than the data", [&](Bytes& b) { put32(b, r + 29, 14); }, "template length beyond the data"},
        {"template shorter than its record", [&](Bytes& b) { put32(b, r + 29, 12); }, "record cut short"},
        {"template blob of another kind", [&](Bytes& b) { b[r + 37] = 1; }, "template blob of another kind"},
        {"a byte after the root", [&](Bytes& b) { b.push_back(0); }, "bytes after the last record"},
    };
    for (const Case& c : cases) {
        Bytes bytes = tree.bytes;
        c.damage(bytes);
        CTestRoot root;
        const std::string message = takeMessage(build(*root, bytes));
        // A case without a reason checks just the general message: with 40 attributes claimed,
        // later bytes are taken for pairs, and which check refuses them first is left open.
        EXPECT_NE(message.find(c.reason ? c.reason : "Malformed compiled object tree"), std::string::npos)
            << c.what << ": " << message;
        // The root stays empty even where the child a is intact and the damage lies behind it.
        EXPECT_EQ(root->childCount(), 0) << c.what;
        EXPECT_TRUE(root->attrs().isEmpty()) << c.what;
    }
}

TEST_F(CompiledTree, truncatedResourcesBuildNothing)
{
    const SmallTree tree = smallTree();
    for (size_t cut = 0; cut < tree.bytes.size(); ++cut) {
        CTestRoot root;
        const Bytes bytes(tree.bytes.begin(), tree.bytes.begin() + static_cast<long>(cut));
        EXPECT_NE(takeMessage(build(*root, bytes)), "") << cut;
        EXPECT_EQ(root->childCount(), 0) << cut;
    }
}

TEST_F(CompiledTree, nestingBeyondTheLimitIsRefusedByWriterAndReader)
{
    CCompiledTreeWriter writer;
    std::string refusal;
    for (int depth = 0; depth < 300 && refusal.empty(); ++depth)
        refusal = takeMessage(writer.beginChild(CString("streams:node"), CString("n")));
    EXPECT_EQ(refusal, "Object tree nested deeper than readers accept.");

    // The same nesting written by hand: each level one child of the next.
    Bytes bytes = {2, 0, 0, 0, 11, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0, 'n', 0};
    const Bytes level = {0, 0, 0, 1, 0, 1, 0, 1, 0}; // kind, A = 0, C = 1, child tag 1, name 1
    // The header above says 2 strings and 11 pool bytes: 8 of offsets plus the empty text and 'n'
    // with their terminators. These four zeros are the root's tag and name. The last two fields of
    // each level are the tag and name of the next one, so the levels chain, and the final five
    // bytes are the kind and two zero counts of the innermost node.
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    for (int i = 0; i < 300; ++i)
        bytes.insert(bytes.end(), level.begin(), level.end());
    bytes.insert(bytes.end(), {0, 0, 0, 0, 0});
    CTestRoot root;
    EXPECT_NE(takeMessage(build(*root, bytes)).find("nesting too deep"), std::string::npos);
    EXPECT_EQ(root->childCount(), 0);
}

TEST_F(CompiledTree, theWriterRefusesWhatReadersCannotTake)
{
    CCompiledTreeWriter writer;
    EXPECT_OK(writer.beginChild(CString("streams:node"), CString("a")));
    EXPECT_OK(writer.beginChild(CString("streams:node"), CString("b")));
    EXPECT_OK(writer.end());
    // The record has its attributes in front of the child count, so they cannot follow once a
    // child has been written.
    EXPECT_EQ(takeMessage(writer.attribute(CString("late"), CString("1"))),
              "Attributes must precede the node's children.");
    EXPECT_OK(writer.end());
    EXPECT_EQ(takeMessage(writer.end()), "No open node to end.");
    CCompiledTreeWriter many;
    std::string refusal;
    // Each pass adds two new strings, so 65536 are used up after at most 32768 passes, well before
    // the loop ends.
    for (int i = 0; i < 70000 && refusal.empty(); ++i)
        refusal = takeMessage(many.attribute(CString::fromInt(2 * i), CString::fromInt(2 * i + 1)));
    EXPECT_EQ(refusal, "More than 65536 different strings in one compiled object tree.");
}

// Counts descendants, without the object itself. A template node counts as one, whatever its blob
// holds, because the blob makes no child objects.
int objectsBelow(const CObject& object)
{
    int count = 0;
    for (int i = 0; i < object.childCount(); ++i)
        count += 1 + objectsBelow(*object.childAt(i));
    return count;
}

// Templates nest two reader levels at a time (the template node, then its
// blob), so a chain of them reaches the limit at half the depth of children.
TEST_F(CompiledTree, nestedTemplatesAreRefusedWhereTheReaderWouldRefuseThem)
{
    CCompiledTreeWriter writer;
    ASSERT_OK(writer.beginChild(CString("streams:node"), CString("outer")));
    int open = 1;
    std::string refusal;
    while (open < 300 && refusal.empty()) {
        refusal = takeMessage(writer.beginTemplate(CString("t"), CString("streams:node")));
        open += refusal.empty() ? 1 : 0;
    }
    EXPECT_EQ(refusal, "Object tree nested deeper than readers accept.");
    // outer takes one level and each template two. With a limit of 9, for example, (9 - 1) / 2 = 4
    // templates would fit.
    EXPECT_EQ(open - 1, (CCompiledTreeValidator::kMaxDepth - 1) / 2);
    while (open-- > 0)
        ASSERT_OK(writer.end());
    const Bytes bytes = finished(writer);
    CTestRoot root;
    EXPECT_OK(build(*root, bytes));
    EXPECT_EQ(objectsBelow(*root), 2); // "outer" and its template; the rest is the template's blob
}

// A refused step writes and counts nothing, so a caller that goes on and
// finishes gets a tree that builds, without the refused part.
TEST_F(CompiledTree, aRefusedChildLeavesNoTraceInTheTree)
{
    CCompiledTreeWriter writer;
    int open = 0;
    while (takeMessage(writer.beginChild(CString("streams:node"), CString("n"))).empty())
        ++open;
    EXPECT_EQ(open, CCompiledTreeValidator::kMaxDepth);
    EXPECT_EQ(takeMessage(writer.beginTemplate(CString("t"), CString("streams:node"))),
              "Object tree nested deeper than readers accept.");
    // Still allowed, since the refused child and template do not count as children, after which
    // attributes would be refused.
    ASSERT_OK(writer.attribute(CString("look"), CString("deepest")));
    while (open-- > 0)
        ASSERT_OK(writer.end());
    CTestRoot root;
    EXPECT_OK(build(*root, finished(writer)));
    EXPECT_EQ(objectsBelow(*root), CCompiledTreeValidator::kMaxDepth);
}

// Whatever a caller does, refusals included, what finish writes validates
// and builds into exactly the objects the writer accepted.
TEST_F(CompiledTree, whatTheWriterAcceptsAlwaysBuilds)
{
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    uint32_t state = 2024;
    // A linear congruential step modulo 2 to the 32nd. The low bits of such numbers repeat after
    // few steps, so the shift drops eight of them. range must not be 0.
    auto next = [&](uint32_t range) { return ((state = state * 1664525u + 1013904223u) >> 8) % range; };
    const CString tag("streams:node");
    for (int round = 0; round < 12; ++round) {
        CCompiledTreeWriter writer;
        std::vector<bool> open; // per open node: whether it lies in a template's blob
        int expectedObjects = 0;
        const int steps = 300 + static_cast<int>(next(400));
        for (int step = 0; step < steps; ++step) {
            // Dives first, towards the nesting limit, then wanders.
            const bool dive = step < steps / 2;
            const uint32_t pick = next(100);
            const bool inBlob = !open.empty() && open.back();
            const CString name = CString::fromInt(step);
            // Of 100 picks a dive gives on average 55 children, 20 templates, 15 attributes and 10
            // ends, so the depth grows fast; later it is 30, 15, 25 and 30.
            if (pick < (dive ? 55u : 30u)) {
                if (takeMessage(writer.beginChild(tag, name)).empty()) {
                    open.push_back(inBlob);
                    expectedObjects += inBlob ? 0 : 1;
                }
            } else if (pick < (dive ? 75u : 45u)) {
                if (takeMessage(writer.beginTemplate(name, tag)).empty()) {
                    // Whatever is opened inside a template belongs to its blob, however deep, so
                    // the flag is true here and children hand it down. The template node itself is
                    // an object unless it lies in a blob too.
                    open.push_back(true);
                    expectedObjects += inBlob ? 0 : 1;
                }
            } else if (pick < (dive ? 90u : 70u)) {
                takeMessage(writer.attribute(CString("x").append(name), CString("v")));
            } else if (takeMessage(writer.end()).empty()) {
                open.pop_back();
            }
        }
        for (; !open.empty(); open.pop_back())
            ASSERT_OK(writer.end());
        CTestRoot root;
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_OK(build(*root, finished(writer)));
        EXPECT_EQ(objectsBelow(*root), expectedObjects);
    }
}

TEST_F(CompiledTree, aMissingResourceReportsTheFileError)
{
    CTestRoot root;
    // With no resource of that name the reader tries a file, so the message is about the file, and
    // the report also names the reader.
    const std::string report = takeText(CCompiledTreeBuilder::createFromResource(*root, CString("NoSuch.xml"), true));
    EXPECT_EQ(report.substr(0, report.find('\n')), "Unable to open file 'NoSuch.xml' for reading (error 2, flags 0).");
    EXPECT_NE(report.find("CResourceReader"), std::string::npos);
}

} // namespace
} // namespace zul
