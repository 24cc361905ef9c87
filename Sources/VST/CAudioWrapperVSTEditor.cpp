/*
 * Builds, serves and tears down the object tree behind the host's editor window. Opening stores
 * the host's window before it builds, because the root variables handed to the tree include that
 * window; closing and destruction share one teardown. The root and the renderer are both in place
 * after a successful build and are cleared together, so idle calls, wheel steps and view queries
 * come to nothing while no editor stands.
 */
#include "VST/CAudioWrapperVSTEditor.h"

#include "Core/Allocator.h"
#include "Core/CApplication.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CSystem.h"
#include "UI/CEditorWindowTarget.h"
#include "VST/CVSTEffectBase.h"
#include "VST/VSTViewRectQuery.h"

namespace zul {

using namespace vst;

namespace {

constexpr const char* kPluginTech = "VST PlugIn Technology by Steinberg";

} // namespace

CAudioWrapperVSTEditor::CAudioWrapperVSTEditor(CVSTEffectBase* effect, const ERect& rect, CObject* audioRoot)
    : CVSTEditorBase(effect), m_rect(rect), m_audioRoot(audioRoot)
{
}

CAudioWrapperVSTEditor::~CAudioWrapperVSTEditor()
{
    // The editor may be deleted while still open. The tree holds the address of m_audioRoot, so it
    // has to go before the members do.
    destroyUserInterface();
}

// The host gets the address of the member, not a copy: the pointer is good only as long as this
// object lives, and it shows later setSize changes.
bool CAudioWrapperVSTEditor::getRect(ERect** rect)
{
    *rect = &m_rect;
    return true;
}

void CAudioWrapperVSTEditor::setSize(int32_t width, int32_t height)
{
    m_rect.right = static_cast<VstInt16>(width);
    m_rect.bottom = static_cast<VstInt16>(height);
}

bool CAudioWrapperVSTEditor::open(void* parentWindow)
{
    if (m_uiRoot)
        return false;
    systemWindow = parentWindow;
    if (buildUserInterface())
        return true;
    // A window that did not open is no open editor.
    systemWindow = nullptr;
    return false;
}

bool CAudioWrapperVSTEditor::buildUserInterface()
{
    CApplication* application = CApplication::instance();
    CObject* root = nullptr;
    CError* error = application ? application->initRootObject(&root, CString())
                                : ZUL_ERROR(CString(), "@zulstr_CAudioWrapperVSTEditor_open No application object.");
    if (error) {
        CSystem::showError(error);
        return false;
    }
    // Kept from here on, so that a failure further down can take back the partly built tree
    // through destroyUserInterface.
    m_uiRoot = root;
    setRootVariables();
    if (CError* built = CCompiledTreeBuilder::createFromResource(*m_uiRoot, CString(kDescriptionName), false)) {
        CSystem::showError(ZUL_ERROR_PASS(built, CString()));
        destroyUserInterface();
        return false;
    }
    // A missing object and one of another type both come out as null here; either ends the build,
    // without an error window.
    m_renderer = dynamic_cast<CEditorWindowTarget*>(m_uiRoot->findObject(CString(kRendererPath)));
    if (!m_renderer) {
        destroyUserInterface();
        return false;
    }
    return true;
}

// The tree reads these while it is built: the client connector finds the
// instance through PluginRootPtrVar, the main window its parent through
// ParentWindow. A failure here shows up later, where they are read.
void CAudioWrapperVSTEditor::setRootVariables()
{
    CError::logAndDelete(m_uiRoot->setAttrPtr(CString("PluginRootPtrVar"), &m_audioRoot, true));
    CError::logAndDelete(m_uiRoot->setAttrPtr(CString("ParentWindow"), systemWindow, true));
    CError::logAndDelete(m_uiRoot->setAttrString(CString("plugin-tech"), CString(kPluginTech), true));
}

void CAudioWrapperVSTEditor::close()
{
    destroyUserInterface();
    systemWindow = nullptr;
}

void CAudioWrapperVSTEditor::destroyUserInterface()
{
    CObject* root = m_uiRoot;
    // Cleared before the tree is destroyed, so a call that comes back in meanwhile finds no root
    // or renderer to use.
    m_uiRoot = nullptr;
    m_renderer = nullptr;
    if (root)
        root->destroyTree();
}

void CAudioWrapperVSTEditor::idle()
{
    if (m_renderer)
        m_renderer->onEditorIdle();
}

VstInt32 CAudioWrapperVSTEditor::onWheel(float distance)
{
    return m_renderer ? m_renderer->onEditorWheel(distance < 0.0f) : 0;
}

bool CAudioWrapperVSTEditor::findViewRect(VstViewRectQuery& query)
{
    constexpr int kPathLimit = 1024;
    if (!m_renderer || !m_uiRoot || !query.path)
        return false;
    int32_t rect[4] = {};
    void* window = nullptr;
    // The query's result fields are written only after a hit; on false they keep what the caller
    // put there.
    if (!findViewIn(m_uiRoot, CString(query.path, CVSTEffectBase::boundedLength(query.path, kPathLimit)), rect, window))
        return false;
    query.left = rect[0];
    query.top = rect[1];
    query.width = rect[2];
    query.height = rect[3];
    query.window = window;
    return true;
}

// The path from the UI root, or below base (a child of an object a "*"
// stood for).
bool CAudioWrapperVSTEditor::findViewIn(CObject* base, const CString& path, int32_t rect[4], void*& window)
{
    const auto resolve = [&](const CString& below) {
        return base == m_uiRoot ? m_uiRoot->findObject(below) : base->findObject(CString(".").append(below));
    };
    // Looks for the first segment that is exactly "*"; a star inside a longer name does not count.
    // For "ui.*.list" the second segment starts at 3, so star is 3, the parent path is "ui" and
    // rest is "list".
    int star = -1;
    for (int dot = -1; star < 0;) {
        const int next = path.find('.', dot + 1);
        const int end = next < 0 ? path.length() : next;
        if (end - dot == 2 && path.at(dot + 1) == '*')
            star = dot + 1;
        if (next < 0)
            break;
        dot = next;
    }
    if (star < 0) {
        CObject* view = resolve(path);
        return view && m_renderer->viewRectOf(view, rect, window);
    }
    CObject* parent = star == 0 ? base : resolve(path.mid(0, star - 1));
    const CString rest = star + 2 < path.length() ? path.mid(star + 2) : CString();
    // A path that ends in the star tests the children themselves. Otherwise the search goes on
    // below each child, where rest may hold further stars, and stops at the first hit.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        CObject* child = parent->childAt(i);
        if (rest.isEmpty() ? m_renderer->viewRectOf(child, rect, window) : findViewIn(child, rest, rect, window))
            return true;
    }
    return false;
}

} // namespace zul
