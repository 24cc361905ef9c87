#pragma once

// What the window benchmarks (renderer, resizer) share: trees built object
// by object as the tree builder builds them, the creator tables registered
// once, and the reporter that keeps each run's time for the closing ratios.

#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectDefinition.h"
#include "Core/CTimerClass.h"
#include "UI/CWindowClass.h"
#include "UI/Views/ViewsCreators.h"
#include "UI/Windows/WindowsCreators.h"

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zul::bench {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// A child with its attributes set before init, its own children to come.
inline CObject* add(CObject& parent, const char* tag, const char* name, const Attrs& attrs)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    for (const auto& attr : attrs)
        if (!error)
            error = child->setAttrString(CString(attr.first.c_str()), CString(attr.second.c_str()), false);
    if (!error)
        error = child->init();
    if (!error)
        error = child->createChilds();
    CError::logAndDelete(error);
    return error ? nullptr : child;
}

inline void finish(CObject* object)
{
    if (!object)
        return;
    CError::logAndDelete(object->initChilds());
    object->setState(CObject::kComplete);
}

// The framework's tables and the window classes once, then each of the
// benchmark's own tables once.
inline void registerWindowClasses(const CCreatorRecord* benchTable)
{
    static std::set<const CCreatorRecord*> registered;
    if (registered.empty()) {
        CError::logAndDelete(CCreatorRegistry::registerTable(kCoreCreators));
        CError::logAndDelete(CCreatorRegistry::registerTable(kViewsCreators));
        CError::logAndDelete(CCreatorRegistry::registerTable(kWindowsCreators));
        CError::logAndDelete(CTimerClass::instance().init(CString("Bench ")));
        CError::logAndDelete(CWindowClass::instance().init(CString("Bench ")));
    }
    if (registered.insert(benchTable).second)
        CError::logAndDelete(CCreatorRegistry::registerTable(benchTable));
}

// The run-time template a window resizer makes its update timer from.
class CTimerTemplate : public CObjectDefinition {
public:
    CTimerTemplate() : CObjectDefinition(CString("core:timer")) {}
    CError* applyAttributes(CObject&) const override { return nullptr; }
    CError* buildChildren(CObject&) const override { return nullptr; }
};

// An editor's object tree with what every window needs above it: the event
// bridge "ui", the window shared data, the palette and the global settings.
struct EditorTree {
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CObject* ui = nullptr;

    EditorTree()
    {
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(shared);
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        ui = add(*root, "ui:ui-event-bridge", "ui", {});
        finish(add(*ui, "ui:window-shared-data", "window-shared-data", {}));
        finish(add(*ui, "ui:dynamic-palette", "palette", {}));
        finish(add(*ui, "core:object", "global-settings", {{"builtin-refresh", "0"}}));
    }
    // For windows with a resizer: its update timer's template under "ui".
    void addTimerTemplate()
    {
        CObject* timerTemplate = nullptr;
        CError::logAndDelete(ui->addChild(timerTemplate, CString("core:object"), CString("timer"), false));
        timerTemplate->setDefinition(new CTimerTemplate);
        ui->addTemplate(CString("core:timer"), timerTemplate);
    }
    ~EditorTree()
    {
        root->destroyTree();
        shared->destroyTree();
    }
    EditorTree(const EditorTree&) = delete;
    EditorTree& operator=(const EditorTree&) = delete;
};

// Each benchmark's time by name (the median with repetitions).
inline std::map<std::string, double>& seconds()
{
    static std::map<std::string, double> times;
    return times;
}

} // namespace zul::bench
