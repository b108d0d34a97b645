// JSON texts read through the JSON reader into records of every JSON form, copying and in place:
// any bytes are read or refused, never overrun; what was read writes back out and reads again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Fuzz/FuzzSetup.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Serialize/MathTransfer.h"

namespace
{
// Sends the input through a copying read, an in-place read, a write of the first record and a read
// of what was written. One templated Transfer serves readers and writer alike, so field names and
// flags cannot differ between directions. The in-place reader is handed the mutable buffer itself,
// so it comes after the copying read, which needs the original text.
struct JSONFuzzRecord
{
    // The initial values give the writer defined numbers even for fields that a read leaves
    // untouched.
    int8_t i8 = 0;
    uint8_t flag = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    int64_t hex = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    bool truth = false;
    core::string text;
    Vector3f vector = Vector3f(0, 0, 0);
    Rectf rect = Rectf(0, 0, 0, 0);
    LayerMask mask;
    Matrix4x4f matrix;
    BoundsInt boundsInt;
    ColorRGBA32 color32 = ColorRGBA32(0, 0, 0, 0);
    Gradient gradient;
    AnimationCurve curve;
    RectOffsetValue offset;
    dynamic_array<int32_t> ints;
    dynamic_array<uint8_t> booleans;
    std::vector<core::string> strings;
    std::vector<Vector2f> vectors;
    // A vector of the type still being defined, which std::vector permits since C++17; it lets
    // records nest.
    std::vector<JSONFuzzRecord> children;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(i8, "i8");
        transfer.Transfer(flag, "flag", kMetaBoolean);
        transfer.Transfer(i16, "i16");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(i32, "i32");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(i64, "i64");
        // Same C++ type as i64, so only the flag sets the two apart.
        transfer.Transfer(hex, "hex", 0x1000000u);
        transfer.Transfer(u64, "u64");
        transfer.Transfer(f, "f");
        transfer.Transfer(d, "d");
        transfer.Transfer(truth, "truth");
        transfer.Transfer(text, "text");
        transfer.Transfer(vector, "vector");
        transfer.Transfer(rect, "rect");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(matrix, "matrix");
        transfer.Transfer(boundsInt, "boundsInt");
        transfer.Transfer(color32, "color32");
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(ints, "ints");
        // The flag used on the single byte above, here applied to an array of bytes.
        transfer.Transfer(booleans, "booleans", kMetaBoolean);
        transfer.Transfer(strings, "strings");
        transfer.Transfer(vectors, "vectors");
        // Nested as deep as the text; the reader bounds the nesting of the texts it accepts.
        transfer.Transfer(children, "children");
    }
};

// Returns a value only so that a static initialiser can call it, which runs the start-up once, on
// the first input.
bool JSONFuzzStarted()
{
    FuzzStartRuntime();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = JSONFuzzStarted();
    (void)started;
    std::vector<char> text(data, data + size);
    // The readers take a pointer without a length, so the terminator marks the end; an empty input
    // becomes an empty string.
    text.push_back('\0');
    JSONFuzzRecord record;
    {
        JSONRead reader(text.data());
        record.Transfer(reader);
    }
    {
        JSONRead inPlace(text.data(), kTransferNoOptions, kMemTempAlloc, true);
        // A record of its own keeps the copying read's result intact for the write below.
        JSONFuzzRecord other;
        other.Transfer(inPlace);
    }
    JSONWrite writer;
    record.Transfer(writer);
    core::string out;
    writer.OutputToString(out);
    // Reads from the string's own storage, so the string must stay alive and unchanged until the
    // transfer is done.
    JSONRead again(out.c_str());
    JSONFuzzRecord back;
    back.Transfer(again);
    return 0;
}
