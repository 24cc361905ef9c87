/*
 * Runs the plug-in's editor through the effect's dispatcher, as a host would, with a recording
 * window standing where the main window's renderer belongs. The fixture registers a creator for
 * that window and puts a test description under the editor's own description name, both before the
 * effect is created. Opening the editor then builds the recording window, which writes what it
 * sees into one shared journal. Tests choose the next window's behaviour in the journal before an
 * open and read the counts back afterwards.
 */
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "UI/CEditorWindowTarget.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"
#include "vstTestResources.h"

#include <cstring>

#if defined(ZUL_ASAN_RUNTIME)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zul::vst_test {
namespace {

// How the next editor tree's main window comes out.
enum class NextWindow { kRenderer, kPlainObject, kFailingInit };

// Shared between a test and windows that the editor creates and destroys itself, so the counts can
// still be read once the window is gone.
struct WindowJournal {
    NextWindow next = NextWindow::kRenderer;
    int made = 0;
    // Follows construction and destruction, not init, so a window whose init fails must also be
    // destroyed before this returns to 0.
    int alive = 0;
    int idles = 0;
    std::vector<int> wheelSteps;
    // What the window found on the UI root while the tree was built.
    void* parentWindow = nullptr;
    // The address of the variable that holds the plug-in's root, not the root itself: dereference
    // once to compare.
    CObject* const* pluginRootVar = nullptr;
};

WindowJournal& journal()
{
    static WindowJournal entries;
    return entries;
}

// The main window's renderer as the editor sees it.
class CRecordingWindow : public CObject, public CEditorWindowTarget {
public:
    CRecordingWindow() { ++journal().alive; }
    ~CRecordingWindow() override { --journal().alive; }

    CError* init() override
    {
        // Leaves before `made` is raised and before the base init, so a failed window counts in
        // `alive` only.
        if (journal().next == NextWindow::kFailingInit)
            return ZUL_ERROR(fullName(), CString("no window today"));
        ++journal().made;
        journal().parentWindow = root()->getAttrPtr(CString("ParentWindow"));
        journal().pluginRootVar = static_cast<CObject* const*>(root()->getAttrPtr(CString("PluginRootPtrVar")));
        return CObject::init();
    }
    void onEditorIdle() override { ++journal().idles; }
    int32_t onEditorWheel(bool negative) override
    {
        // Only the direction arrives here, so a distance of 0 is recorded as 1, like a positive
        // one.
        journal().wheelSteps.push_back(negative ? -1 : 1);
        return 1;
    }
};

// Reads the journal at creation, so `next` has to be set before the open. The plain object builds
// without error but is no CEditorWindowTarget, which gives a tree without a renderer.
CObject* createWindowOrPlain(CClassInfo* info)
{
    if (journal().next == NextWindow::kPlainObject)
        return createObjectOf<CObject>(info);
    return createObjectOf<CRecordingWindow>(info);
}

const CCreatorRecord kEditorTestCreators[] = {
    {"test:editor-window", &createWindowOrPlain, &CObject::declareMembers},
    ZUL_CREATOR_TABLE_END,
};

// The recording description in the editor's place.
void useRecordingDescription()
{
    // Static, so the table outlives this call; the second entry, with its null record, ends it.
    static CEmbeddedResource alias[] = {{nullptr, CAudioWrapperVSTEditor::kDescriptionName}, {nullptr, nullptr}};
    for (const CEmbeddedResource* entry = vstTestResources; entry->record; ++entry)
        if (std::strcmp(entry->name, "RecordingUserInterface.xml") == 0)
            alias[0].record = entry->record;
    ASSERT_NE(alias[0].record, nullptr);
    ASSERT_TRUE(CResourceIndex::addTable(alias));
}

// Bytes now allocated, or -1 where the build cannot tell.
long long heapBytes()
{
#if defined(ZUL_ASAN_RUNTIME)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

class EditorTest : public VSTTest {
protected:
    void SetUp() override
    {
        VSTTest::SetUp();
        // The journal lives as long as the process, so each test must start by clearing what the
        // one before left.
        journal() = WindowJournal();
        startApplication();
        ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(kEditorTestCreators)), "");
        useRecordingDescription();
        effect = create();
        ASSERT_NE(effect, nullptr);
        editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        // Null when creation failed or when the test has closed the effect itself.
        if (effect)
            closeEffect(effect);
        VSTTest::TearDown();
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // Returns a copy, so a rectangle taken before a resize can still be compared with one taken
    // after it.
    ERect rect()
    {
        ERect* answer = nullptr;
        EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &answer), 1);
        return answer ? *answer : ERect{-1, -1, -1, -1};
    }
    // Both codes have to match for the call to count as a wheel move; the distance travels in the
    // float argument.
    VstIntPtr wheel(float distance) { return dispatch(effVendorSpecific, 0x73744341, 0x57686565, nullptr, distance); }

    AEffect* effect = nullptr;
    CAudioWrapperVSTEditor* editor = nullptr;
    // Only its address is used, as the parent window handed to the editor.
    int hostWindow = 0;
};

