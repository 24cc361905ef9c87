#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Params/Converters/CAudioParamConverterItemList.h"
#include "Audio/Wrapper/CAudioStateChunk.h"
#include "Core/CDataBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "HostEffectSupport.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

namespace zul::vst_test {

namespace {

class StateChunkTest : public HostEffectTest {
protected:
    void SetUp() override
    {
        HostEffectTest::SetUp();
        defineHostParams();
    }
    // A value for every host parameter that each of them represents exactly
    // (the selectors hold whole items), different for every shift.
    void setEveryParameter(int shift)
    {
        const double steps[] = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
        for (int i = 0; i < effect->numParams; ++i)
            effect->setParameter(effect, i, static_cast<float>(representable(i, steps[(i + shift) % 6])));
    }
    // The normalized value nearest to the given one that the parameter holds
    // exactly: a selector's whole item.
    double representable(int index, double normalized)
    {
        const CAudioExtParam* host = hostParam(index);
        const CAudioParamInfo& info = host->param()->info();
        const CAudioParamConverter* converter = info.converter(host->element());
        if (!converter)
            converter = info.converter(0);
        if (!dynamic_cast<const CAudioParamConverterItemList*>(converter))
            return normalized;
        const int element = host->element();
        return converter->valueToNorm(info, element, converter->normToValue(info, element, normalized));
    }
    // The host values of the parameters a chunk carries (the storable ones),
    // by host index; the others read -1.
    std::vector<float> storedValues()
    {
        std::vector<float> values = hostValues();
        for (int i = 0; i < effect->numParams; ++i)
            if (!hostParam(i)->param()->info().isStorable)
                values[i] = -1.0f;
        return values;
    }
    std::string programName() { return textOf(effGetProgramName); }
    // Writes element 0 of group 0 of a stored member the host does not see.
    void setMember(const char* name, double value)
    {
        CAudioParam* param = object->collector->getParam(CString(name));
        ASSERT_TRUE(param && param->isDefined()) << name;
        CAudioParamValueChange change;
        change.count = 1;
        change.elementSize = 1;
        change.revision = param->current().revision();
        change.values = &value;
        param->applyChange(change, nullptr, nullptr);
    }
    double memberValue(const char* name, int32_t group = 0, int32_t element = 0)
    {
        CAudioParam* param = object->collector->getParam(CString(name));
        CAudioParamGuard guard(*param, nullptr);
        return param->current().value(group, element);
    }
    // Members the host does not see, each stored with the state: a time of
    // the dynamics, the spectrum's tilt, the EQ display's range and zoom.
    void setHiddenMembers(int shift)
    {
        setMember("plugin.modMain.modTavelEQ.dyn-params.attack", 0.001 * (shift + 2));
        setMember("plugin.modMain.modTavelEQ.spectrum-params.slope", 0.5 * shift);
        setMember("plugin.modMain.modTavelEQ.eqrange", shift % 8);
        setMember("plugin.modMain.modTavelEQ.scroller-params.gain-scale", 1.0 / (shift + 1));
    }
};

uint32_t u32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A chunk of the header form around payload bytes of our own.
std::vector<uint8_t> chunkAround(const CDataBlock& payload, uint32_t id)
{
    CMemoryWriteBuffer buffer;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buffer.writeInt(0), nullptr);
    EXPECT_EQ(buffer.writeCompressedData(payload, id), nullptr);
    CDataBlock block;
    EXPECT_EQ(buffer.moveTo(block, true), nullptr);
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

CDataBlock inflatedPayload(const std::vector<uint8_t>& chunk, bool isPreset)
{
    CDataBlock payload;
    EXPECT_EQ(firstLine(CAudioStateChunk::readPayload(chunk.data(), int32_t(chunk.size()), isPreset, true, payload)),
              "");
    return payload;
}

// Every stored member of a chunk's presets, by preset index and entry name,
// with its stored bytes; and the presets' names.
std::map<std::string, std::vector<uint8_t>> membersOf(const std::vector<uint8_t>& chunk, bool isPreset)
{
    CDataBlock payload = inflatedPayload(chunk, isPreset);
    CMemoryReader reader(payload.data(), payload.size());
    CAudioPresetBank bank;
    if (isPreset) {
        CAudioPreset* preset = bank.preset(bank.addPreset(CString()));
        EXPECT_EQ(firstLine(preset->read(reader)), "");
    } else {
        EXPECT_EQ(firstLine(bank.read(reader)), "");
    }
    std::map<std::string, std::vector<uint8_t>> members;
    for (int32_t p = 0; p < bank.presetCount(); ++p) {
        const CAudioPreset& preset = *bank.preset(p);
        const std::string at = std::to_string(p) + "/";
        const std::string name = text(preset.name());
        members[at + "(name)"] = std::vector<uint8_t>(name.begin(), name.end());
        for (auto it = preset.entries().begin(); it; it.next())
            members[at + text(it.key())] =
                std::vector<uint8_t>(it.value().data(), it.value().data() + it.value().size());
    }
    return members;
}

// A preset chunk whose entry holds a stored image of that many groups of
// that many elements, every value `value`, in the entry's own format.
std::vector<uint8_t> withOversizedEntry(const std::vector<uint8_t>& chunk, const char* key, int32_t groups,
                                        int32_t elements, double value)
{
    CDataBlock payload = inflatedPayload(chunk, true);
    CAudioPreset preset;
    CMemoryReader reader(payload.data(), payload.size());
    EXPECT_EQ(firstLine(preset.read(reader)), "");
    const CDataBlock* entry = preset.entry(CString(key));
    EXPECT_NE(entry, nullptr) << key;
    if (!entry)
        return chunk;
    CMemoryReader entryReader(entry->data(), entry->size());
    CString definition;
    EXPECT_EQ(firstLine(entryReader.readString(definition)), "");
    CAudioParamStorage big;
    big.reset({1, 0, 0});
    const std::vector<double> values(size_t(elements), value);
    for (int32_t g = 0; g < groups; ++g) {
        CAudioParamValueChange change;
        change.group = g;
        change.count = elements;
        change.replace = true;
        change.elementSize = 1;
        change.values = values.data();
        big.applyChange(change);
    }
    CMemoryWriteBuffer image;
    EXPECT_EQ(image.writeString(definition), nullptr);
    EXPECT_EQ(firstLine(big.save(image)), "");
    CDataBlock oversized;
    EXPECT_EQ(image.moveTo(oversized, true), nullptr);
    EXPECT_TRUE(preset.setEntry(CString(key), oversized));
    CMemoryWriteBuffer written;
    EXPECT_EQ(preset.write(written), nullptr);
    CDataBlock changed;
    EXPECT_EQ(written.moveTo(changed, true), nullptr);
    return chunkAround(changed, CAudioStateChunk::kPresetId);
}

#if defined(ZUL_ASAN_RUNTIME)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

// The largest single heap request while watching (the sanitizer's runtime
// sees every one, the framework allocator's large blocks included).
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largestRequest{0};

void onMalloc(const volatile void*, size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    size_t seen = g_largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !g_largestRequest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void*) {}

const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
#endif

// The chunk with every preset it holds changed by edit.
template <class Edit> std::vector<uint8_t> rewritten(const std::vector<uint8_t>& chunk, bool isPreset, Edit edit)
{
    CDataBlock payload = inflatedPayload(chunk, isPreset);
    CMemoryReader reader(payload.data(), payload.size());
    CAudioPresetBank presets;
    if (isPreset)
        EXPECT_EQ(firstLine(presets.preset(presets.addPreset(CString()))->read(reader)), "");
    else
        EXPECT_EQ(firstLine(presets.read(reader)), "");
    for (int p = 0; p < presets.presetCount(); ++p)
        edit(*presets.preset(p));
    CMemoryWriteBuffer written;
    EXPECT_EQ(isPreset ? presets.preset(0)->write(written) : presets.write(written), nullptr);
    CDataBlock changed;
    EXPECT_EQ(written.moveTo(changed, true), nullptr);
    return chunkAround(changed, isPreset ? CAudioStateChunk::kPresetId : CAudioStateChunk::kBankId);
}

// The bank chunk with extra entries in every preset: copies of the first
// entry's values under names the product does not define.
std::vector<uint8_t> bankWithUnknownEntries(const std::vector<uint8_t>& bank, int count)
{
    return rewritten(bank, false, [count](CAudioPreset& preset) {
        auto first = preset.entries().begin();
        EXPECT_TRUE(first);
        if (!first)
            return;
        const CDataBlock values(first.value().data(), first.value().size());
        const std::string key = text(first.key());
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(preset.setEntry(CString((key + "-unknown" + std::to_string(i)).c_str()), values));
    });
}

// Deflates a payload given in pieces, without ever holding it whole.
class StreamedDeflate {
public:
    StreamedDeflate() { EXPECT_EQ(deflateInit(&m_zlib, Z_BEST_SPEED), Z_OK); }
    ~StreamedDeflate() { deflateEnd(&m_zlib); }
    void add(const void* bytes, size_t count)
    {
        m_size += count;
        m_adler = ::adler32(m_adler, static_cast<const Bytef*>(bytes), uInt(count));
        run(bytes, count, Z_NO_FLUSH);
    }
    // The chunk of the header form: 16 zero bytes, the block's head, the
    // stream.
    std::vector<uint8_t> chunk(uint32_t id)
    {
        run(nullptr, 0, Z_FINISH);
        std::vector<uint8_t> bytes(28, 0);
        putU32(bytes, 16, id);
        putU32(bytes, 20, uint32_t(m_size));
        uint8_t sizeBytes[4] = {bytes[20], bytes[21], bytes[22], bytes[23]};
        putU32(bytes, 24, uint32_t(::adler32(::adler32(0L, Z_NULL, 0), sizeBytes, 4)));
        bytes.insert(bytes.end(), m_out.begin(), m_out.end());
        return bytes;
    }

private:
    void run(const void* bytes, size_t count, int flush)
    {
        m_zlib.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
        m_zlib.avail_in = uInt(count);
        uint8_t out[16384];
        do {
            m_zlib.next_out = out;
            m_zlib.avail_out = sizeof out;
            deflate(&m_zlib, flush);
            m_out.insert(m_out.end(), out, out + (sizeof out - m_zlib.avail_out));
        } while (m_zlib.avail_out == 0 || (flush == Z_FINISH && m_zlib.avail_in > 0));
    }

