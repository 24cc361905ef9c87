/*
 * Checks the compressed data block format and the zip streams beneath it. Tests build a block with
 * writeCompressedData into a recording stream, then often alter its bytes and read them back
 * through a memory reader. A block is laid out as a four-byte ID, a four-byte size, the Adler-32
 * of those size bytes and, from offset 12, a zlib stream. The damage tests rely on these offsets,
 * and they also demand that a failed read leaves the target block as it was. The last tests drive
 * the zip streams directly, covering buffering, use without a stream and failing output.
 */
#include "Core/CFourCC.h"
#include "Core/CInputStream.h"
#include "Core/CInputZipStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputZipStream.h"
#include "StreamTestSupport.h"

#include <zlib.h>

namespace zul {
namespace {

using test::Bytes;
using test::takeMessage;

// The first character ends up in the lowest byte: "aprs" is stored as 61 70 72 73 and appears in
// messages as 0x73727061, which is 1936879713.
constexpr uint32_t kPreset = fourCC("aprs");
constexpr uint32_t kBank = fourCC("abnk");

CDataBlock blockOf(const Bytes& bytes)
{
    CDataBlock block;
    block.assign(bytes.data(), static_cast<int>(bytes.size()));
    return block;
}

Bytes compressed(const Bytes& data, uint32_t id = kPreset)
{
    test::CRecordingStream out;
    EXPECT_OK(out.writeCompressedData(blockOf(data), id));
    return out.bytes;
}

// Reads a block from bytes; the block starts with a marker so that a failed
// read can be seen to leave it untouched.
std::string readBlock(const Bytes& bytes, Bytes& result, uint32_t id = kPreset)
{
    // The ID is passed on to the reader, which refuses a block stored under another one, so
    // callers testing kBank data must ask for kBank.
    CMemoryReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
    CDataBlock block = blockOf({'m', 'a', 'r', 'k'});
    const std::string message = takeMessage(reader.readCompressedData(block, id));
    result = test::blockBytes(block);
    return message;
}

// Replaces the stated size and recomputes its checksum, so the reader accepts the header checksum
// and the test reaches the checks behind it. Both fields are little-endian, and the checksum
// covers only the four size bytes, not the data. The bytes must already hold a full 12-byte
// header.
void putSize(Bytes& bytes, uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    const uLong sum = ::adler32(1, bytes.data() + 4, 4);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

const Bytes kMarker = {'m', 'a', 'r', 'k'};

TEST(CompressedData, anEmptyBlockHasTheSpecifiedHeader)
{
    const Bytes bytes = compressed({});
    // The Adler-32 of four zero bytes has a low half of 1 and a high half of 4 (1 added four
    // times), so 0x00040001 is stored as 01 00 04 00. The closing 78 9C is the zlib stream header,
    // present even when there is no data.
    const Bytes header = {0x61, 0x70, 0x72, 0x73, 0, 0, 0, 0, 0x01, 0x00, 0x04, 0x00, 0x78, 0x9C};
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14), header);
    Bytes result;
    EXPECT_EQ(readBlock(bytes, result), "");
    EXPECT_TRUE(result.empty());
}

TEST(CompressedData, roundTripsBlocksOfEverySizeClass)
{
    // The size doubles as the seed, so each length gets its own repeatable data. Random bytes
    // hardly shrink while text-like bytes do, which exercises both large and small compressed
    // streams for one size.
    for (size_t size : {size_t(1), size_t(32), size_t(33), size_t(32768), size_t(100000), size_t(300000)}) {
        for (const Bytes& data :
             {test::pseudoRandomBytes(size, static_cast<uint32_t>(size)), test::textLikeBytes(size)}) {
            Bytes result;
            EXPECT_EQ(readBlock(compressed(data), result), "") << size;
            EXPECT_EQ(result, data) << size;
        }
    }
}

TEST(CompressedData, theBlockIsTheLastThingButMayFollowOtherFields)
{
    // The string in front makes the block start at a nonzero offset, so reading has to begin at
    // the reader's current position. Nothing is read after the block.
    CMemoryWriteBuffer buffer;
    EXPECT_OK(buffer.writeString(CString("name")));
    const Bytes data = test::textLikeBytes(5000);
    EXPECT_OK(buffer.writeCompressedData(blockOf(data), kBank));
    CDataBlock stored;
    EXPECT_OK(buffer.moveTo(stored, true));
    CMemoryReader reader(stored.data(), stored.size());
    CString name;
    EXPECT_OK(reader.readString(name));
    CDataBlock block;
    EXPECT_OK(reader.readCompressedData(block, kBank));
    EXPECT_EQ(test::blockBytes(block), data);
}

TEST(CompressedData, headerFaultsLeaveTheBlockUntouched)
{
    const Bytes good = compressed(test::textLikeBytes(1000));
    Bytes changedSize = good;
    // The size 1000 is 0x03E8, so flipping the low bit of its second byte turns 0x03 into 0x02 and
    // states 744, while the stored checksum still belongs to 1000.
    changedSize[5] ^= 0x01; // the size without its checksum
    Bytes tooLarge = good;
    putSize(tooLarge, CInputStream::kMaxCompressedDataBytes + 1);
    Bytes negative = good;
    // As a signed 32-bit number this size would be negative and slip below an upper limit. The
    // expected message shows it is compared as the unsigned value 2147483648.
    putSize(negative, 0x80000000u);
    struct Case {
        Bytes bytes;
        uint32_t id;
        const char* message;
    };
    const Case cases[] = {
        {compressed({1, 2, 3}, kBank), kPreset,
         "Invalid ID encountered when reading compressed data (expected 1936879713, read 1802396257)."},
        {changedSize, kPreset, nullptr},
        {tooLarge, kPreset, "Compressed data of 67108865 bytes exceeds the limit of 67108864 bytes."},
        {negative, kPreset, "Compressed data of 2147483648 bytes exceeds the limit of 67108864 bytes."},
    };
    // A null message marks the checksum case, whose text ends in computed values; rfind with start
    // 0 returning 0 means that the message begins with the given prefix.
    for (const Case& c : cases) {
        Bytes result;
        const std::string message = readBlock(c.bytes, result, c.id);
        if (c.message)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_EQ(message.rfind("Invalid CRC encountered when reading compressed data (expected ", 0), 0u)
                << message;
        EXPECT_EQ(result, kMarker);
    }
}

TEST(CompressedData, sizeFieldsThatDisagreeWithTheDataFail)
{
    const Bytes data = test::textLikeBytes(4000);
    struct Case {
        uint32_t size;
        const char* message;
    };
    // The data inflates to 4000 bytes, so 4001 runs out one byte early and 3999 leaves one byte
    // over. Since putSize renews the checksum, the header looks valid and the mismatch only shows
    // while inflating.
    const Case cases[] = {
        {4001, "Premature end of file."},
        {3999, "Compressed data holds more than its stated size."},
        // A large size with little data behind it buys no large allocation.
        {CInputStream::kMaxCompressedDataBytes, "Premature end of file."},
    };
    for (const Case& c : cases) {
        Bytes bytes = compressed(data);
        putSize(bytes, c.size);
        Bytes result;
        EXPECT_EQ(readBlock(bytes, result), c.message) << c.size;
        EXPECT_EQ(result, kMarker);
    }
}

TEST(CompressedData, truncatedBlocksFailAtEveryLength)
{
    const Bytes bytes = compressed(test::textLikeBytes(3000));
    // Covers each proper prefix, from no bytes up to one byte short. Cuts inside the last four
    // bytes lose only the zlib checksum, so all data may already be inflated, yet the read must
    // still fail.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Bytes result;
        EXPECT_NE(readBlock(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), result), "") << cut;
        EXPECT_EQ(result, kMarker) << cut;
    }
}

