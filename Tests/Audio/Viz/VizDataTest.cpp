/*
 * Tests how visualization items become byte records, are read back, cloned and used again. A
 * record is a 32-bit kind, a 32-bit payload length and the payload; small helpers build such
 * bytes, take them apart and feed them to CAudioVizData::read. Whole items are compared through
 * recordOf, so they count as equal when their records match byte for byte. Other tests follow
 * where the values of a spectrum live: inside the item, outside it, in a pool's block, or in an
 * item kept after its last release.
 */
#include "Audio/Viz/CAudioVizData.h"
#include "Audio/Viz/CAudioVizDataInfo.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Audio/Viz/CAudioVizValuePool.h"
#include "Core/BlocksTaken.h"
#include "Core/CDataBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/Object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zul {
namespace {

using Bytes = std::vector<uint8_t>;

// The const buffer is first written to a second one, because moveTo is called on the buffer that
// gives its contents up. The result is a copy of the block's bytes, so it stays valid after the
// block goes.
Bytes bytesOf(const CMemoryWriteBuffer& buffer)
{
    CDataBlock block;
    CMemoryWriteBuffer copy;
    EXPECT_EQ(messageOf(buffer.writeTo(copy)), "");
    EXPECT_EQ(messageOf(copy.moveTo(block, false)), "");
    const auto* data = static_cast<const uint8_t*>(block.data());
    return Bytes(data, data + block.size());
}

Bytes recordOf(const CAudioVizData& item)
{
    CMemoryWriteBuffer out;
    CMemoryWriteBuffer scratch;
    EXPECT_EQ(messageOf(item.writeRecord(out, scratch)), "");
    return bytesOf(out);
}

// Lowest byte first, whatever the host's order: 10 is appended as 0A 00 00 00.
void put32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The counterpart of put32. The caller must make sure that four bytes exist from at on, since
// nothing is checked here. Widening each byte to uint32_t before the shift keeps a high top byte
// out of the sign bit of an int.
uint32_t get32(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

double getDouble(const Bytes& bytes, size_t at)
{
    double value = 0;
    // Copied bytewise because a double in a record need not be aligned: the time starts at offset
    // 20. The bytes are taken in the host's own order.
    std::memcpy(&value, bytes.data() + at, 8);
    return value;
}

// Each field gets a different value, so two fields swapped in a record would show. The export slot
// also differs from the -1 of a fresh item.
void fillHeader(CAudioVizData& item)
{
    item.channel = 1;
    item.group = 2;
    item.band = 3;
    item.time = 1.25;
    item.exportSlot = 4;
}

std::unique_ptr<CAudioVizDataSpectrum> spectrumOf(int32_t count)
{
    auto spectrum = std::make_unique<CAudioVizDataSpectrum>();
    fillHeader(*spectrum);
    EXPECT_TRUE(spectrum->allocateValues(count));
    // Multiples of an eighth are exact in binary, so they can be compared without tolerance; value
    // 4 is 2.125. A count of 0 writes nothing.
    for (int32_t i = 0; i < count; ++i)
        spectrum->values()[i] = 0.5 * i + 0.125;
    spectrum->sampleRate = 48000.0;
    spectrum->fftLength = 2048;
    spectrum->mode = 2;
    spectrum->duration = 0.3;
    return spectrum;
}

// Reads one record from bytes into slot; the bytes it consumed go to consumed.
std::string readRecord(const Bytes& bytes, CAudioVizData*& slot, int64_t& consumed)
{
    CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
    const std::string message = messageOf(CAudioVizData::read(reader, slot));
    // Asked for after a failed read too, so consumed is set in both cases.
    reader.getPosition(consumed);
    return message;
}

TEST(VizDataTest, MeterRecordIsFortyEightBytesInFieldOrder)
{
    CAudioVizDataMeter meter;
    fillHeader(meter);
    meter.level1 = 0.5;
    meter.level2 = 0.25;
    const Bytes record = recordOf(meter);
    ASSERT_EQ(record.size(), 48u);
    EXPECT_EQ(get32(record, 0), 0u);
    // The length leaves out the eight bytes of kind and length: 48 - 8 = 40.
    EXPECT_EQ(get32(record, 4), 40u);
    EXPECT_EQ(get32(record, 8), 1u);
    EXPECT_EQ(get32(record, 12), 2u);
    EXPECT_EQ(get32(record, 16), 3u);
    // The time follows the band directly, with no padding up to a multiple of eight: 16 + 4 = 20.
    EXPECT_EQ(getDouble(record, 20), 1.25);
    EXPECT_EQ(get32(record, 28), 4u);
    EXPECT_EQ(getDouble(record, 32), 0.5);
    EXPECT_EQ(getDouble(record, 40), 0.25);
}

TEST(VizDataTest, PayloadLengthsFollowTheKind)
{
    CAudioVizDataInfo info;
    struct Case {
        const char* what;
        std::unique_ptr<CAudioVizData> item;
        uint32_t payload;
    };
    // The common header takes 24 payload bytes: four 32-bit fields and the time. A spectrum adds
    // 28 fixed bytes and 8 per value, so 1025 values give 52 + 8200 = 8252. An info adds 8 bytes
    // before its text.
    Case cases[] = {
        {"spectrum without values", spectrumOf(0), 52},
        {"spectrum of a 2048 transform", spectrumOf(1025), 8252},
        {"info with an empty text", std::make_unique<CAudioVizDataInfo>(), 32},
        {"bare header", std::make_unique<CAudioVizData>(), 24},
    };
    for (const Case& c : cases) {
        const Bytes record = recordOf(*c.item);
        EXPECT_EQ(record.size(), 8u + c.payload) << c.what;
        EXPECT_EQ(get32(record, 4), c.payload) << c.what;
        EXPECT_EQ(get32(record, 0), static_cast<uint32_t>(c.item->kind)) << c.what;
    }
    EXPECT_EQ(recordOf(*spectrumOf(1025)).size(), 8260u);
}

TEST(VizDataTest, ItemsReadBackAsWritten)
{
    auto info = std::make_unique<CAudioVizDataInfo>();
    fillHeader(*info);
    info->text = CString("Kick").toWide();
    info->value = -7;
    // Four and five values lie on either side of the room inside the item, so both kinds of
    // storage are read back. The info must stay last, as items[3] is used after the loop.
    std::unique_ptr<CAudioVizData> items[] = {spectrumOf(4), spectrumOf(5), spectrumOf(1025), std::move(info)};
    for (const auto& item : items) {
        const Bytes record = recordOf(*item);
        CAudioVizData* slot = nullptr;
        int64_t consumed = 0;
        EXPECT_EQ(readRecord(record, slot, consumed), "");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(consumed, static_cast<int64_t>(record.size()));
        EXPECT_EQ(slot->kind, item->kind);
        EXPECT_EQ(recordOf(*slot), record);
        delete slot;
    }
    // The wide text travels as UTF-8 and reads back narrow.
    const Bytes infoRecord = recordOf(*items[3]);
    // 32 bytes for an info without text, plus one for each of the four letters.
    EXPECT_EQ(get32(infoRecord, 4), 36u);
}

TEST(VizDataTest, FourValuesStayInsideTheItemAndFiveDoNot)
{
    auto four = spectrumOf(4);
    auto five = spectrumOf(5);
    const auto* fourItem = reinterpret_cast<const uint8_t*>(four.get());
    const auto* fourValues = reinterpret_cast<const uint8_t*>(four->values());
    // The values are inside when their address falls within the bytes of the object itself.
    EXPECT_TRUE(fourValues >= fourItem && fourValues < fourItem + sizeof(CAudioVizDataSpectrum));
    const auto* fiveItem = reinterpret_cast<const uint8_t*>(five.get());
    const auto* fiveValues = reinterpret_cast<const uint8_t*>(five->values());
    EXPECT_FALSE(fiveValues >= fiveItem && fiveValues < fiveItem + sizeof(CAudioVizDataSpectrum));
}

TEST(VizDataTest, RecordsWithoutReaderAreSkippedWhole)
{
    for (uint32_t kind : {2u, 7u}) {
        Bytes bytes;
        put32(bytes, kind);
        put32(bytes, 10);
        bytes.insert(bytes.end(), 10, 0xAB);
        const Bytes meter = recordOf(CAudioVizDataMeter());
        bytes.insert(bytes.end(), meter.begin(), meter.end());

        CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
        // Starts out filled, so that the null expected below must come from the read: skipping a
        // record is no error but clears the slot.
        CAudioVizData* slot = new CAudioVizDataMeter;
        EXPECT_EQ(messageOf(CAudioVizData::read(reader, slot)), "") << kind;
        EXPECT_EQ(slot, nullptr) << kind;
        int64_t position = 0;
        reader.getPosition(position);
        // 8 bytes of kind and length plus the 10 of payload, which is where the meter's record
        // begins.
        EXPECT_EQ(position, 18) << kind;
        EXPECT_EQ(messageOf(CAudioVizData::read(reader, slot)), "") << kind;
        ASSERT_NE(slot, nullptr) << kind;
        EXPECT_EQ(slot->kind, CAudioVizData::kKindMeter) << kind;
        delete slot;
    }
}

// A record whose length field disagrees with its contents is refused, but
// the reader still lands on the next record.
TEST(VizDataTest, LengthFieldMustMatchThePayload)
{
    CAudioVizDataMeter meter;
    meter.level1 = 2.0;
    const Bytes good = recordOf(meter);
    struct Case {
        const char* what;
        int32_t lengthChange;
        const char* message;
    };
    // Positions in the second message count within the payload: 32 bytes hold everything up to
    // level2, whose 8 bytes are then missing.
    const Case cases[] = {
        {"longer than the item", +8, "Item record of kind 0 declares 48 payload bytes but holds 40."},
        {"shorter than the item", -8, "Premature end of memory resource while reading (pos 32, count 8, size 32)."},
    };
    for (const Case& c : cases) {
        Bytes bytes(good.begin(), good.begin() + 4);
        put32(bytes, static_cast<uint32_t>(40 + c.lengthChange));
        const size_t payloadBytes = static_cast<size_t>(40 + c.lengthChange);
        Bytes payload(good.begin() + 8, good.end());
        // Cuts the payload to 32 bytes or fills it with zeros to 48. The bytes present thus agree
        // with the length field, and only the meter's own size of 40 does not.
        payload.resize(payloadBytes, 0);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        // An intact record follows; reading its level1 as 2.0 shows where the refused read left
        // the reader.
        bytes.insert(bytes.end(), good.begin(), good.end());

        CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
        CAudioVizData* slot = nullptr;
        EXPECT_EQ(messageOf(CAudioVizData::read(reader, slot)), c.message) << c.what;
        EXPECT_EQ(slot, nullptr) << c.what;
        EXPECT_EQ(messageOf(CAudioVizData::read(reader, slot)), "") << c.what;
        ASSERT_NE(slot, nullptr) << c.what;
        EXPECT_EQ(static_cast<CAudioVizDataMeter*>(slot)->level1, 2.0) << c.what;
        delete slot;
    }
}

TEST(VizDataTest, ShortRecordsFailAndKeepTheSlot)
{
    const Bytes spectrum = recordOf(*spectrumOf(16));
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes hugeCount(spectrum.begin(), spectrum.begin() + 32);
    hugeCount[28] = 0xFF;
    hugeCount[29] = 0xFF;
    hugeCount[30] = 0xFF;
    hugeCount[31] = 0x0F;
    put32(hugeCount, 0);
    hugeCount[4] = 28;
    hugeCount[5] = 0;
    Bytes negativeCount = hugeCount;
    negativeCount[31] = 0xFF;
    // The first case keeps its full length field but lacks the last payload byte; the second ends
    // after two of the length field's four bytes.
    const Case cases[] = {
        {"payload cut short", Bytes(spectrum.begin(), spectrum.end() - 1)},
        {"length field cut short", Bytes(spectrum.begin(), spectrum.begin() + 6)},
        {"count beyond the payload", hugeCount},
        {"negative count", negativeCount},
    };
    for (const Case& c : cases) {
        CAudioVizData* before = new CAudioVizDataMeter;
        CAudioVizData* slot = before;
        int64_t consumed = 0;
        EXPECT_NE(readRecord(c.bytes, slot, consumed).find("Premature end of memory resource"), std::string::npos)
            << c.what;
        // A failed read leaves the old item in the slot, unlike a skipped record, which clears it.
        // The item is therefore still the test's to delete.
        EXPECT_EQ(slot, before) << c.what;
        delete slot;
    }
}

TEST(VizDataTest, CopiesOwnTheirContents)
{
    auto source = spectrumOf(1025);
    std::unique_ptr<CAudioVizData> copy(CAudioVizData::clone(*source));
    const Bytes expected = recordOf(*source);
    // The source goes before the copy is looked at, so values shared between the two would not
    // survive to the comparison; the expected bytes were taken beforehand.
    source.reset();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(recordOf(*copy), expected);

    CAudioVizDataMeter meter;
    fillHeader(meter);
    meter.level2 = 3.0;
    std::unique_ptr<CAudioVizData> meterCopy(CAudioVizData::clone(meter));
    EXPECT_EQ(recordOf(*meterCopy), recordOf(meter));

    // An item of an unknown kind is cloned as a bare header: the kind changes, the header fields
    // stay. Its record is then skipped on reading, without an error and without an item.
    CAudioVizData odd(9);
    fillHeader(odd);
    std::unique_ptr<CAudioVizData> oddCopy(CAudioVizData::clone(odd));
    ASSERT_NE(oddCopy, nullptr);
    EXPECT_EQ(oddCopy->kind, CAudioVizData::kKindBare);
    EXPECT_EQ(oddCopy->band, 3);
    CAudioVizData* slot = nullptr;
    int64_t consumed = 0;
    EXPECT_EQ(readRecord(recordOf(*oddCopy), slot, consumed), "");
    EXPECT_EQ(slot, nullptr);
}

// Export copies of pooled frames are made on the audio thread: they take
// their values from the same pool, and when it has no block left there is
// no copy rather than a heap call.
TEST(VizDataTest, CopiesOfPooledFramesUseThePool)
{
    CAudioVizValuePool* pool = CAudioVizValuePool::create(1025, 2);
    ASSERT_NE(pool, nullptr);
    // Each round needs both blocks, one for the source and one for its copy. Three rounds can only
    // pass if the items give their blocks back when they are destroyed.
    for (int round = 0; round < 3; ++round) {
        auto source = std::make_unique<CAudioVizDataSpectrum>();
        ASSERT_TRUE(source->takePooledValues(*pool, 1025));
        source->values()[1024] = round;
        std::unique_ptr<CAudioVizData> copy(CAudioVizData::clone(*source));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(static_cast<CAudioVizDataSpectrum&>(*copy).values()[1024], round);
    }
    // The pool did not grow to serve the rounds.
    EXPECT_EQ(pool->blockCount(), 2);
    auto source = std::make_unique<CAudioVizDataSpectrum>();
    ASSERT_TRUE(source->takePooledValues(*pool, 1025));
    std::unique_ptr<CAudioVizData> copy(CAudioVizData::clone(*source));
    ASSERT_NE(copy, nullptr);
    // Source and copy now hold both blocks, so a further clone finds none.
    EXPECT_EQ(pool->idleCount(), 0);
    EXPECT_EQ(CAudioVizData::clone(*source), nullptr);
    // Source and copy still hold their blocks here and are destroyed only at the end of the scope,
    // after this release.
    pool->release();
}

} // namespace
// The last release keeps a meter or a spectrum for the next one made: it
// comes back with one reference and a fresh header, and a spectrum read from
// a record keeps the room of its values for a frame of the same size.
TEST(VizDataTest, ReleasedItemsAreTakenAgainWithAFreshHeader)
{
    CAudioVizDataMeter* meter = CAudioVizDataMeter::create();
    fillHeader(*meter);
    // Now two references: the first release below only lowers the count, the second is the last
    // one.
    meter->addRef();
    meter->release();
    meter->release();
    CAudioVizDataMeter* again = CAudioVizDataMeter::create();
    EXPECT_EQ(again, meter);
    EXPECT_EQ(again->channel, 0);
    EXPECT_EQ(again->time, 0.0);
    EXPECT_EQ(again->exportSlot, -1);
    again->release();

    const Bytes record = recordOf(*spectrumOf(1025));
    CAudioVizData* first = nullptr;
    int64_t consumed = 0;
    ASSERT_EQ(readRecord(record, first, consumed), "");
    ASSERT_NE(first, nullptr);
    // Kept to compare addresses only; it is not read through after the release.
    const double* room = static_cast<CAudioVizDataSpectrum*>(first)->values();
    first->release();
    CAudioVizData* second = nullptr;
    ASSERT_EQ(readRecord(record, second, consumed), "");
    EXPECT_EQ(second, first);
    EXPECT_EQ(static_cast<CAudioVizDataSpectrum*>(second)->values(), room);
    // The same address alone would not show that the values were read anew; the equal record does.
    EXPECT_EQ(recordOf(*second), record);
    second->release();
}

// Frames kept ahead, off the audio thread, serve the meters' first frames
// without a block; what is kept beyond the list's room is not made.
TEST(VizDataTest, KeptMeterFramesServeTheFirstFramesWithoutABlock)
{
    CAudioVizDataMeter::keepSpares(40);
    std::vector<CAudioVizDataMeter*> frames;
    const uint32_t before = blocksTaken();
    for (int i = 0; i < 40; ++i)
        frames.push_back(CAudioVizDataMeter::create());
    EXPECT_EQ(blocksTaken() - before, 0u);
    // Puts the forty frames back before the next call, so the list is already partly filled when
    // more are asked for.
    for (CAudioVizDataMeter* frame : frames)
        frame->release();
    const uint32_t beforeFull = blocksTaken();
    // Asks for 1048576 frames, far more than the 256 blocks allowed below, so the limit has to
    // come from the list and not from the request.
    CAudioVizDataMeter::keepSpares(1 << 20);
    const uint32_t made = blocksTaken() - beforeFull;
    EXPECT_LE(made, 256u);
}

} // namespace zul