    z_stream m_zlib{};
    std::vector<uint8_t> m_out;
    size_t m_size = 0;
    uLong m_adler = ::adler32(0L, Z_NULL, 0);
};

// The preset chunk with the entry of that key replaced by a stored float
// image of that many groups of that many elements, every value `value`,
// made and deflated piece by piece.
std::vector<uint8_t> withInflatingEntry(const std::vector<uint8_t>& chunk, const char* key, int32_t groups,
                                        int32_t elements, double value)
{
    // The preset's form around a marker entry, cut where the marker's size
    // and bytes stand.
    const std::string marker = "inflating-entry!";
    std::string definition;
    const std::vector<uint8_t> marked = rewritten(chunk, true, [&](CAudioPreset& preset) {
        const CDataBlock* entry = preset.entry(CString(key));
        EXPECT_NE(entry, nullptr) << key;
        CMemoryReader reader(entry->data(), entry->size());
        CString name;
        EXPECT_EQ(firstLine(reader.readString(name)), "");
        definition = text(name);
        EXPECT_TRUE(preset.setEntry(
            CString(key), CDataBlock(reinterpret_cast<const uint8_t*>(marker.data()), int32_t(marker.size()))));
    });
    CDataBlock form = inflatedPayload(marked, true);
    const std::vector<uint8_t> bytes(form.data(), form.data() + form.size());
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    EXPECT_NE(at, bytes.end());
    const size_t sizeField = size_t(at - bytes.begin()) - 4;

    std::vector<uint8_t> head(4 + 4 + definition.size() + 16);
    const std::vector<uint8_t> group = [&] {
        std::vector<uint8_t> g(4 + size_t(elements) * 8);
        putU32(g, 0, uint32_t(elements));
        for (int32_t k = 0; k < elements; ++k)
            std::memcpy(g.data() + 4 + size_t(k) * 8, &value, 8);
        return g;
    }();
    putU32(head, 0, uint32_t(head.size() - 4 + size_t(groups) * group.size()));
    putU32(head, 4, uint32_t(definition.size()));
    std::memcpy(head.data() + 8, definition.data(), definition.size());
    for (uint32_t i = 0, v[] = {1u, 1u, 0u, uint32_t(groups)}; i < 4; ++i)
        putU32(head, 8 + definition.size() + 4 * i, v[i]);
    StreamedDeflate deflated;
    deflated.add(bytes.data(), sizeField);
    deflated.add(head.data(), head.size());
    for (int32_t g = 0; g < groups; ++g)
        deflated.add(group.data(), group.size());
    deflated.add(bytes.data() + sizeField + 4 + marker.size(), bytes.size() - sizeField - 4 - marker.size());
    return deflated.chunk(CAudioStateChunk::kPresetId);
}

// A name that differs from a real one by one byte in the middle of what
// follows its first `kept` characters.
std::string damaged(std::string name, size_t kept)
{
    name[kept + (name.size() - kept) / 2] = '/';
    return name;
}

} // namespace

// Both kinds begin with 16 zero bytes and their block id, and each restores
// every stored member, host parameter or not, and the program name.
TEST_F(StateChunkTest, PresetAndBankChunksRestoreEveryParameter)
{
    for (bool isPreset : {true, false}) {
        SCOPED_TRACE(isPreset ? "preset" : "bank");
        setEveryParameter(2);
        setHiddenMembers(2);
        dispatch(effSetProgramName, 0, 0, const_cast<char*>("Saved"));
        const std::vector<float> saved = storedValues();
        const std::vector<uint8_t> bytes = chunk(isPreset);
        ASSERT_GT(bytes.size(), 28u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), std::vector<uint8_t>(16, 0));
        EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), isPreset ? "aprs" : "abnk");

        setEveryParameter(5);
        setHiddenMembers(5);
        dispatch(effSetProgramName, 0, 0, const_cast<char*>("Other"));
        ASSERT_NE(storedValues(), saved);
        ASSERT_NE(membersOf(chunk(isPreset), isPreset), membersOf(bytes, isPreset));
        const float bypass = effect->getParameter(effect, indexOf("Bypass"));
        automateCalls().clear();
        EXPECT_EQ(setChunk(bytes, isPreset), 1);
        EXPECT_EQ(storedValues(), saved);
        // So does every stored member the host does not see.
        EXPECT_EQ(membersOf(chunk(isPreset), isPreset), membersOf(bytes, isPreset));
        // What the chunk does not carry keeps its value.
        EXPECT_EQ(effect->getParameter(effect, indexOf("Bypass")), bypass);
        EXPECT_EQ(programName(), "Saved");
        // The host learns of the restored values as automation.
        EXPECT_FALSE(automateCalls().empty());
    }
}

