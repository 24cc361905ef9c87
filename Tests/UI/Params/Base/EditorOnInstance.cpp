/*
 * Starts a plug-in wrapper inside the test process and builds a small editor tree over it. open()
 * activates the wrapper first, then makes the editor root, its "ui" child, the timer template and
 * three connected parts, returning at the first error text. close() goes the other way, editor
 * before wrapper. setText() bypasses the editor and writes through the wrapper's own parameter
 * collector.
 */
#include "UI/Params/Base/EditorOnInstance.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Core/CNotifyServer.h"
#include "UI/Params/Base/UIParamsTestSupport.h"

namespace zul::uiparams_test {

std::string addVizTimerTemplate(CObject& ui)
{
    CObject* timer = nullptr;
    if (std::string error = firstLine(ui.addChild(timer, CString("core:object"), CString("timer"), false));
        !error.empty())
        return error;
    timer->setDefinition(new CTimerTemplate);
    ui.addTemplate(CString("viz-timer"), timer);
    return "";
}

std::string EditorOnInstance::open(double sampleRate)
{
    wrapper = std::make_unique<signal_path::CTestWrapper>();
    if (std::string error = firstLine(wrapper->init()); !error.empty())
        return error;
    wrapper->start();
    wrapper->setSampleRate(sampleRate);
    wrapper->setInputFormat(2, true);
    wrapper->setOutputFormat(2, true);
    wrapper->activate();
    editor = new CObject;
    editor->makeRoot();
    editor->setNotifyServer(new CNotifyServer);
    // The tree holds a plain pointer to the wrapper's root, so the wrapper has to outlive the
    // editor.
    editor->setAttrPtr(CString("PluginRootPtrVar"), &wrapper->root, true);
    if (std::string error = firstLine(editor->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), false));
        !error.empty())
        return error;
    if (std::string error = addVizTimerTemplate(*ui); !error.empty())
        return error;
    // The order matters: the client names the connector by path and the exchange names the client,
    // so each part follows the one it refers to.
    const std::vector<std::tuple<const char*, const char*, std::vector<std::pair<const char*, std::string>>>> parts = {
        {"audio:interface-client-connector-vst",
         "interface-client-connector",
         {{"base-connector", "plugin.interface-base-connector"}}},
        {"audio:interface-client",
         "interface-client",
         {{"client-connector", "ui.interface-client-connector"},
          {"group-names-param", "plugin.modMain.io-params.group-names"}}},
        {"ui:viz-exchange",
         "viz-exchange",
         {{"interface-client", "ui.interface-client"}, {"viz-fps", "30"}, {"timer-tag", "viz-timer"}}},
    };
    for (const auto& [tag, name, attrs] : parts) {
        if (std::string error = build(ui, tag, name, attrs); !error.empty())
            return error;
    }
    // The cast gives null for a missing child and for one of another type, so the single check
    // below covers both.
    client = dynamic_cast<CAudioInterfaceClient*>(ui->findChild(CString("interface-client")));
    exchange = dynamic_cast<CVizExchange*>(ui->findChild(CString("viz-exchange")));
    return client && exchange ? "" : "editor incomplete";
}

void EditorOnInstance::close()
{
    // The editor is null when open() failed early or close() already ran; the destructor calls
    // close() again.
    if (editor)
        editor->destroyTree();
    editor = nullptr;
    wrapper.reset();
}

void EditorOnInstance::setText(const char* param, const char* value)
{
    CAudioParam* found = wrapper->collector->getParam(CString(param));
    // The assertion returns from this function only; a caller that must stop has to check for the
    // failure itself.
    ASSERT_NE(found, nullptr) << param;
    found->setStringValue(0, 0, CString(value), nullptr, nullptr, nullptr);
}

} // namespace zul::uiparams_test
