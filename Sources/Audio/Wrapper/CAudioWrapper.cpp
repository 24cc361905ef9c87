/*
 * Builds a plug-in instance, takes it apart again, and maps parameters to host indices for edit
 * notifications. init works in a fixed order: the object tree, the project's attributes, the
 * service objects, the process graph, then the host bindings; each stage uses pointers that an
 * earlier one stored in the wrapper's fields. The first error ends init and leaves the fields set
 * so far for the destructor to clean up. Samples run from the host input queue through the main
 * process into the output process. Edits made inside the instance reach the host through a
 * two-level map from parameter and place to host index.
 */
#include "Audio/Wrapper/CAudioWrapper.h"

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKContextObject.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Processes/CAudioGraphArena.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CModOutput.h"
#include "Audio/VizCollector/CAudioVizCollector.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CObject.h"

namespace zul {

namespace {

CString modMainParam(const char* name)
{
    CString path("plugin.modMain.");
    path += name;
    return path;
}

} // namespace

CAudioWrapper::CAudioWrapper() = default;

CAudioWrapper::~CAudioWrapper()
{
    // Jobs still running are waited for first, before the slot, the processes and the tree are
    // taken away. The handle is passed as it stands, which is -1 if no silence slot was ever
    // taken.
    if (kernelEngine) {
        kernelEngine->waitJobs();
        kernelEngine->releaseSlot(m_silenceHandle);
    }
    detachGlobals();
    // The processes hold subscriptions to parameters of the tree: they go
    // before it.
    destroyProcess(mainProcess);
    // output points at this same object, so it is not deleted separately and must not be used from
    // here on.
    destroyProcess(outputProcess);
    if (root)
        root->destroyTree();
    deleteGlobals();
    if (graphArena)
        graphArena->release();
}

void CAudioWrapper::destroyProcess(CAudioProcessBase*& process)
{
    // The caller's field is cleared before the teardown starts, so code reached from disconnectAll
    // or the destructor finds null there instead of a process being destroyed. A field that is
    // already null makes this a no-op.
    CAudioProcessBase* doomed = process;
    process = nullptr;
    if (!doomed)
        return;
    doomed->disconnectAll();
    delete doomed;
}

int32_t CAudioWrapper::sizeWindow(int32_t, int32_t)
{
    return 0;
}

CError* CAudioWrapper::init()
{
    // createInstanceTree uses the application object without testing it, so its absence has to be
    // caught here.
    if (!CApplication::instance())
        return ZUL_ERROR(CString(), "@zulstr_CAudioWrapper_init_NoApplication No application object created.");
    if (CError* error = createInstanceTree())
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = readProject())
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = findServices())
        return ZUL_ERROR_PASS(error, CString());
    kernelEngine = trvekContext->context();
    // Copies the pointers as they are now, so findServices and the line above must have run. The
    // processes are later given the address of this member, not a copy, and it has to be filled in
    // before createProcesses.
    processContext = CAudioProcessEnvironment{env, kernelEngine, collector};
    graphArena = CAudioGraphArena::create();
    processContext.graphArena = graphArena;
    resolveHostParams();
    // The graph is built here, before the audio thread runs it.
    const CAudioGraphArena::Growth growth(graphArena, kArenaRoom);
    if (CError* error = createProcesses())
        return ZUL_ERROR_PASS(error, CString());
    // windowSizeParam is null until this has run, and stays null when the project does not use
    // window resizing.
    readWindowSize();
    bindWindowSizeListener();
    bindGlobalParams();
    if (CError* error = connectHostInput())
        return ZUL_ERROR_PASS(error, CString());
    bindHostParams();
    // Starting layout of one input and one output without sidechain, until the host layer sets
    // other counts.
    hostInputCount = 1;
    hostOutputCount = 1;
    sidechainInputCount = 0;
    // Building the graph does not bring it to the host's rate and channel counts; that is left due
    // for reinitProcessing.
    reinitPending = true;
    readApplicationData();
    findCCTable();
    return nullptr;
}