// The header is not inspected.
TEST_F(StateChunkTest, TheHeaderBytesAreNotChecked)
{
    setEveryParameter(1);
    std::vector<uint8_t> bytes = chunk(true);
    const std::vector<float> saved = storedValues();
    std::memset(bytes.data(), 0xA5, 16);
    setEveryParameter(0);
    EXPECT_EQ(setChunk(bytes, true), 1);
    EXPECT_EQ(storedValues(), saved);
}

// Damaged and hostile chunks fail towards the host and leave every value,
// the program name and the undo history as they were.
TEST_F(StateChunkTest, DamagedChunksAreRefusedAndChangeNothing)
{
    setEveryParameter(3);
    const std::vector<uint8_t> preset = chunk(true);
    const std::vector<uint8_t> bank = chunk(false);
    setEveryParameter(4);
    dispatch(effSetProgramName, 0, 0, const_cast<char*>("Kept"));
    const std::vector<float> before = hostValues();

    std::vector<uint8_t> hugeSize = preset;
    putU32(hugeSize, 20, 0xFFFFFFFFu);
    uint8_t sizeBytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    putU32(hugeSize, 24, static_cast<uint32_t>(::adler32(::adler32(0L, Z_NULL, 0), sizeBytes, 4)));
    std::vector<uint8_t> badCheck = preset;
    badCheck[24] ^= 0x01;
    std::vector<uint8_t> badStream = preset;
    badStream[preset.size() / 2 + 14] ^= 0xFF;
    std::vector<uint8_t> longer = preset;
    putU32(longer, 20, u32At(preset, 20) + 1);
    sizeBytes[0] = longer[20], sizeBytes[1] = longer[21], sizeBytes[2] = longer[22], sizeBytes[3] = longer[23];
    putU32(longer, 24, static_cast<uint32_t>(::adler32(::adler32(0L, Z_NULL, 0), sizeBytes, 4)));

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool isPreset;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(preset.begin(), preset.begin() + preset.size() / 2), true},
        {"block only", std::vector<uint8_t>(preset.begin(), preset.begin() + 28), true},
        {"a bank as a preset", bank, true},
        {"a preset as a bank", preset, false},
        {"a size field of 4 GiB", hugeSize, true},
        {"a broken check word", badCheck, true},
        {"a broken stream", badStream, true},
        {"a stream shorter than its size", longer, true},
        {"16 zero bytes", std::vector<uint8_t>(16, 0), true},
        {"5 bytes", std::vector<uint8_t>(5, 0), false},
        {"nothing", {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setChunk(c.bytes, c.isPreset), 0) << c.what;
        EXPECT_EQ(hostValues(), before) << c.what;
        EXPECT_EQ(programName(), "Kept") << c.what;
    }
    // A size the host's pointer-wide field holds but no chunk can have.
    EXPECT_EQ(dispatch(effSetChunk, 1, -1, const_cast<uint8_t*>(preset.data())), 0);
}