TEST(CompressedData, aDamagedStreamNeverGivesOtherData)
{
    const Bytes data = test::textLikeBytes(2000);
    const Bytes good = compressed(data);
    int failures = 0;
    // Starts behind the ID, size and size checksum, so that the zlib stream alone is damaged. Each
    // byte is tried with its lowest and its highest bit flipped.
    for (size_t at = 12; at < good.size(); ++at) {
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80)}) {
            Bytes bad = good;
            bad[at] ^= flip;
            Bytes result;
            const std::string message = readBlock(bad, result);
            if (message.empty()) {
                EXPECT_EQ(result, data) << at; // only bits that inflate ignores (padding)
            } else {
                EXPECT_EQ(result, kMarker) << at;
                ++failures;
            }
        }
    }
    // Without this, the loop would also pass if no flip were ever noticed.
    EXPECT_GT(failures, 0);
    // The data itself inflates correctly here, and the fault appears only when the checksum at the
    // end of the stream is compared.
    Bytes trailer = good;
    trailer.back() ^= 0x01; // the zlib checksum of the data
    Bytes result;
    EXPECT_EQ(readBlock(trailer, result), "zlib inflate error -3 (incorrect data check).");
}

TEST(ZipStreams, outputReachesTheStreamInWholeBuffers)
{
    const Bytes data = test::pseudoRandomBytes(100000, 9); // incompressible
    test::CRecordingStream out;
    COutputZipStream zip;
    EXPECT_OK(zip.open(out, -1));
    EXPECT_OK(zip.write(data.data(), static_cast<int32_t>(data.size())));
    EXPECT_OK(zip.close());
    // Ensures that the loop below really compares several full buffers; the remainder goes out on
    // close and must be shorter than a buffer.
    ASSERT_GE(out.writes.size(), 4u);
    for (size_t i = 0; i + 1 < out.writes.size(); ++i)
        EXPECT_EQ(out.writes[i], COutputZipStream::kBufferSize);
    EXPECT_LT(out.writes.back(), COutputZipStream::kBufferSize);
    EXPECT_OK(zip.close()); // closing twice does nothing
}

TEST(ZipStreams, closedAndUnsupportedOperationsFail)
{
    COutputZipStream output;
    EXPECT_EQ(takeMessage(output.write("x", 1)), "Output stream not specified.");
    CInputZipStream input;
    char byte = 0;
    EXPECT_EQ(takeMessage(input.read(&byte, 1)), "Input stream not specified.");
    EXPECT_EQ(takeMessage(input.consume(1)), "Consuming is not supported in zip streams.");
    // The low four bits of the first byte of a zlib stream must be 8, and here they are 2. Opening
    // still succeeds because the header is not examined until the first read.
    const Bytes notZlib = {0x12, 0x34, 0x56};
    CMemoryReader reader(notZlib.data(), 3);
    EXPECT_OK(input.open(reader));
    EXPECT_EQ(takeMessage(input.read(&byte, 1)).rfind("zlib inflate error -3 (", 0), 0u);
}

TEST(ZipStreams, failingOutputIsReported)
{
    // A budget of 0 leaves no room at all, 12 is exactly the length of ID, size and checksum, and
    // 40000 runs out amid roughly 70000 bytes of barely compressible data. The stream's own
    // message must come through in each case.
    for (int64_t budget : {int64_t(0), int64_t(12), int64_t(40000)}) {
        test::CRecordingStream full(budget);
        EXPECT_EQ(takeMessage(full.writeCompressedData(blockOf(test::pseudoRandomBytes(70000, 5)), kPreset)),
                  "Recording stream is full.")
            << budget;
    }
}

} // namespace
} // namespace zul
