// The block decompressors made by CreateDecompressor, on blocks DataBuilder's encoders wrote.
#include <gtest/gtest.h>
#include "DataBuilder/ArchiveWriter.h"
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

namespace
{
// Owns one decompressor for its scope and destroys it with the same memory label it was made with.
// For a refused kind the pointer is null and the destructor still passes it on, so
// DestroyDecompressor has to accept null.
struct DecompressorHolder
{
    explicit DecompressorHolder(int kind) : decompressor(CreateDecompressor(kind, kMemFile)) {}
    ~DecompressorHolder() { DestroyDecompressor(decompressor, kMemFile); }
    IDecompressor* decompressor;
};
} // namespace

TEST(Decompressor, FactoryMakesOneDecoderPerKindAndRefusesOthers)
{
    LogCapture capture;
    // No compression also gives null, but silently: it is a valid kind that needs no decoder,
    // while the unknown kinds below must each log a message.
    EXPECT_EQ(nullptr, DecompressorHolder(kCompressionNone).decompressor);
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(kCompressionLzma, DecompressorHolder(1).decompressor->GetCompressionType());
    EXPECT_EQ(kCompressionLz4, DecompressorHolder(2).decompressor->GetCompressionType());
    // LZ4HC differs from LZ4 only in how the encoder searches; the block format is the same, so
    // one decoder serves both.
    EXPECT_EQ(kCompressionLz4, DecompressorHolder(3).decompressor->GetCompressionType());
    for (int kind : {4, 5, 63, -1})
    {
        // Without clearing, a message left by an earlier kind would still be in the capture.
        capture.Clear();
        EXPECT_EQ(nullptr, DecompressorHolder(kind).decompressor);
        EXPECT_TRUE(capture.Contains("Decompressing this format (" + std::to_string(kind) +
                                     ") is not supported on this platform."))
            << capture.Text();
    }
}

TEST(Decompressor, WholeBuffersDecodeAndBadOnesFail)
{
    const std::vector<uint8_t> original = PatternBytes(100000, 3, true);
    for (CompressionType kind : {kCompressionLz4, kCompressionLz4HC, kCompressionLzma})
    {
        DecompressorHolder holder(kind);
        const std::vector<uint8_t> packed = CompressBlock(original.data(), original.size(), kind, 6);
        ASSERT_FALSE(packed.empty());
        std::vector<uint8_t> out(original.size());
        // Both sizes are passed by pointer, and produced goes in as the room in the output and
        // comes back as the bytes written. They are therefore set again before every call below.
        size_t sourceSize = packed.size();
        size_t produced = out.size();
        ASSERT_TRUE(holder.decompressor->Decompress(packed.data(), &sourceSize, out.data(), &produced)) << kind;
        EXPECT_EQ(original.size(), produced);
        EXPECT_TRUE(out == original) << kind;

        // Garbage fails, and a cut stream never produces the whole block.
        std::vector<uint8_t> garbage(packed.size(), 0xFF);
        sourceSize = garbage.size();
        produced = out.size();
        // A decoder may return true after writing only part of the block, so success counts as
        // wrong only together with the full size. Callers need both checks too.
        EXPECT_FALSE(holder.decompressor->Decompress(garbage.data(), &sourceSize, out.data(), &produced) &&
                     produced == original.size())
            << kind;
        sourceSize = packed.size() / 2;
        produced = out.size();
        EXPECT_FALSE(holder.decompressor->Decompress(packed.data(), &sourceSize, out.data(), &produced) &&
                     produced == original.size())
            << kind;
    }
    // LZMA needs its five property bytes; LZ4 refuses sizes past its limit.
    DecompressorHolder lzma(kCompressionLzma);
    // Four bytes are one short of the LZMA properties.
    uint8_t bytes[4] = {0x5d, 0, 0, 1};
    uint8_t out[16];
    size_t sourceSize = sizeof(bytes);
    size_t produced = sizeof(out);
    EXPECT_FALSE(lzma.decompressor->Decompress(bytes, &sourceSize, out, &produced));
    DecompressorHolder lz4(kCompressionLz4);
    // The buffer really holds four bytes, so the refusal has to come from the size alone, before
    // any input is read.
    sourceSize = size_t(0x7FFFFFFF);
    produced = sizeof(out);
    EXPECT_FALSE(lz4.decompressor->Decompress(bytes, &sourceSize, out, &produced));
}