// A chunk whose block is sound but whose payload names the parameters with
// values they cannot take is refused before any of them is written.
TEST_F(StateChunkTest, APresetWithADamagedEntryChangesNothing)
{
    setEveryParameter(3);
    const std::vector<uint8_t> saved = chunk(true);
    setEveryParameter(1);
    const std::vector<float> before = hostValues();

    CDataBlock payload = inflatedPayload(saved, true);
    CAudioPreset preset;
    CMemoryReader reader(payload.data(), payload.size());
    ASSERT_EQ(firstLine(preset.read(reader)), "");
    ASSERT_GT(preset.entryCount(), 2);
    // The last entry in key order keeps its name but loses its values' end.
    auto last = preset.entries().begin();
    for (auto it = preset.entries().begin(); it; it.next())
        last = it;
    CDataBlock cut(last.value().data(), last.value().size() - 3);
    const CString lastKey = last.key();
    ASSERT_TRUE(preset.setEntry(lastKey, cut));

    CMemoryWriteBuffer written;
    ASSERT_EQ(preset.write(written), nullptr);
    CDataBlock damaged;
    ASSERT_EQ(written.moveTo(damaged, true), nullptr);
    EXPECT_EQ(setChunk(chunkAround(damaged, CAudioStateChunk::kPresetId), true), 0);
    EXPECT_EQ(hostValues(), before);
}

