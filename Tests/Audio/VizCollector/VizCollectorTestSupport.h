/*
 * Builds audio instances under one root, drives their parameters and turns the bytes a collector
 * hands out back into values a test can compare. A test makes instances with makeInstance, defines
 * their slot parameters, changes them through setExportSlot and setText, then calls take or
 * slotNames, which decode through CMemoryReader. The slot table is the state that instances share:
 * a name set through one instance is read through another. SetUp and TearDown therefore both
 * destroy it, so that no test sees slots left by an earlier one.
 */
#pragma once

#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/Parameters/ParamsTestSupport.h"
#include "Audio/Viz/CAudioVizData.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Audio/VizCollector/CAudioVizCollector.h"
#include "Audio/VizCollector/CAudioVizSlotManager.h"
#include "Audio/VizCollector/VizCollectorClasses.h"
#include "Core/CDataBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

#include <memory>
#include <string>
#include <vector>

namespace zul::test {

// Full paths, as getParam takes them. The export slot has one value per group, the group names one
// text per group, and the instance name a single text at element 0.
inline const char kExportSlotParam[] = "plugin.modMain.modTavelEQ.spec-export-slot";
inline const char kGroupNamesParam[] = "plugin.modMain.io-params.group-names";
inline const char kInstanceNameParam[] = "plugin.modMain.instance-name";

// One item of a batch as a reader sees it.
struct ReadItem {
    std::string name;
    std::unique_ptr<CAudioVizData> item;
};

// A batch as the editor's side reads it: the process time, then the items
// of every named entry in order.
struct ReadBatch {
    // Stays at -1 when even the first double cannot be read.
    double time = -1;
    std::vector<ReadItem> items;
    // One count per named entry, recorded before its items are read, so it can exceed what reached
    // items if reading fails midway.
    std::vector<int> entrySizes;
    // Empty when the whole batch was read and no byte was left over.
    std::string error;
};

// The bytes are copied out because the block that receives the buffer's content ends with this
// function.
inline std::vector<uint8_t> bytesOf(CMemoryWriteBuffer& buffer)
{
    CDataBlock block;
    EXPECT_EQ(messageOf(buffer.moveTo(block, true)), "");
    const auto* data = static_cast<const uint8_t*>(block.data());
    return std::vector<uint8_t>(data, data + block.size());
}

// The layout is a double for the time, then entries of an item count, a name and that many items,
// closed by a count of zero. The first error stops both loops, and what was read up to then stays
// in the batch.
inline ReadBatch readBatch(const std::vector<uint8_t>& bytes)
{
    ReadBatch batch;
    CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
    CError* error = reader.readDouble(batch.time);
    int32_t count = 0;
    while (!error && !(error = reader.readInt(count)) && count != 0) {
        CString name;
        error = reader.readString(name);
        batch.entrySizes.push_back(count);
        for (int32_t i = 0; i < count && !error; ++i) {
            // Ownership passes to the batch whenever read() hands back an object, even together
            // with an error, so a partly read item is not leaked.
            CAudioVizData* slot = nullptr;
            error = CAudioVizData::read(reader, slot);
            if (slot)
                batch.items.push_back(ReadItem{textOf(name), std::unique_ptr<CAudioVizData>(slot)});
        }
    }
    int64_t position = 0;
    reader.getPosition(position);
    // Leftover bytes are reported only when nothing else failed, so a read error keeps its own
    // text.
    if (!error && position != static_cast<int64_t>(bytes.size()))
        batch.error = "trailing bytes";
    if (error)
        batch.error = messageOf(error);
    return batch;
}

// Returned as a plain owning pointer: the tests pass such items straight to postData and do not
// delete them.
inline CAudioVizDataMeter* meterOf(double level, int32_t group = 0)
{
    auto* meter = new CAudioVizDataMeter;
    meter->level1 = level;
    meter->group = group;
    return meter;
}

// The frame has 1025 values, which is 2048 / 2 + 1 for its transform length. They rise by one from
// the first, so value 0 tells frames apart and value 1024, first + 1024, shows that the end of the
// frame arrived too.
inline CAudioVizDataSpectrum* spectrumOf(double first, int32_t group = 0)
{
    auto* spectrum = new CAudioVizDataSpectrum;
    EXPECT_TRUE(spectrum->allocateValues(1025));
    for (int32_t i = 0; i < 1025; ++i)
        spectrum->values()[i] = first + i;
    spectrum->group = group;
    spectrum->fftLength = 2048;
    spectrum->sampleRate = 44100.0;
    return spectrum;
}

// The cast is unchecked: the item must be present and must be a meter.
inline double levelOf(const ReadItem& read)
{
    return static_cast<const CAudioVizDataMeter&>(*read.item).level1;
}

// Instances as the collector sees them: each an object with its audio
// environment, parameter collector and visualisation collector, beside the
// shared enable definition. The export-slot table is made afresh per test.
class VizCollectorTest : public AudioTest {
protected:
    // Plain pointers into the object tree, found by child name, so copying an Instance copies no
    // object. Each is null if its child is absent or of another type.
    struct Instance {
        CAudioEnv* env = nullptr;
        CAudioParamCollector* params = nullptr;
        CAudioVizCollector* viz = nullptr;
    };

