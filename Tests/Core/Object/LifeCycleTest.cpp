/*
 * Checks the order in which objects are built, initialised and torn down, and that links between
 * them are cut when one of them dies. Most tests use the probe class, which writes its life-cycle
 * calls and attribute changes to a journal shared by the process, so a test clears the journal and
 * compares it with the exact sequence expected. Construction runs init, createChilds, the children
 * and then initChilds, while destruction runs deinit on the parent before its children go. Several
 * tests prove their point only under the sanitizers, which report an access to a freed object.
 */
#include "Core/BlockPoisoning.h"
#include "ObjectTestSupport.h"

#include "Core/CCompiledTreeBuilder.h"
#include "Core/CCompiledTreeWriter.h"
#include "Core/CDataBlock.h"
#include "Core/CMemoryWriteBuffer.h"

namespace zul {

using LifeCycle = ObjectTest;

namespace {

// Takes a sibling down with it, as some classes do with their helpers.
class CGreedy : public CObject {
public:
    // Not owned, and may be null. If set, it must still be alive when deinit runs, because deinit
    // destroys it.
    CObject* victim = nullptr;
    void deinit() override
    {
        CObject::deinit();
        if (victim)
            victim->destroyTree();
    }
};

} // namespace

// The order comes from the tree builder the product uses, reading a compiled
// description, and from createChild with one of its templates.
TEST_F(LifeCycle, aDescribedTreeIsBuiltInOrderWithHandlersQueuedUntilCreateChilds)
{
    // Describes a panel with the children knob and label, and a template dial with one child cap.
    // Each beginChild or beginTemplate needs its own end, which is why the leaves are closed on
    // the line that opens them.
    CCompiledTreeWriter w;
    auto attr = [&w](const char* name, const char* value) {
        EXPECT_EQ(w.attribute(CString(name), CString(value)), nullptr);
    };
    auto child = [&w](const char* tag, const char* name) {
        EXPECT_EQ(w.beginChild(CString(tag), CString(name)), nullptr);
    };
    auto end = [&w] { EXPECT_EQ(w.end(), nullptr); };
    child("test:probe", "panel");
    // Written as b, then a, so that the reversed order in the journal can be told apart from the
    // written one.
    attr("b", "2"), attr("a", "1");
    child("test:probe", "knob"), attr("level", "0.5"), end();
    child("test:probe", "label"), end();
    end();
    ASSERT_EQ(w.beginTemplate(CString("dial"), CString("test:probe")), nullptr);
    attr("level", "0.7");
    child("test:probe", "cap"), end();
    end();
    CMemoryWriteBuffer out;
    ASSERT_EQ(w.finish(out), nullptr);
    CDataBlock compiled;
    ASSERT_EQ(out.moveTo(compiled, false), nullptr);
    ASSERT_EQ(CCompiledTreeBuilder::buildFromMemory(*m_root, compiled.data(), compiled.size(), false, false,
                                                    CString("life cycle")),
              nullptr);
    // The probe notes createChilds before it calls the base class, so the attribute lines that
    // follow show the queued handlers running inside the base call. A child goes through its whole
    // life cycle before the next one starts, and the parent's initChilds comes last.
    EXPECT_EQ(journal(), (std::vector<std::string>{
                             "panel init",
                             "panel createChilds",
                             "panel a=1", // queued handlers run newest first
                             "panel b=2",
                             "panel.knob init",
                             "panel.knob createChilds",
                             "panel.knob level=0.5",
                             "panel.knob initChilds",
                             "panel.label init",
                             "panel.label createChilds",
                             "panel.label initChilds",
                             "panel initChilds",
                         }));
    CObject* panel = m_root->findChild(CString("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->state(), CObject::kComplete);
    EXPECT_EQ(panel->findChild(CString("knob"))->state(), CObject::kComplete);
    EXPECT_FALSE(panel->isReadOnly());

    journal().clear();
    CObject* dial = nullptr;
    ASSERT_EQ(m_root->createChild(dial, CString("dial"), CString("d"), true, nullptr, nullptr), nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string>{"d init", "d createChilds", "d level=0.7", "d.cap init",
                                                   "d.cap createChilds", "d.cap initChilds", "d initChilds"}));
    // createChild stops after initChilds and leaves the step to kComplete to its caller, while the
    // child built from the template's description is already complete.
    EXPECT_EQ(dial->state(), CObject::kChildsInitialized);
    EXPECT_EQ(dial->findChild(CString("cap"))->state(), CObject::kComplete);
}

TEST_F(LifeCycle, destroyTreeRunsDeinitFirstAndDestroysChildrenLastFirst)
{
    CObject* parent = add("test:probe", "p");
    CObject* first = add(*parent, "test:probe", "first");
    add(*first, "test:probe", "leaf");
    add(*parent, "test:probe", "second");
    journal().clear();
    parent->destroyTree();
    // A parent's deinit runs while its children still exist, and its destructor after they are
    // gone. The children go from last to first, each with its whole subtree. The labels also show
    // that the full name can still be read in the destructor.
    EXPECT_EQ(journal(), (std::vector<std::string>{
                             "p deinit",
                             "p.second deinit",
                             "p.second deleted",
                             "p.first deinit",
                             "p.first.leaf deinit",
                             "p.first.leaf deleted",
                             "p.first deleted",
                             "p deleted",
                         }));
    EXPECT_EQ(m_root->childCount(), 0);
    EXPECT_EQ(m_root->findChild(CString("p")), nullptr);
}

TEST_F(LifeCycle, withoutASharedTreeInitChildsMakesTheObjectReadOnly)
{
    CObject* object = add("test:probe", "p");
    // Set while the object is still writable, so that the refused writes below have an old value
    // to preserve.
    delete object->setAttrString(CString("gain"), CString("1"), true);
    CObject::setSharedRoot(nullptr);
    delete object->initChilds();
    CObject::setSharedRoot(m_shared);
    ASSERT_TRUE(object->isReadOnly());
    journal().clear();

    // Writing to a read-only object is ignored without an error, unlike adding a child to one,
    // which reports it. The int, double and map forms must behave the same, and no handler may
    // run.
    EXPECT_EQ(object->setAttrString(CString("gain"), CString("2"), true), nullptr);
    EXPECT_EQ(object->setAttrInt(CString("gain"), 3, true), nullptr);
    EXPECT_EQ(object->setAttrDouble(CString("other"), 3, true), nullptr);
    CAttrMap attrs;
    attrs.findOrInsert("gain")->setInt(4);
    EXPECT_EQ(object->setAttrs(attrs, true), nullptr);
    EXPECT_EQ(textOf(object->getAttrString(CString("gain"))), "1");
    EXPECT_FALSE(object->hasAttr(CString("other")));
    EXPECT_TRUE(journal().empty());
}

TEST_F(LifeCycle, onlyARootDeletesTheNotifyServer)
{
    // Under the sanitizers a double delete or a leak of the server fails.
    CObject* child = add("core:object", "c");
    add(*child, "core:object", "g");
    child->destroyTree();
    ASSERT_NE(m_root->notifyServer(), nullptr);
    // The root, c and g took the ids 0, 1 and 2. The next one is 3, so the server outlived the
    // child's destruction and the ids of destroyed objects are not handed out again.
    EXPECT_EQ(m_root->notifyServer()->takeObjectId(), 3);
}

TEST_F(LifeCycle, releaseChildBridgedDestroysOnlyAChildOfTheReceiver)
{
    CObject* parent = add("test:probe", "p");
    add(*parent, "test:probe", "child");
    CObject* grandchild = add(*parent->findChild(CString("child")), "test:probe", "deep");
    CObject* sibling = add("test:probe", "other");

    struct Case {
        const char* sender;
        bool destroys;
    };
    // A sibling, a grandchild, the receiver itself, an empty name and an unknown name: none is a
    // direct child of p, so the message is ignored without an error.
    const Case refused[] = {{"other", false}, {"p.child.deep", false}, {"p", false}, {"", false}, {"nothing", false}};
    for (const Case& c : refused) {
        CAttrMap attrs;
        attrs.findOrInsert("sender")->setFromChars(c.sender);
        EXPECT_EQ(parent->onReleaseChildBridged(attrs), nullptr) << c.sender;
    }
    EXPECT_EQ(m_root->findObject(CString("other")), sibling);
    EXPECT_EQ(m_root->findObject(CString("p.child.deep")), grandchild);
    EXPECT_EQ(m_root->findObject(CString("p")), parent);

    CAttrMap missing;
    EXPECT_EQ(parent->onReleaseChildBridged(missing), nullptr);
    // Reading the absent sender inserts an entry for it, so the caller's map is changed by the
    // call.
    EXPECT_TRUE(missing.contains(CString("sender")));

    CAttrMap attrs;
    attrs.findOrInsert("sender")->setFromChars("p.child");
    const CMessageEntry* entry = parent->classInfo()->findMessageHandler(CString("release-child-bridged"));
    ASSERT_NE(entry, nullptr);
    // Calls through the class's message table instead of the method directly, so the registered
    // entry is tested as well. The sender is given by its full name.
    EXPECT_EQ(entry->withAttrs(parent, attrs), nullptr);
    EXPECT_EQ(parent->findChild(CString("child")), nullptr);
    EXPECT_EQ(parent->childCount(), 0);
}

TEST_F(LifeCycle, aListenedObjectMayDieBeforeItsListenerInEitherOrder)
{
    // Run under the sanitizers: any access to a freed object fails the test.
    for (bool sourceFirst : {true, false}) {
        // The second pass uses the same names again. This works because the first pass destroyed
        // both objects, and the expression below finds its source by name.
        CObject* source = add("test:probe", "source");
        CObject* listener = add("test:probe", "listener");
        delete source->setAttrString(CString("gain"), CString("1"), true);
        // The expression ties level to the source's gain. The link is recorded on both sides, so
        // whichever object dies first must remove itself from the other.
        ASSERT_EQ(listener->setAttrString(CString("level"), CString("{*source gain}"), true), nullptr);
        ASSERT_TRUE(listener->listenedObjects().contains(source));
        ASSERT_TRUE(source->attrListeners().contains(listener));
        if (sourceFirst) {
            source->destroyTree();
            EXPECT_TRUE(listener->listenedObjects().isEmpty());
            listener->destroyTree();
        } else {
            listener->destroyTree();
            EXPECT_TRUE(source->attrListeners().isEmpty());
            // With the listener gone, this change must notify nobody; a leftover link would reach
            // a freed object.
            delete source->setAttrString(CString("gain"), CString("2"), true);
            source->destroyTree();
        }
    }
}

TEST_F(LifeCycle, aParentListeningToItsChildIsDestroyedCleanly)
{
    CObject* parent = add("test:probe", "p");
    CObject* knob = add(*parent, "test:probe", "knob");
    delete knob->setAttrString(CString("level"), CString("3"), true);
    // The expression names a child of the object itself, and the value is taken over at once: gain
    // reads 3 without a further change of level.
    ASSERT_EQ(parent->setAttrString(CString("gain"), CString("{*knob level}"), true), nullptr);
    EXPECT_EQ(textOf(parent->getAttrString(CString("gain"))), "3");
    // deinit of the parent runs before its child is destroyed, and its
    // destruction after that must not reach the child.
    parent->destroyTree();
    EXPECT_EQ(m_root->childCount(), 0);
}

TEST_F(LifeCycle, aChildDestroyingItsSiblingDuringTeardownIsNotVisitedAgain)
{
    // The registry keeps the tag for the life of the process, so registering it again when the
    // test body is repeated would be refused.
    static bool registered = false;
    if (!registered) {
        registered = true;
        ASSERT_EQ(CObject::registerCreator(CString("test:greedy"), &createObjectOf<CGreedy>, &CObject::declareMembers),
                  nullptr);
    }
    CObject* parent = add("core:object", "p");
    // Added before greedy on purpose. Children are destroyed last first, so greedy's deinit runs
    // while early still exists and removes it before the parent's loop gets there.
    CObject* early = add(*parent, "test:probe", "early");
    auto* greedy = dynamic_cast<CGreedy*>(add(*parent, "test:greedy", "greedy"));
    ASSERT_NE(greedy, nullptr);
    greedy->victim = early;
    journal().clear();
    parent->destroyTree();
    // A second visit to early would add more lines or touch freed memory. The parent and greedy
    // are not probes and write nothing.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p.early deinit", "p.early deleted"}));
}

#if defined(ZUL_POISONS_FREE_BLOCKS)
// Objects live in the framework's pooled blocks; the sanitizer build still
// reports a call on one that was destroyed.
using LifeCycleDeathTest = ObjectTest;

TEST_F(LifeCycleDeathTest, callingADestroyedObjectIsReported)
{
    CObject* gone = add("test:probe", "gone");
    gone->destroyTree();
    // Reading the pointer through a volatile variable keeps the compiler from using what it knows
    // about the object, so the call really goes through the destroyed block.
    CObject* volatile stale = gone;
    // The statement runs in a child process, so the expected abort does not end the test program,
    // and the text is looked for in that process's error output.
    EXPECT_DEATH(stale->deinit(), "use-after-poison");
}
#endif

} // namespace zul
