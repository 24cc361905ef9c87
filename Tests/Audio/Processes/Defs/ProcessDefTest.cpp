/*
 * Checks process definitions from both sources they can come from. The first tests build single
 * definitions from attribute lists and compare the values read, the defaults and the exact log of
 * absent attributes. The later ones load a compiled resource into the shared tree and examine what
 * a composite definition derives from its children: allocations by index, parameters by relative
 * name, renames, child processes, links grouped by state, and bypass states. Those tests share one
 * fixture, which fills the static resource index before each test and empties it afterwards.
 */
#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamRemapDef.h"
#include "Audio/Params/CAudioParamScopeDef.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessBypassStateDef.h"
#include "Audio/Processes/CAudioProcessDef.h"
#include "Audio/Processes/CAudioProcessLinkDef.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "ProcessDefsTestSupport.h"
#include "processDefsTestResources.h"

#include <memory>

namespace zul {
namespace {

using ProcessDefAttrs = ProcessDefsTest;

// Every attribute a definition reads, in reading order, with its kind.
const char* const kBaseAttrLines[] = {
    "multiband-freq-param (string)",
    "multiband-count-param (string)",
    "stack-param (string)",
    "is-stacked (bool)",
    "is-smooth-update (bool)",
    "stack-index-shift (int)",
    "is-multiband (bool)",
    "is-whole (bool)",
    "is-terminal-whole (bool)",
    "is-grouped (bool)",
    "is-prototype (bool)",
    "is-outoforder (bool)",
    "is-group0 (bool)",
    "is-element0 (bool)",
    "bypass-state-id (int)",
    "use-all-param-groups (bool)",
    "use-all-param-elements (bool)",
    "use-time-shift (bool)",
    "is-weighted-input (bool)",
    "smooth-update-params (string)",
    "is-auto-links (bool)",
};

// The log is compared as a whole, so an extra, missing, repeated or reordered read fails the test.
// A change to the attributes a definition reads, or to their order, has to be made in the list
// above too.
TEST_F(ProcessDefAttrs, AbsentAttributesTakeTheirDefaultsWithOneLogLineEach)
{
    m_log.clear();
    auto* def = build<CAudioProcessDef>({"audio:process-def", "bare", {}, {}});
    ASSERT_NE(def, nullptr);
    Lines expected;
    for (const char* line : kBaseAttrLines)
        expected.push_back(std::string("attr not found: ") + line + " // bare");
    EXPECT_EQ(missingAttrLines(), expected);

    EXPECT_EQ(textOf(def->multibandFreqParam()), "");
    EXPECT_EQ(textOf(def->multibandCountParam()), "");
    EXPECT_EQ(textOf(def->stackParam()), "");
    EXPECT_EQ(def->stackIndexShift(), 0);
    EXPECT_EQ(def->bypassStateId(), -1);
    // These flags default to false. The two that default to true, the time shift and the automatic
    // links, are checked separately below.
    const bool flags[] = {def->isStacked(),      def->isSmoothUpdate(),    def->isMultiband(),
                          def->isGrouped(),      def->isWhole(),           def->isTerminalWhole(),
                          def->isPrototype(),    def->isOutOfOrder(),      def->isGroup0(),
                          def->isElement0(),     def->useAllParamGroups(), def->useAllParamElements(),
                          def->isWeightedInput()};
    for (bool flag : flags)
        EXPECT_FALSE(flag);
    EXPECT_TRUE(def->useTimeShift());
    EXPECT_TRUE(def->isAutoLinks());
    EXPECT_TRUE(def->allocations().isEmpty());
    EXPECT_TRUE(def->params().isEmpty());
    EXPECT_TRUE(def->processDefs().isEmpty());
    EXPECT_TRUE(def->linkDefs().isEmpty());
    // The caller owns the process newProcess returns, hence the unique_ptr. A plain process
    // definition creates a CAudioProcess.
    std::unique_ptr<CAudioProcessBase> process(def->newProcess());
    EXPECT_NE(dynamic_cast<CAudioProcess*>(process.get()), nullptr);
}

// Flags accept "1" as well as "true".
TEST_F(ProcessDefAttrs, GivenAttributesAreReadAndTextsKeptInPlace)
{
    Attrs attrs = {{"multiband-freq-param", "xover"},
                   {"multiband-count-param", "bands"},
                   {"stack-param", "^eq-params.band-count"},
                   {"stack-index-shift", "1"},
                   {"bypass-state-id", "50"},
                   {"use-time-shift", "false"},
                   {"is-weighted-input", "true"},
                   {"is-outoforder", "1"},
                   {"is-element0", "true"},
                   {"is-auto-links", "false"}};
    auto* def = build<CAudioProcessDef>({"audio:process-def", "given", attrs, {}});
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(textOf(def->multibandFreqParam()), "xover");
    EXPECT_EQ(textOf(def->multibandCountParam()), "bands");
    // Compares addresses, not texts: the definition must refer to the string stored in its
    // attribute, not to a copy.
    EXPECT_EQ(&def->stackParam(), &def->getAttrString("stack-param"));
    EXPECT_EQ(def->stackIndexShift(), 1);
    EXPECT_EQ(def->bypassStateId(), 50);
    EXPECT_FALSE(def->useTimeShift());
    EXPECT_TRUE(def->isWeightedInput());
    EXPECT_TRUE(def->isOutOfOrder());
    EXPECT_TRUE(def->isElement0());
    EXPECT_FALSE(def->isGroup0());
    EXPECT_FALSE(def->isAutoLinks());
}

// A number that is out of range fails the build, while a text that cannot be read as a number is
// treated like an absent attribute.
TEST_F(ProcessDefAttrs, ANegativeStackIndexShiftFailsNamingIt)
{
    EXPECT_EQ(buildMessage({"audio:process-def", "shifted", {{"stack-index-shift", "-1"}}, {}}),
              "Invalid stack index shift value '-1' specified.");
    // A text that is no number takes the default.
    auto* def = build<CAudioProcessDef>({"audio:process-def", "odd", {{"stack-index-shift", "two"}}, {}});
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->stackIndexShift(), 0);
}

// The composite of ProcessDefs.xml, built into the shared tree.
class ProcessDefTree : public ProcessDefsTest {
protected:
    // The base fixture comes first because it provides the shared tree the resource is built into.
    // The index is cleared before the table is added, so nothing left by another test can answer
    // the lookup. An empty message means the build succeeded.
    void SetUp() override
    {
        ProcessDefsTest::SetUp();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(processDefsTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("ProcessDefs.xml"), false)),
                  "");
        m_def = dynamic_cast<CAudioProcessDef*>(m_shared->findObject(CString("shared::audio.modEQ")));
        // Fails both when the path is not found and when the object there has another type, since
        // the cast gives null either way.
        ASSERT_NE(m_def, nullptr);
    }
    void TearDown() override
    {
        CResourceIndex::clear();
        ProcessDefsTest::TearDown();
    }

    // Finds a child by its name and gives null when it is missing or not of type T.
    template <class T> T* child(const char* name) const { return dynamic_cast<T*>(m_def->findChild(CString(name))); }

    CAudioProcessDef* m_def = nullptr;
};