// Restoring a preset of another product's registry fails on its name.
TEST_F(StateChunkTest, AForeignPresetIsRefused)
{
    setEveryParameter(3);
    CDataBlock payload = inflatedPayload(chunk(true), true);
    CAudioPreset preset;
    CMemoryReader reader(payload.data(), payload.size());
    ASSERT_EQ(firstLine(preset.read(reader)), "");
    preset.setName(CString("zzzz:Foreign"));
    CMemoryWriteBuffer written;
    ASSERT_EQ(preset.write(written), nullptr);
    CDataBlock foreign;
    ASSERT_EQ(written.moveTo(foreign, true), nullptr);
    setEveryParameter(0);
    const std::vector<float> before = hostValues();
    CError* error = object->loadState(chunkAround(foreign, CAudioStateChunk::kPresetId).data(),
                                      int32_t(chunkAround(foreign, CAudioStateChunk::kPresetId).size()), true, true);
    EXPECT_EQ(firstLine(error), "Incompatible preset.");
    EXPECT_EQ(hostValues(), before);
}

// Save and restore, again and again: nothing is lost or drifts.
TEST_F(StateChunkTest, TenThousandRoundTripsLoseNothing)
{
    setEveryParameter(1);
    dispatch(effSetProgramName, 0, 0, const_cast<char*>("Cycle"));
    const std::vector<float> saved = hostValues();
    const std::vector<uint8_t> first = chunk(true);
    std::vector<uint8_t> bytes = first;
    for (int cycle = 0; cycle < 10000; ++cycle) {
        ASSERT_EQ(setChunk(bytes, cycle % 2 == 0), 1) << cycle;
        bytes = chunk(cycle % 2 != 0);
        ASSERT_FALSE(bytes.empty()) << cycle;
    }
    EXPECT_EQ(hostValues(), saved);
    EXPECT_EQ(programName(), "Cycle");
    EXPECT_EQ(chunk(true), first);
}