TEST_F(EditorTest, TheRectangleIsTheWindowSizeAndFollowsTheHostsSizing)
{
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    ERect before = rect();
    EXPECT_EQ(before.top, 0);
    EXPECT_EQ(before.left, 0);
    EXPECT_EQ(before.bottom, 630);
    EXPECT_EQ(before.right, 770);
    EXPECT_EQ(effectObject(effect)->sizeWindow(300, 200), 1);
    EXPECT_EQ(fakeHost().windowSizes(), (std::vector<std::pair<VstInt32, VstIntPtr>>{{300, 200}}));
    ERect after = rect();
    EXPECT_EQ(after.right, 300);
    EXPECT_EQ(after.bottom, 200);
    // Without a place to put the rectangle the call answers 0.
    EXPECT_EQ(dispatch(effEditGetRect), 0);
}

TEST_F(EditorTest, OpenCloseAndReopenGiveAFreshTree)
{
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
    CObject* root = editor->uiRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(journal().parentWindow, &hostWindow);
    ASSERT_NE(journal().pluginRootVar, nullptr);
    EXPECT_EQ(*journal().pluginRootVar, effectObject(effect)->root);
    EXPECT_EQ(text(root->findObject(CString("ui"))->getAttrStringCopy(CString("caption"))),
              "VST PlugIn Technology by Steinberg");
    // A second open is refused and keeps the existing tree, so `made` stays at 1.
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 0);
    EXPECT_EQ(editor->uiRoot(), root);
    EXPECT_EQ(journal().made, 1);

    dispatch(effEditIdle);
    dispatch(effEditIdle);
    EXPECT_EQ(journal().idles, 2);
    // Each call gives one step whatever its size: -0.5, 0 and 3 are recorded as -1, 1 and 1.
    EXPECT_EQ(wheel(-0.5f), 1);
    EXPECT_EQ(wheel(0.0f), 1);
    EXPECT_EQ(wheel(3.0f), 1);
    EXPECT_EQ(dispatch(effVendorSpecific, 0x73744341, 0x1234, nullptr, -1.0f), 0);
    EXPECT_EQ(journal().wheelSteps, (std::vector<int>{-1, 1, 1}));

    dispatch(effEditClose);
    EXPECT_EQ(editor->uiRoot(), nullptr);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(journal().alive, 0);
    // With the editor closed, idle and wheel calls reach no window: the counts stay at 2 and 3.
    dispatch(effEditIdle);
    EXPECT_EQ(wheel(-1.0f), 0);
    EXPECT_EQ(journal().idles, 2);
    EXPECT_EQ(journal().wheelSteps.size(), 3u);
    dispatch(effEditClose);

    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
    EXPECT_EQ(journal().made, 2);
    EXPECT_EQ(journal().alive, 1);
    // Closing the effect with the editor open takes the tree down first.
    closeEffect(effect);
    // Keeps TearDown from closing the effect a second time.
    effect = nullptr;
    EXPECT_EQ(journal().alive, 0);
}

// An open that fails leaves no tree and no open editor, and the next one
// opens.
TEST_F(EditorTest, AFailedOpenLeavesTheEditorClosed)
{
    struct Case {
        const char* name;
        NextWindow next;
        bool dropSharedRoot;
        // How many errors the failed open shows; a main window without a renderer fails silently.
        size_t shown;
    };
    const Case cases[] = {
        {"the description cannot be built", NextWindow::kFailingInit, false, 1},
        {"no renderer at the main window", NextWindow::kPlainObject, false, 0},
        {"the root cannot be made", NextWindow::kRenderer, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shownErrors.clear();
        journal().next = c.next;
        CObject* shared = CObject::sharedRoot();
        if (c.dropSharedRoot)
            CObject::setSharedRoot(nullptr);
        EXPECT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 0);
        // Put back before the checks, since the reopening below needs the shared root again.
        CObject::setSharedRoot(shared);
        EXPECT_EQ(shownErrors.size(), c.shown);
        EXPECT_EQ(editor->uiRoot(), nullptr);
        EXPECT_EQ(editor->renderer(), nullptr);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(journal().alive, 0);
        journal().next = NextWindow::kRenderer;
        EXPECT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
        dispatch(effEditClose);
    }
    // The list is cleared only as a case starts, so the last case's error is still here.
    ASSERT_FALSE(shownErrors.empty());
}

TEST_F(EditorTest, OpenCloseCyclesLeaveNothingBehind)
{
    if (heapBytes() < 0)
        GTEST_SKIP() << "the heap's use is known only under the address sanitizer";
    // One cycle before measuring, so that memory taken once on first use is not counted as left
    // behind.
    dispatch(effEditOpen, 0, 0, &hostWindow);
    dispatch(effEditClose);
    const long long before = heapBytes();
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, &hostWindow), 1);
        dispatch(effEditIdle);
        dispatch(effEditClose);
    }
    // An exact match: a single block kept per cycle would show up 200 times.
    EXPECT_EQ(heapBytes(), before);
    EXPECT_EQ(journal().alive, 0);
}

} // namespace
} // namespace zul::vst_test