// Allocations are held by the index they declare, not by position: the three entries here sit at
// 0, 3 and 5, and asking for the unused index 1 gives null.
TEST_F(ProcessDefTree, AllocationsNameTheirParameterAndScope)
{
    EXPECT_TRUE(m_def->isGroup0());
    EXPECT_EQ(m_def->stackIndexShift(), 2);
    EXPECT_EQ(m_def->bypassStateId(), 7);
    // Two allocations of index 0: the later one holds it.
    ASSERT_EQ(m_def->allocations().count(), 3);
    CAudioParamAllocDef* index = m_def->allocation(0);
    ASSERT_EQ(index, child<CAudioParamAllocDef>("alloc-index"));
    EXPECT_EQ(index->paramDef, child<CAudioParamDef>("index"));
    EXPECT_EQ(index->scopeDef, child<CAudioParamScopeDef>("scope-index"));
    // The allocation that lost index 0 to the later one is still a child, but its parameter was
    // never resolved.
    EXPECT_EQ(child<CAudioParamAllocDef>("alloc-first")->paramDef, nullptr);
    // A parameter of a group is found by its plain name.
    CAudioParamAllocDef* routing = m_def->allocation(3);
    ASSERT_NE(routing, nullptr);
    ASSERT_NE(routing->paramDef, nullptr);
    EXPECT_EQ(textOf(routing->paramDef->fullName()), "audio.modEQ.io-params.in-routing");
    // Having a parameter does not imply a scope; code using an allocation has to expect null for
    // either.
    EXPECT_EQ(routing->scopeDef, nullptr);
    // An allocation whose parameter the definition does not own has neither.
    CAudioParamAllocDef* elsewhere = m_def->allocation(5);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->paramDef, nullptr);
    EXPECT_EQ(m_def->allocation(1), nullptr);
    // "index,,nothere": the empty piece and the unknown name are skipped.
    ASSERT_EQ(m_def->smoothUpdateIndices().count(), 1);
    EXPECT_EQ(m_def->smoothUpdateIndices()[0], 0);
}