// Entries that name parameters the product does not define are dropped: the
// bank saved after one that carried them is the bank without them, and a
// full bank restore afterwards gives back exactly the bank saved with it.
TEST_F(StateChunkTest, UnknownEntriesAreDroppedAndABankRestoreIsExact)
{
    setEveryParameter(2);
    const std::vector<uint8_t> saved = chunk(false);
    for (int count : {1, 20000}) {
        SCOPED_TRACE(count);
        ASSERT_EQ(setChunk(bankWithUnknownEntries(saved, count), false), 1);
        EXPECT_EQ(chunk(false), saved);
        ASSERT_EQ(setChunk(saved, false), 1);
        EXPECT_EQ(chunk(false), saved);
    }
}

// Under the prefix of every registry of the instance, an entry naming none
// of its parameters (one damaged byte of a real name, with that parameter's
// own values) is dropped from a preset and a bank chunk alike: loading such
// chunks again and again makes no parameter and changes no later state, and
// the instance's own states restore to their bytes afterwards.
TEST_F(StateChunkTest, AnEntryNamingNoParameterIsDroppedUnderEveryRegistrysPrefix)
{
    setEveryParameter(2);
    const std::vector<uint8_t> bank = chunk(false);
    const std::vector<uint8_t> preset = chunk(true);
    std::map<std::string, std::vector<uint8_t>> members = membersOf(preset, true);
    members.erase("0/(name)");
    const std::string master = text(object->registry->hierarchyPrefix());
    std::vector<CAudioParamRegistry*> registries;
    CObject* plugin = object->registry->parent();
    for (int i = 0; i < plugin->childCount(); ++i)
        if (auto* registry = dynamic_cast<CAudioParamRegistry*>(plugin->childAt(i)))
            registries.push_back(registry);
    ASSERT_EQ(registries.size(), 7u);
    for (CAudioParamRegistry* registry : registries) {
        const std::string prefix = text(registry->hierarchyPrefix());
        SCOPED_TRACE(prefix);
        ASSERT_EQ(prefix.compare(0, master.size(), master), 0);
        const std::string under = prefix.substr(master.size());
        // A member of the registry that the state carries, with its values;
        // else its preset-name parameter, with the first entry's values.
        std::string key;
        std::vector<uint8_t> values = members.begin()->second;
        for (const auto& [name, bytes] : members)
            if (name.compare(0, 2 + under.size(), "0/" + under) == 0) {
                key = name.substr(2);
                values = bytes;
                break;
            }
        if (key.empty()) {
            ASSERT_NE(registry->presetNameParam(), nullptr);
            key = text(registry->presetNameParam()->name()).substr(master.size());
        }
        const std::string unknown = damaged(key, under.size());
        ASSERT_EQ(unknown.compare(0, under.size(), under), 0) << unknown;
        const CDataBlock entry(values.data(), int32_t(values.size()));
        auto withUnknown = [&](CAudioPreset& p) { EXPECT_TRUE(p.setEntry(CString(unknown.c_str()), entry)); };
        const std::vector<uint8_t> damagedBank = rewritten(bank, false, withUnknown);
        const std::vector<uint8_t> damagedPreset = rewritten(preset, true, withUnknown);
        const int32_t params = object->collector->paramCount();
        for (int load = 0; load < 16; ++load) {
            const bool isPreset = load % 2 == 0;
            ASSERT_EQ(setChunk(isPreset ? damagedPreset : damagedBank, isPreset), 1) << load;
        }
        EXPECT_EQ(object->collector->paramCount(), params);
        EXPECT_EQ(object->collector->findParam(CString((master + unknown).c_str())), nullptr);
        EXPECT_EQ(chunk(false), bank);
        EXPECT_EQ(chunk(true), preset);
        ASSERT_EQ(setChunk(bank, false), 1);
        EXPECT_EQ(chunk(false), bank);
        ASSERT_EQ(setChunk(preset, true), 1);
        EXPECT_EQ(chunk(true), preset);
    }
}

