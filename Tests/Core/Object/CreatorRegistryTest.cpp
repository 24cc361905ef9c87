/*
 * Checks how tags are bound to create functions and member tables, and what an object gets from
 * its tag. Registering a tag builds a class info by running the member-table function, and
 * addChild later looks the tag up to create the object and give it that class info. The registry
 * is shared by the whole process and keeps its entries between tests, so tests that register
 * something use tags of their own, next to the test classes the fixture registers once.
 */
#include "ObjectTestSupport.h"

namespace zul {

namespace {

// Stands in for a create function that ran out of memory.
CObject* createNothing(CClassInfo*)
{
    return nullptr;
}

int g_memberTableCalls = 0;
// Counts its runs and then declares the base members, so the class info it fills is still a usable
// one.
void countingMembers(CClassInfo* info)
{
    ++g_memberTableCalls;
    CObject::declareMembers(info);
}

} // namespace

using CreatorRegistry = ObjectTest;

TEST_F(CreatorRegistry, aTagRegisteredTwiceIsRefusedAndTheFirstEntryStays)
{
    const CString tag("test:twice");
    ASSERT_EQ(CObject::registerCreator(tag, &createObjectOf<CProbe>, &CProbe::declareMembers), nullptr);
    const CCreatorEntry* first = CCreatorRegistry::find(tag);
    ASSERT_NE(first, nullptr);
    CClassInfo* firstInfo = first->classInfo;
    // Taken after the first registration, so the one extra class info expected at the end comes
    // from the refused call, even though the entry keeps its first class info.
    int infos = CCreatorRegistry::classInfoCount();

    CError* error = CObject::registerCreator(tag, &createObjectOf<COtherObject>, &CObject::declareMembers);
    ASSERT_NE(error, nullptr);
    ASSERT_EQ(error->lineCount(), 2);
    // The file name must start right after the last slash. With no slash rfind gives npos, and
    // adding 1 wraps to 0, so the name must then open the line. If the name is absent, find gives
    // npos and the check fails.
    EXPECT_EQ(textOf(error->line(1)).find("CObject.cpp( "), textOf(error->line(1)).rfind('/') + 1);
    EXPECT_EQ(messageOf(error), "Creator for 'test:twice' has already been registered.");
    EXPECT_EQ(CCreatorRegistry::find(tag)->classInfo, firstInfo);
    EXPECT_EQ(CCreatorRegistry::find(tag)->create, &createObjectOf<CProbe>);
    EXPECT_EQ(CCreatorRegistry::classInfoCount(), infos + 1);
}

TEST_F(CreatorRegistry, aRecordWithoutFunctionsIsRefused)
{
    // messageOf returns an empty text for a null error, so a registration that was wrongly
    // accepted fails the comparison instead of crashing.
    EXPECT_EQ(messageOf(CObject::registerCreator(CString("test:no-create"), nullptr, &CObject::declareMembers)),
              "Creator for 'test:no-create' has no create or member-table function.");
    EXPECT_EQ(messageOf(CObject::registerCreator(CString("test:no-members"), &createObjectOf<CObject>, nullptr)),
              "Creator for 'test:no-members' has no create or member-table function.");
    EXPECT_EQ(CCreatorRegistry::find(CString("test:no-create")), nullptr);
    EXPECT_EQ(CCreatorRegistry::find(CString("test:no-members")), nullptr);
}

TEST_F(CreatorRegistry, aTableIsRegisteredUpToItsClosingRecord)
{
    g_memberTableCalls = 0;
    // The last record stands behind the closing one and must never be reached, so the member-table
    // function runs twice, not three times.
    const CCreatorRecord table[] = {
        {"test:table-a", &createObjectOf<CProbe>, &countingMembers},
        {"test:table-b", &createObjectOf<CProbe>, &countingMembers},
        ZUL_CREATOR_TABLE_END,
        {"test:table-after-end", &createObjectOf<CProbe>, &countingMembers},
    };
    ASSERT_EQ(CCreatorRegistry::registerTable(table), nullptr);
    EXPECT_EQ(g_memberTableCalls, 2);
    EXPECT_NE(CCreatorRegistry::find(CString("test:table-a")), nullptr);
    EXPECT_NE(CCreatorRegistry::find(CString("test:table-b")), nullptr);
    EXPECT_EQ(CCreatorRegistry::find(CString("")), nullptr);
    EXPECT_EQ(CCreatorRegistry::find(CString("test:table-after-end")), nullptr);
}

TEST_F(CreatorRegistry, aDuplicateInATableStopsTheTableThere)
{
    // The fixture has already registered test:probe, so the second record fails. The record before
    // it stays registered, as nothing is rolled back, and the one after it is not tried.
    const CCreatorRecord table[] = {
        {"test:dup-before", &createObjectOf<CProbe>, &CProbe::declareMembers},
        {"test:probe", &createObjectOf<CProbe>, &CProbe::declareMembers},
        {"test:dup-after", &createObjectOf<CProbe>, &CProbe::declareMembers},
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(table)),
              "Creator for 'test:probe' has already been registered.");
    EXPECT_NE(CCreatorRegistry::find(CString("test:dup-before")), nullptr);
    EXPECT_EQ(CCreatorRegistry::find(CString("test:dup-after")), nullptr);
}