    void SetUp() override
    {
        AudioTest::SetUp();
        registerVizCollectorClasses();
        CAudioVizSlotManager::destroyShared();
        build<CObject>({"core:object",
                        "audio",
                        {},
                        {{"core:object",
                          "paramcvt",
                          {},
                          {{"audio:cvt-enum", "enum-enable", {{"state-names", "Off;On"}, {"label", ""}}, {}}}},
                         enableDefinitionNode("shared::audio.paramcvt.enum-enable")}});
    }
    void TearDown() override
    {
        // These are plain pointers, so clearing destroys no instance; it only drops them before
        // the base fixture takes its own state down.
        m_instances.clear();
        AudioTest::TearDown();
        CAudioVizSlotManager::destroyShared();
    }

    // The running count makes the name, "instance0" then "instance1", so siblings under the root
    // stay distinct. With exportSlots false the collector is built without the attribute that
    // names its slot parameter.
    Instance makeInstance(bool exportSlots = true)
    {
        const std::string name = "instance" + std::to_string(m_instances.size());
        std::vector<std::pair<std::string, std::string>> attrs = {{"env", "^audio-env"},
                                                                  {"param-collector", "^param-collector"}};
        if (exportSlots)
            attrs.push_back({"export-slot-param", kExportSlotParam});
        CObject* built = nullptr;
        EXPECT_EQ(messageOf(buildCodeNode(*m_root,
                                          {"core:object",
                                           name,
                                           {},
                                           {{"audio:audio-env", "audio-env", {{"viz-fps", "30"}}, {}},
                                            {"audio:param-collector", "param-collector", {{"env", "^audio-env"}}, {}},
                                            {"audio:viz-collector", "viz-collector", attrs, {}}}},
                                          &built)),
                  "");
        Instance instance;
        instance.env = dynamic_cast<CAudioEnv*>(built->findChild(CString("audio-env")));
        instance.params = dynamic_cast<CAudioParamCollector*>(built->findChild(CString("param-collector")));
        instance.viz = dynamic_cast<CAudioVizCollector*>(built->findChild(CString("viz-collector")));
        EXPECT_NE(instance.viz, nullptr);
        m_instances.push_back(built);
        return instance;
    }

    // Defines the three parameters the export slots follow, as the
    // instance's processes do once they are made.
    void defineSlotParams(const Instance& instance)
    {
        // The value runs from 0 to 48, where 0 selects no slot and n selects index n - 1. The
        // value 3 thus means index 2, which is why the tests set 3 and expect 2.
        param(instance, kExportSlotParam)->define(floatInfo("defs.export-slot", 1, {{0}}, 0, 48), nullptr, nullptr);
        param(instance, kGroupNamesParam)
            ->define(stringInfo("defs.group-names", {"1", "2", "3", "4", "5", "6", "7", "8"}), nullptr, nullptr);
        param(instance, kInstanceNameParam)
            ->define(stringInfo("defs.instance-name", {"Unnamed instance"}), nullptr, nullptr);
    }

    CAudioParam* param(const Instance& instance, const char* name) { return instance.params->getParam(CString(name)); }

    // The value is the one-based choice, not the slot index. The change carries the parameter's
    // current revision, read just before it is applied.
    void setExportSlot(const Instance& instance, int32_t group, double value)
    {
        CAudioParam* p = param(instance, kExportSlotParam);
        const Doubles values = {value};
        p->applyChange(floatChange(group, 0, false, values, 1, p->current().revision()), nullptr, nullptr);
    }

    // For the group names the element is the group's index; for the instance name it is 0.
    void setText(const Instance& instance, const char* name, int32_t element, const char* text)
    {
        param(instance, name)->setStringValue(0, element, CString(text), nullptr, nullptr, nullptr);
    }

    // The enable parameter's value, or -1 while it is not defined.
    double enableValue(const Instance& instance, const char* item)
    {
        // Both checks come before the read, so an undefined parameter gives -1, which differs from
        // the off and on values 0 and 1.
        CAudioParam* p = param(instance, (std::string(item) + "-enable").c_str());
        return p->isDefined() && p->current().hasValue(0, 0) ? p->current().value(0, 0) : -1.0;
    }

    // Taking is not a plain look: entries delivered to a client are not delivered to it again, so
    // a test must keep the result if it needs it twice.
    std::vector<uint8_t> takeBytes(const Instance& instance, int32_t client)
    {
        CMemoryWriteBuffer out;
        EXPECT_EQ(messageOf(instance.viz->takePendingData(out, client)), "");
        return bytesOf(out);
    }

    // A decoding error fails the test here, so callers can look at the items alone.
    ReadBatch take(const Instance& instance, int32_t client = 0)
    {
        ReadBatch batch = readBatch(takeBytes(instance, client));
        EXPECT_EQ(batch.error, "");
        return batch;
    }

    // The names message body: (slot index, name) pairs.
    std::vector<std::pair<int32_t, std::string>> slotNames(const Instance& instance)
    {
        CMemoryWriteBuffer out;
        EXPECT_EQ(messageOf(instance.viz->writeExportSlotNames(out)), "");
        const std::vector<uint8_t> bytes = bytesOf(out);
        CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
        // Starting at -1 makes a failed read of the count give an empty list, as the loop then
        // does not run.
        int32_t count = -1;
        EXPECT_EQ(messageOf(reader.readInt(count)), "");
        std::vector<std::pair<int32_t, std::string>> names;
        for (int32_t i = 0; i < count; ++i) {
            int32_t slot = 0;
            CString name;
            EXPECT_EQ(messageOf(reader.readInt(slot)), "");
            EXPECT_EQ(messageOf(reader.readString(name)), "");
            names.emplace_back(slot, textOf(name));
        }
        return names;
    }

    std::vector<CObject*> m_instances;
};

} // namespace zul::test