// A stored member of more groups or elements than its definition allows
// comes back cut to its definition's shape; every other member is restored
// as saved, and the next state is as small as ever.
TEST_F(StateChunkTest, AMemberLargerThanItsDefinitionIsCutToIt)
{
    setEveryParameter(2);
    setHiddenMembers(3);
    const std::vector<uint8_t> saved = chunk(true);
    const char* const slope = "plugin.modMain.modTavelEQ.spectrum-params.slope";
    const char* const freq = "plugin.modMain.modTavelEQ.eq-params.freq";
    // Each cut to its definition: at most 8 channel groups or a single one,
    // one time or one value per group, or one per band.
    const struct {
        const char* key;
        const char* name;
        int32_t groups, elements;
        double value;
        int32_t keptGroups, keptElements;
    } cases[] = {
        {"modTavelEQ.spectrum-params.slope", slope, 120, 4096, 1.5, 8, 1},
        {"modTavelEQ.eq-params.freq", freq, 9, 40, 440.0, 8, 32},
        {"modTavelEQ.scroller-params.gain-scale", "plugin.modMain.modTavelEQ.scroller-params.gain-scale", 3, 2, 0.5, 1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        setEveryParameter(4);
        const std::vector<uint8_t> hostile = withOversizedEntry(saved, c.key, c.groups, c.elements, c.value);
        ASSERT_GT(hostile.size(), saved.size());
        ASSERT_EQ(setChunk(hostile, true), 1);
        CAudioParam* param = object->collector->getParam(CString(c.name));
        {
            CAudioParamGuard guard(*param, nullptr);
            EXPECT_GE(param->current().groupCount(), 1);
            EXPECT_LE(param->current().groupCount(), c.keptGroups);
            int32_t elements = 0;
            for (int32_t g = 0; g < param->current().groupCount(); ++g) {
                elements = std::max(elements, param->current().elementCount(g));
                EXPECT_EQ(param->current().value(g, 0), c.value) << g;
            }
            EXPECT_LE(elements, c.keptElements);
        }
        // Everything else is as saved.
        std::map<std::string, std::vector<uint8_t>> restored = membersOf(chunk(true), true),
                                                    expected = membersOf(saved, true);
        restored.erase(std::string("0/") + c.key);
        expected.erase(std::string("0/") + c.key);
        EXPECT_EQ(restored, expected);
        EXPECT_LT(chunk(true).size(), saved.size() + 1024);
    }
}

// The chunk of 93 KB whose spectrum slope inflates to 120 groups of 65,536
// values: the restore keeps the slope's one value in each of its groups and
// holds no more of it while reading (no heap request near what the chunk
// claims, where the sanitizer's runtime shows them), and the next state is
// as small as ever.
TEST_F(StateChunkTest, AnInflatingChunkIsCutAsItIsRead)
{
    setEveryParameter(2);
    const std::vector<uint8_t> saved = chunk(true);
    const std::vector<uint8_t> hostile =
        withInflatingEntry(saved, "modTavelEQ.spectrum-params.slope", 120, CAudioParamStorage::kMaxElements, 2.5);
    ASSERT_LT(hostile.size(), 1024u * 1024u);
    ASSERT_GT(u32At(hostile, 20), 120u * 65536u * 8u) << "it claims more than 60 MB";
#if defined(ZUL_ASAN_RUNTIME)
    ASSERT_TRUE(g_hooked);
    g_largestRequest = 0;
    g_watching = true;
#endif
    const VstIntPtr restored = setChunk(hostile, true);
#if defined(ZUL_ASAN_RUNTIME)
    g_watching = false;
    EXPECT_LT(g_largestRequest.load(), size_t(1) << 20) << "what the chunk claims is never held";
#endif
    ASSERT_EQ(restored, 1);
    CAudioParam* slope = object->collector->getParam(CString("plugin.modMain.modTavelEQ.spectrum-params.slope"));
    {
        CAudioParamGuard guard(*slope, nullptr);
        ASSERT_EQ(slope->current().groupCount(), 8);
        for (int32_t g = 0; g < 8; ++g) {
            EXPECT_EQ(slope->current().elementCount(g), 1) << g;
            EXPECT_EQ(slope->current().value(g, 0), 2.5) << g;
        }
    }
    EXPECT_LT(chunk(true).size(), saved.size() + 1024);
}

// The EQ display's zoom and scroll travel with the instance's state, in the
// preset and the bank chunk, but not with the programs: a program change
// leaves the view as it is.
TEST_F(StateChunkTest, AZoomedViewComesBackWithTheStateOnly)
{
    const char* const zoom[] = {"plugin.modMain.modTavelEQ.scroller-params.gain-scale",
                                "plugin.modMain.modTavelEQ.scroller-params.gain-offset",
                                "plugin.modMain.modTavelEQ.scroller-params.freq-scale",
                                "plugin.modMain.modTavelEQ.scroller-params.spec-offset"};
    const double zoomed[] = {0.25, 0.5, 0.125, 0.75};
    for (int i = 0; i < 4; ++i)
        setMember(zoom[i], zoomed[i]);
    for (bool isPreset : {true, false}) {
        SCOPED_TRACE(isPreset ? "preset" : "bank");
        const std::vector<uint8_t> bytes = chunk(isPreset);
        AEffect* other = CAudioWrapperVST::createEffect(&automatingHostCallback, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->dispatcher(other, effSetChunk, isPreset ? 1 : 0, VstIntPtr(bytes.size()),
                                    const_cast<uint8_t*>(bytes.data()), 0.0f),
                  1);
        CAudioParamCollector* collector = effectObject(other)->collector;
        for (int i = 0; i < 4; ++i) {
            CAudioParam* param = collector->getParam(CString(zoom[i]));
            CAudioParamGuard guard(*param, nullptr);
            EXPECT_EQ(param->current().value(0, 0), zoomed[i]) << zoom[i];
        }
        closeEffect(other);
    }
    dispatch(effSetProgram, 0, 1);
    dispatch(effSetProgram, 0, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(memberValue(zoom[i]), zoomed[i]) << zoom[i];
    CAudioPreset program;
    object->registry->storeParamsToPreset(program, false, false, -1);
    EXPECT_EQ(program.entry(CString("modTavelEQ.scroller-params.gain-scale")), nullptr);
}

// Program names: the host's text behind the registry's id; the id is not
// shown back.
TEST_F(StateChunkTest, ProgramNamesCarryTheRegistryPrefix)
{
    dispatch(effSetProgramName, 0, 0, const_cast<char*>("Init"));
    CString fullName;
    EXPECT_EQ(text(object->registry->getCurrentPresetName(fullName)), "y0au:Init");
    EXPECT_EQ(programName(), "Init");
    char indexed[64];
    std::memset(indexed, 'x', sizeof(indexed));
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 0, 0, indexed), 1);
    EXPECT_EQ(std::string(indexed), "Init");
    // Beyond the bank: still an answer, and an empty name.
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 5, 0, indexed), 1);
    EXPECT_EQ(std::string(indexed), "");
    // A name without the prefix is answered whole; a long one is cut to 23.
    {
        CAudioParamRegistry::Scope scope(*object->registry, true);
        object->registry->setPresetName(CString("NoPrefixAtAllInThisLongName"), true, true, true, nullptr, nullptr, 0);
    }
    EXPECT_EQ(programName(), "NoPrefixAtAllInThisLong");
    // The program the host asks for.
    EXPECT_EQ(dispatch(effGetProgram), 0);
}

} // namespace zul::vst_test