// The instance's own root, and its content from the template that the
// shared tree names.
CError* CAudioWrapper::createInstanceTree()
{
    if (CError* error = CApplication::instance()->initRootObject(&root, CString()))
        return ZUL_ERROR_PASS(error, CString());
    CObject* audio = nullptr;
    if (CError* error = root->findObjectChecked(audio, CString("shared::audio")))
        return ZUL_ERROR_PASS(error, CString());
    // The shared audio object only names the tag to instantiate. The result is created under the
    // name "plugin", which the "plugin." paths used by the later steps depend on.
    const CString pluginTag = audio->getAttrStringCopy(CString("plugin-tag"));
    CObject* created = nullptr;
    if (CError* error = root->createChild(created, pluginTag, CString("plugin"), true, nullptr, nullptr))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = root->findObjectChecked(plugin, CString("plugin")))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* CAudioWrapper::readProject()
{
    if (CError* error = root->findObjectChecked(project, CString("shared::project")))
        return ZUL_ERROR_PASS(error, CString());
    appName = project->getAttrStringCopy(CString("app-name"));
    appVendor = project->getAttrStringCopy(CString("app-vendor"));
    if (appName.isEmpty())
        return ZUL_ERROR(CString(), "@zulstr_CAudioWrapper_init_NoName Plug-in name is empty.");
    if (appVendor.isEmpty())
        return ZUL_ERROR(CString(), "@zulstr_CAudioWrapper_init_NoVendor Vendor name is empty.");
    // A missing attribute reads as 0 and so fails the range check: the project has to state a
    // count from 1 to kMaxIntChannelCount. The group count below works the same way.
    intChannelCount = project->getAttrInt(CString("plugin-intchannel-count"), 0);
    if (intChannelCount < 1 || intChannelCount > kMaxIntChannelCount)
        return ZUL_ERROR(CString(),
                         "@zulstr_CAudioWrapper_init_ChannelCount Invalid 'plugin-intchannel-count' attribute value.");
    groupCount = project->getAttrInt(CString("plugin-group-count"), 0);
    if (groupCount < 1 || groupCount > kMaxGroupCount)
        return ZUL_ERROR(CString(),
                         "@zulstr_CAudioWrapper_init_GroupCount Invalid 'plugin-group-count' attribute value.");
    if (CError* error = acquirePluginCode())
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = parseVersion())
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* CAudioWrapper::acquirePluginCode()
{
    const CString code = project->getAttrStringCopy(CString("plugin-code"));
    if (code.length() != 4)
        return ZUL_ERROR(CString(), "@zulstr_CAudioWrapper_acquirePluginCode Invalid plug-in code in string '%1'.",
                         code);
    // Each character pushes the earlier ones up by eight bits: "ABCD" becomes 0x41424344. Exactly
    // four characters fill the 32 bits, hence the length check above.
    pluginCode = 0;
    for (int i = 0; i < 4; ++i)
        pluginCode = pluginCode << 8 | code.at(i);
    return nullptr;
}

CError* CAudioWrapper::parseVersion()
{
    const CString text = project->getAttrStringCopy(CString("app-version"));
    CStringList pieces;
    text.split(pieces, '.', true);
    auto invalid = [&text]() {
        return ZUL_ERROR(CString(), "@zulstr_CAudioWrapper_parseVersion Invalid version specification in string '%1'.",
                         text);
    };
    if (pieces.count() != 2 && pieces.count() != 3)
        return invalid();
    // A version of two pieces keeps the 0 for its patch number: "2.5" gives 2, 5, 0.
    int32_t numbers[3] = {0, 0, 0};
    // A piece that is not a number becomes -1 and is refused by the same test as a negative one,
    // so "1.x.3" fails. The version fields are written only after all pieces have passed.
    for (int i = 0; i < pieces.count(); ++i)
        numbers[i] = pieces[i]->toInt(-1);
    if (numbers[0] < 0 || numbers[1] < 0 || numbers[2] < 0)
        return invalid();
    versionMajor = numbers[0];
    versionMinor = numbers[1];
    versionPatch = numbers[2];
    return nullptr;
}

CError* CAudioWrapper::findServices()
{
    if (CError* error = root->findObjectChecked(trvekContext, CString("plugin.trvek-context")))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = root->findObjectChecked(env, CString("plugin.audio-env")))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = root->findObjectChecked(collector, CString("plugin.param-collector")))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = root->findObjectChecked(extParamList, CString("plugin.ext-param-list")))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = root->findObjectChecked(registry, CString("plugin.param-registry")))
        return ZUL_ERROR_PASS(error, CString());
    // Looked up without the checked call, since an instance may lack this object; a missing one or
    // one of another type gives null and init goes on.
    vizCollector = dynamic_cast<CAudioVizCollector*>(root->findObject(CString("plugin.viz-collector")));
    // Without its interface base an instance would serve no editor and keep
    // no undo history: host program renames and chunk loads would make no
    // undo step.
    if (CError* error = root->findObjectChecked(interfaceBase, CString("plugin.interface-base")))
        return ZUL_ERROR_PASS(error, CString());
    // The two process definitions come from the shared tree, while the services above belong to
    // this instance's own tree.
    if (CError* error = root->findObjectChecked(mainDef, CString("shared::audio.modMain")))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = root->findObjectChecked(outputDef, CString("shared::audio.modOutput")))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