TEST(Decompressor, LzmaStreamsInPiecesAndLz4DoesNotStream)
{
    const std::vector<uint8_t> original = PatternBytes(200000, 5, true);
    const std::vector<uint8_t> packed = CompressBlock(original.data(), original.size(), kCompressionLzma, 6);
    DecompressorHolder holder(kCompressionLzma);
    void* state = nullptr;
    ASSERT_TRUE(holder.decompressor->CreateStreamState(&state));
    // The first piece must hold the properties.
    size_t used = 3;
    size_t made = 100;
    std::vector<uint8_t> out(original.size());
    EXPECT_FALSE(holder.decompressor->DecompressStream(state, packed.data(), &used, out.data(), &made, false));
    // The same state pointer is passed in again. After this the stream starts over, so the loop
    // feeds the input from byte 0, properties included.
    ASSERT_TRUE(holder.decompressor->CreateStreamState(&state)); // reset
    size_t consumed = 0;
    size_t produced = 0;
    // Input goes in by at most 1000 bytes and output by at most 4096, and the two run out at
    // different times. After each call used and made hold what was really taken and written, and
    // only that much is stepped over; input not taken is offered again.
    while (produced < out.size())
    {
        used = std::min<size_t>(1000, packed.size() - consumed);
        made = std::min<size_t>(4096, out.size() - produced);
        ASSERT_TRUE(holder.decompressor->DecompressStream(state, packed.data() + consumed, &used, out.data() + produced,
                                                          &made, false));
        // A call that neither takes nor writes anything would be repeated with the same arguments
        // forever, so it ends the test.
        ASSERT_TRUE(used > 0 || made > 0);
        consumed += used;
        produced += made;
    }
    EXPECT_TRUE(out == original);
    holder.decompressor->DestroyStreamState(state);
    // Without a state there is nothing to continue from, so the call must fail.
    EXPECT_FALSE(holder.decompressor->DecompressStream(nullptr, packed.data(), &used, out.data(), &made, true));

    DecompressorHolder lz4(kCompressionLz4);
    // The variable still holds the destroyed LZMA state; it is cleared so that the check below
    // shows a failed creation leaves it null.
    state = nullptr;
    EXPECT_FALSE(lz4.decompressor->CreateStreamState(&state));
    EXPECT_EQ(nullptr, state);
    used = 10;
    made = 10;
    EXPECT_FALSE(lz4.decompressor->DecompressStream(nullptr, packed.data(), &used, out.data(), &made, true));
}

TEST(Decompressor, LzmaDecodesWithAnOversizedDictionaryInItsProperties)
{
    // Properties claiming a 4 GiB dictionary: the decoder takes one no larger than the output.
    const std::vector<uint8_t> original = PatternBytes(5000, 9, true);
    std::vector<uint8_t> packed = CompressBlock(original.data(), original.size(), kCompressionLzma, 6);
    // Byte 0 of the properties stays as encoded, and bytes 1 to 4 are the dictionary size. The
    // data still decodes because no match in a 5000-byte block can reach back further than 5000
    // bytes.
    packed[1] = packed[2] = packed[3] = packed[4] = 0xFF;
    DecompressorHolder holder(kCompressionLzma);
    std::vector<uint8_t> out(original.size());
    size_t sourceSize = packed.size();
    size_t produced = out.size();
    ASSERT_TRUE(holder.decompressor->Decompress(packed.data(), &sourceSize, out.data(), &produced));
    EXPECT_TRUE(out == original);
}