TEST_F(CreatorRegistry, aDerivedDeclarationReplacesTheBaseHandlerOnlyForTheDerivedClass)
{
    const CClassInfo* base = CCreatorRegistry::find(CString("test:probe"))->classInfo;
    const CClassInfo* derived = CCreatorRegistry::find(CString("test:derived"))->classInfo;
    const CString level("level");
    ASSERT_NE(base->findAttrHandler(level), nullptr);
    ASSERT_NE(derived->findAttrHandler(level), nullptr);
    // The derived class declares the base members first and then level again, so the later
    // declaration wins, but only in its own class info. The handler for gain is not redeclared and
    // stays the same one in both.
    EXPECT_NE(base->findAttrHandler(level), derived->findAttrHandler(level));
    EXPECT_EQ(base->findAttrHandler(CString("gain")), derived->findAttrHandler(CString("gain")));

    CObject* probe = add("test:probe", "p");
    CObject* derivedProbe = add("test:derived", "d");
    journal().clear();
    delete probe->setAttrString(level, CString("1"), true);
    delete derivedProbe->setAttrString(level, CString("2"), true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"p level=1", "d derived-level=2"}));
}

TEST_F(CreatorRegistry, tagsSharingFunctionsGetDistinctClassInfosOfTheSameContent)
{
    const CClassInfo* frame = CCreatorRegistry::find(CString("test:frame"))->classInfo;
    const CClassInfo* shadow = CCreatorRegistry::find(CString("test:shadow"))->classInfo;
    EXPECT_NE(frame, shadow);
    EXPECT_EQ(frame->attrHandlers().count(), shadow->attrHandlers().count());
    // Finding each handler of frame in shadow, together with the equal counts, shows that neither
    // has a handler the other lacks.
    for (auto entry = frame->attrHandlers().begin(); entry; entry.next())
        EXPECT_EQ(shadow->findAttrHandler(entry.key()), entry.value()) << textOf(entry.key());
    // Both tags use the same create function, so the class info must come from the tag and not
    // from the C++ class.
    EXPECT_EQ(add("test:shadow", "s")->classInfo(), shadow);
}

TEST_F(CreatorRegistry, anObjectOfAnUnknownTagAnswersOnlyReleaseChildBridged)
{
    CObject* plain = add("test:unknown-tag", "u");
    // Objects of unknown tags share one default class info, which has no attribute handlers and a
    // single message.
    EXPECT_EQ(plain->classInfo(), &CCreatorRegistry::defaultClassInfo());
    EXPECT_TRUE(plain->classInfo()->attrHandlers().isEmpty());
    ASSERT_EQ(plain->messageMap()->count(), 1);
    const CMessageEntry* entry = plain->classInfo()->findMessageHandler(CString("release-child-bridged"));
    ASSERT_NE(entry, nullptr);
    // The entry takes attributes, so only the function pointer with attributes is set and the
    // plain one stays null.
    EXPECT_EQ(entry->takesAttrs, 1);
    EXPECT_NE(entry->withAttrs, nullptr);
    EXPECT_EQ(entry->plain, nullptr);
}

TEST_F(CreatorRegistry, theCoreTableCreatesPlainObjects)
{
    for (const char* tag : {"core:object", "ui:state-data", "ui:textview-p"}) {
        const CCreatorEntry* entry = CCreatorRegistry::find(CString(tag));
        ASSERT_NE(entry, nullptr) << tag;
        CObject* object = add(tag, "o");
        EXPECT_EQ(object->classInfo(), entry->classInfo) << tag;
        // Compares addresses: the object points into the registered class info and has no message
        // map of its own.
        EXPECT_EQ(object->messageMap(), &entry->classInfo->messageHandlers()) << tag;
        // typeid compares the exact class, so an object of a derived class would fail here, which
        // a dynamic_cast would let through.
        EXPECT_EQ(typeid(*object), typeid(CObject)) << tag;
        EXPECT_EQ(textOf(object->tag()), tag);
        object->destroyTree();
    }
    // A registered tag must not cause the log line that an unknown one does.
    EXPECT_TRUE(m_log.empty());
}

TEST_F(CreatorRegistry, aCreateFunctionWithoutMemoryIsReportedAndNothingIsAttached)
{
    ASSERT_EQ(CObject::registerCreator(CString("test:no-memory"), &createNothing, &CObject::declareMembers), nullptr);
    // Just a recognisable non-null address, which the test compares and never dereferences. It
    // shows that addChild leaves the output argument alone on failure.
    CObject* child = reinterpret_cast<CObject*>(&g_memberTableCalls);
    CObject* untouched = child;
    EXPECT_EQ(messageOf(m_root->addChild(child, CString("test:no-memory"), CString("x"), false)),
              "Unable to create an object for tag 'test:no-memory'.");
    EXPECT_EQ(child, untouched);
    EXPECT_EQ(m_root->childCount(), 0);
    // The failed child must not leave its name behind in the lookup either.
    EXPECT_EQ(m_root->findChild(CString("x")), nullptr);
}

} // namespace zul