// Names start with a dot because they are relative to the process. The parameters of a direct
// group are included under the group's name, but the search goes no deeper than that one level.
TEST_F(ProcessDefTree, ParametersAreListedByTheirNameRelativeToTheProcess)
{
    Lines names;
    for (const CAudioProcessParamEntry* entry : m_def->params())
        names.push_back(textOf(entry->name));
    // A group inside the group contributes nothing.
    EXPECT_EQ(names, (Lines{".index", ".scratch", ".io-params.in-routing"}));
    // The relative name also works as a lookup path from the definition and leads to the same
    // parameter object.
    EXPECT_EQ(m_def->params()[2]->definition, m_def->findObject(CString(".io-params.in-routing")));
    ASSERT_EQ(m_def->renames().count(), 2);
    EXPECT_EQ(m_def->renames()[0], child<CAudioParamRemapDef>("remap-routing"));
    EXPECT_EQ(m_def->renames()[1], child<CAudioParamRemapDef>("remap-index"));
}

// Prototypes are listed among the child processes like the others, so a reader has to check the
// flag itself.
TEST_F(ProcessDefTree, GraphChildrenAreListedAndLinksGroupedByStateId)
{
    ASSERT_EQ(m_def->processDefs().count(), 2);
    EXPECT_EQ(m_def->processDefs()[0], child<CAudioProcessDefBase>("modA"));
    EXPECT_EQ(m_def->processDefs()[1], child<CAudioProcessDefBase>("modProto"));
    EXPECT_TRUE(m_def->processDefs()[1]->isPrototype());
    EXPECT_FALSE(m_def->isAutoLinks());

    // Links of state ids 2, -1, 2 and 0: -1 -> [link1], 0 -> [link3], 2 -> [link0, link2].
    Lines grouped;
    // Walking the groups visits state ids in ascending order, and within a group the links keep
    // their order as children, so link0 comes before link2 under state 2.
    for (const auto& node : m_def->linkDefs()) {
        std::string line = std::to_string(node.key) + ":";
        for (const CAudioProcessLinkDef* link : node.value)
            line += " " + textOf(link->nameBase());
        grouped.push_back(line);
    }
    EXPECT_EQ(grouped, (Lines{"-1: link1", "0: link3", "2: link0 link2"}));
    // A state without links gives null rather than an empty list, so callers must check before
    // they dereference.
    EXPECT_EQ(m_def->linksOfState(1), nullptr);
    const CAudioProcessLinkDef* link2 = (*m_def->linksOfState(2))[1];
    EXPECT_EQ(textOf(link2->dstName()), "modProto");
    EXPECT_EQ(link2->dstPort(), 16);
    EXPECT_EQ(link2->srcPort(), 1);

    ASSERT_EQ(m_def->bypassStateDefs().count(), 2);
    const CAudioProcessBypassStateDef* range = m_def->bypassStateDefs()[1];
    EXPECT_EQ(range->id(), 50);
    EXPECT_TRUE(range->range().defined);
    EXPECT_EQ(range->value(), 0.0); // "value" is not read beside a range
    EXPECT_TRUE(range->isAndGroup0());
    // The text is kept as written, with its leading slash; the definition does not resolve it to a
    // full path.
    EXPECT_EQ(textOf(range->andParam()), "/plugin.other");
}

// The log is deliberately not cleared here, because the lines of interest were written while the
// fixture loaded the resource. Only those from the "audio.defaulted" branch are counted.
TEST_F(ProcessDefTree, CompiledDefinitionsCarryEveryAttribute)
{
    // Only the flag that follows another one has no fixed default to write.
    Lines missing;
    for (const std::string& line : missingAttrLines())
        if (line.find("// audio.defaulted") != std::string::npos)
            missing.push_back(line);
    // "is-and-group0" takes its default from "is-group0", so it alone may still be reported as
    // absent.
    EXPECT_EQ(missing, (Lines{"attr not found: is-and-group0 (bool) // audio.defaulted.bare.state"}));
    auto* bare = dynamic_cast<CAudioProcessDef*>(m_shared->findObject(CString("shared::audio.defaulted.bare")));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->isAutoLinks());
    EXPECT_TRUE(bare->useTimeShift());
    EXPECT_EQ(bare->bypassStateId(), -1);
    // A link without a state id is filed under -1, and the list must exist before its first entry
    // is read.
    ASSERT_NE(bare->linksOfState(-1), nullptr);
    EXPECT_TRUE((*bare->linksOfState(-1))[0]->bypassStateIds().isEmpty());
    ASSERT_EQ(bare->bypassStateDefs().count(), 1);
    EXPECT_EQ(bare->bypassStateDefs()[0]->value(), 1.0);
    // The flag is true although its attribute is absent, which shows that the value of "is-group0"
    // was carried over.
    EXPECT_TRUE(bare->bypassStateDefs()[0]->isAndGroup0());
    auto* scope = dynamic_cast<CAudioParamScopeDef*>(bare->findChild(CString("scope")));
    ASSERT_NE(scope, nullptr);
    // The scope's two flags must count as unset even when loaded from compiled data.
    EXPECT_FALSE(scope->isGroup0Set() || scope->isElement0Set());
}

} // namespace
} // namespace zul