void CAudioWrapper::resolveHostParams()
{
    hostOversamplingModeParam = collector->getParam(modMainParam("host-oversampling-mode"));
    hostOfflineParam = collector->getParam(modMainParam("host-offline"));
    hostLatencyChangeParam = collector->getParam(modMainParam("host-latency-change"));
    autoOversamplingRtMode = project->getAttrInt(CString("auto-oversampling-rtmode"), 1);
    useHostBpm = project->getAttrBool(CString("use-host-bpm"), false);
    if (useHostBpm) {
        // A negative value is no real tempo, so it can't be mistaken for one the host has
        // reported. Without use-host-bpm the parameter pointer stays null.
        hostTempo = -1.0;
        hostBpmParam = collector->getParam(modMainParam("host-bpm"));
    }
    useHostRecording = project->getAttrBool(CString("use-host-recording"), false);
    if (useHostRecording) {
        hostRecording = false;
        hostRecParam = collector->getParam(modMainParam("host-rec"));
    }
}

CError* CAudioWrapper::createProcesses()
{
    mainPath = "plugin.modMain";
    if (CError* error = mainDef->createProcess(&mainProcess, mainPath, &processContext, 0.0, 0, 0, false, false, false))
        return ZUL_ERROR_PASS(error, CString());
    outputPath = "plugin.modOutput";
    if (CError* error =
            outputDef->createProcess(&outputProcess, outputPath, &processContext, 0.0, 0, 0, false, false, false))
        return ZUL_ERROR_PASS(error, CString());
    // The wrapper needs the concrete type, so a project whose output definition makes another
    // class is refused. outputProcess already holds the object then, and the destructor deletes
    // it.
    output = dynamic_cast<CModOutput*>(outputProcess);
    if (!output)
        return ZUL_ERROR(CString(), "@zulstr_CAudioWrapper_init_OutputClass Output process object "
                                    "'shared::audio.modOutput' is not of required 'CModOutput' type.");
    return nullptr;
}

void CAudioWrapper::readWindowSize()
{
    const double scale = CApplication::uiScale();
    // The project gives unscaled sizes. With a scale of 1.5, a width of 101 becomes 151.5 and is
    // rounded to 152; a missing attribute counts as 100.
    windowWidth =
        static_cast<int32_t>(roundHalfAwayFromZero(scale * project->getAttrInt(CString("window-width"), 100)));
    windowHeight =
        static_cast<int32_t>(roundHalfAwayFromZero(scale * project->getAttrInt(CString("window-height"), 100)));
    useWindowResizing = project->getAttrBool(CString("use-window-resizing"), false);
    if (useWindowResizing)
        windowSizeParam = collector->getParam(modMainParam("main-window-size"));
}

CError* CAudioWrapper::connectHostInput()
{
    const CAudioGraphArena::Scope arena(graphArena);
    // Needs both processes from createProcesses. The returned queue list is kept as the place
    // where host samples enter the main process, whose output 0 is then connected to input 0 of
    // the output process.
    hostInput = mainProcess->addExternalInput(0, 0, 0.0);
    if (CError* error = mainProcess->connect(outputProcess, 0, 0))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

void CAudioWrapper::readApplicationData()
{
    CGlobalData& store = CGlobalData::instance();
    // These are the user's settings from the application-wide store, not project attributes. They
    // are kept as text, so there are two fallbacks: one for a missing item and one for text that
    // does not convert.
    oversamplingLevel = store.readStringItem(CString("oversampling-level"), CString("1")).toInt(1);
    force2ch = store.readStringItem(CString("force-2ch"), CString("0")).toBool(false);
}

void CAudioWrapper::addHostParamIndex(CAudioParam* param, int32_t group, int32_t element, int32_t hostIndex)
{
    // The outer map finds the parameter, the inner one its place: group 3, element 2 has the key 2
    // * 256 + 3 = 515. Groups must stay below 256 or keys would collide. If no node can be had,
    // nothing is recorded and later lookups return -1.
    if (HostParamMap::Node* node = extParamMap.findOrInsert(param))
        node->value.set(hostParamKey(group, element), hostIndex);
}

int32_t CAudioWrapper::hostIndexOf(CAudioParam* param, int32_t group, int32_t element) const
{
    const HostParamMap::Node* node = extParamMap.find(param);
    // An unknown parameter and a known one without an entry for this place both give -1.
    if (!node)
        return -1;
    const HostParamIndices::Node* index = node->value.find(hostParamKey(group, element));
    return index ? index->value : -1;
}

void CAudioWrapper::beginHostEdit(CAudioParam* param, int32_t group, int32_t element)
{
    const int32_t hostIndex = hostIndexOf(param, group, element);
    // 0 is a valid host index, the first in the list, so only negative values mean that the host
    // does not know this place.
    if (hostIndex >= 0)
        beginEdit(hostIndex);
}

void CAudioWrapper::endHostEdit(CAudioParam* param, int32_t group, int32_t element)
{
    // The index is looked up afresh, not remembered from beginHostEdit, so the map must not change
    // during an edit or the host would see a begin and an end that do not match.
    const int32_t hostIndex = hostIndexOf(param, group, element);
    if (hostIndex >= 0)
        endEdit(hostIndex);
}

} // namespace zul
