/*
 * Checks that a tree object owns its kernel context from a successful init until it leaves the
 * tree. The fixture registers the creators and builds a fresh root for each test; tests add the
 * object below it, initialise it, and then destroy or detach it. A workspace that counts its
 * living instances shows when the context is really gone, and a definition that always fails
 * drives the error path.
 */
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKContextObject.h"
#include "Audio/Kernels/CTRVEKContextWorkspace.h"
#include "Audio/Kernels/CTRVEKKernelCreators.h"
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectDefinition.h"

#include <gtest/gtest.h>

#include <string>

using namespace zul;

namespace {

// Counts living instances, so a test can see a deletion made by the context. The count is static,
// so SetUp resets it.
struct TrackedWorkspace : CTRVEKContextWorkspace {
    static int alive;
    TrackedWorkspace() { ++alive; }
    ~TrackedWorkspace() override { --alive; }
};
int TrackedWorkspace::alive = 0;

// A template whose attributes cannot be applied, so that CObject::init fails.
class FailingDefinition : public CObjectDefinition {
public:
    FailingDefinition() : CObjectDefinition(CString("audio:trvek-context")) {}
    CError* applyAttributes(CObject&) const override
    {
        // The error text read back in the test lacks the leading @ word, so only the words after
        // it are compared.
        return ZUL_ERROR(CString(), CString("@zulstr_Test_applyAttributes_Fails Attributes cannot be applied."));
    }
    CError* buildChildren(CObject&) const override { return nullptr; }
};

// Narrows character by character, which is enough for the plain ASCII text compared here.
std::string lineText(const CError* error, int index)
{
    const CString& line = error->line(index);
    std::string text;
    for (int i = 0; i < line.length(); ++i)
        text.push_back(static_cast<char>(line.at(i)));
    return text;
}

class TRVEKContextObjectTest : public ::testing::Test {
protected:
    CObject* root = nullptr;

    void SetUp() override
    {
        // A static local is initialised once per process, so the tables are registered only once
        // however many tests run.
        static const bool registered = [] {
            EXPECT_EQ(CCreatorRegistry::registerTable(kCoreCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(kTRVEKCreators), nullptr);
            return true;
        }();
        (void)registered;
        root = new CObject;
        root->makeRoot();
        TrackedWorkspace::alive = 0;
    }
    void TearDown() override { root->destroyTree(); }

    // Returns the child before its init: context() is still null until the caller runs init(). The
    // check is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
    CObject* add(CObject& parent, const char* tag, const char* name)
    {
        CObject* child = nullptr;
        CError* error = parent.addChild(child, CString(tag), CString(name), false);
        EXPECT_EQ(error, nullptr);
        delete error;
        return child;
    }
};

} // namespace

TEST_F(TRVEKContextObjectTest, InitMakesAContextThatTheWrapperFindsByPath)
{
    CObject* plugin = add(*root, "core:object", "plugin");
    CObject* made = add(*plugin, "audio:trvek-context", "trvek-context");
    auto* object = dynamic_cast<CTRVEKContextObject*>(made);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->context(), nullptr);
    ASSERT_EQ(object->init(), nullptr);
    ASSERT_NE(object->context(), nullptr);

    CTRVEKContextObject* found = nullptr;
    ASSERT_EQ(root->findObjectChecked(found, CString("plugin.trvek-context")), nullptr);
    EXPECT_EQ(found, object);
    EXPECT_EQ(found->context()->allocSlot(64), 0);

    // The context takes ownership, so the test never deletes the workspace itself.
    found->context()->setWorkspace(CTRVEKContext::kFilterWorkspaceKey, new TrackedWorkspace);
    plugin->destroyTree(); // the context and everything in it go with the object
    EXPECT_EQ(TrackedWorkspace::alive, 0);
}

TEST_F(TRVEKContextObjectTest, LeavingTheTreeDestroysTheContext)
{
    auto* object = dynamic_cast<CTRVEKContextObject*>(add(*root, "audio:trvek-context", "trvek-context"));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->init(), nullptr);
    object->context()->setWorkspace(7, new TrackedWorkspace);
    // Detaching ends the context but not the object, which can still be asked for its context and
    // is then the test's to delete.
    object->removeFromParent();
    EXPECT_EQ(object->context(), nullptr);
    EXPECT_EQ(TrackedWorkspace::alive, 0);
    EXPECT_EQ(root->childCount(), 0);
    delete object;
}

TEST_F(TRVEKContextObjectTest, AFailingInitPassesTheErrorOnAndMakesNoContext)
{
    CObject* templ = add(*root, "template", "ctx-template");
    templ->setDefinition(new FailingDefinition);
    // createChild below finds the template by this name, and its failing definition makes the init
    // of the new object fail.
    root->addTemplate(CString("ctx-template"), templ);

    CTRVEKContextObject* object = nullptr;
    CError* error =
        root->createChild(object, CString("ctx-template"), CString("trvek-context"), true, nullptr, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(lineText(error, 0), "Attributes cannot be applied.");
    bool located = false;
    for (int i = 1; i < error->lineCount(); ++i)
        located |= lineText(error, i).find("Sources/Audio/CTRVEKContextObject( 11 )") != std::string::npos;
    EXPECT_TRUE(located);
    delete error;
    // The object is handed back despite the error, but without a context.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->context(), nullptr);
}
