/*
 * Hashes a byte range to 128 bits, with the caller's two values serving first as seeds and then as
 * the result. Hash128 sends inputs below 192 bytes to Short, which works on four 64-bit words;
 * longer ones use twelve words, with a Mix for each 96-byte block and one End for the padded tail.
 * No state is kept between calls. The rotation counts and the statement order define the result,
 * so changing one changes the hashes.
 */
#include "Runtime/Utilities/SpookyV2.h"
#include <cstring>

namespace
{
// k must stay within 1 to 63, as it does in the calls here: with 0 the right shift would be by 64,
// which is undefined for a 64-bit value.
inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Word reads go through memcpy so that unaligned input is fine on every target.
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

// Absorbs one 96-byte block in twelve steps of one pattern, with indices wrapping at 12. Step 1,
// for instance, adds d[1] to s[1], then changes s[3] and s[0] and rotates s[1]. Each step reads
// what the one before wrote, so the steps can't be reordered.
inline void Mix(const uint8_t* data, uint64_t* s)
{
    uint64_t d[12];
    memcpy(d, data, sizeof(d));
    s[0] += d[0];
    s[2] ^= s[10];
    s[11] ^= s[0];
    s[0] = Rot64(s[0], 11);
    s[11] += s[1];
    s[1] += d[1];
    s[3] ^= s[11];
    s[0] ^= s[1];
    s[1] = Rot64(s[1], 32);
    s[0] += s[2];
    s[2] += d[2];
    s[4] ^= s[0];
    s[1] ^= s[2];
    s[2] = Rot64(s[2], 43);
    s[1] += s[3];
    s[3] += d[3];
    s[5] ^= s[1];
    s[2] ^= s[3];
    s[3] = Rot64(s[3], 31);
    s[2] += s[4];
    s[4] += d[4];
    s[6] ^= s[2];
    s[3] ^= s[4];
    s[4] = Rot64(s[4], 17);
    s[3] += s[5];
    s[5] += d[5];
    s[7] ^= s[3];
    s[4] ^= s[5];
    s[5] = Rot64(s[5], 28);
    s[4] += s[6];
    s[6] += d[6];
    s[8] ^= s[4];
    s[5] ^= s[6];
    s[6] = Rot64(s[6], 39);
    s[5] += s[7];
    s[7] += d[7];
    s[9] ^= s[5];
    s[6] ^= s[7];
    s[7] = Rot64(s[7], 57);
    s[6] += s[8];
    s[8] += d[8];
    s[10] ^= s[6];
    s[7] ^= s[8];
    s[8] = Rot64(s[8], 55);
    s[7] += s[9];
    s[9] += d[9];
    s[11] ^= s[7];
    s[8] ^= s[9];
    s[9] = Rot64(s[9], 54);
    s[8] += s[10];
    s[10] += d[10];
    s[0] ^= s[8];
    s[9] ^= s[10];
    s[10] = Rot64(s[10], 22);
    s[9] += s[11];
    s[11] += d[11];
    s[1] ^= s[9];
    s[10] ^= s[11];
    s[11] = Rot64(s[11], 46);
    s[10] += s[0];
}

// Twelve steps without input; the last one still changes h[1] and h[0], the words Hash128 returns.
inline void EndPartial(uint64_t* h)
{
    h[11] += h[1];
    h[2] ^= h[11];
    h[1] = Rot64(h[1], 44);
    h[0] += h[2];
    h[3] ^= h[0];
    h[2] = Rot64(h[2], 15);
    h[1] += h[3];
    h[4] ^= h[1];
    h[3] = Rot64(h[3], 34);
    h[2] += h[4];
    h[5] ^= h[2];
    h[4] = Rot64(h[4], 21);
    h[3] += h[5];
    h[6] ^= h[3];
    h[5] = Rot64(h[5], 38);
    h[4] += h[6];
    h[7] ^= h[4];
    h[6] = Rot64(h[6], 33);
    h[5] += h[7];
    h[8] ^= h[5];
    h[7] = Rot64(h[7], 10);
    h[6] += h[8];
    h[9] ^= h[6];
    h[8] = Rot64(h[8], 13);
    h[7] += h[9];
    h[10] ^= h[7];
    h[9] = Rot64(h[9], 38);
    h[8] += h[10];
    h[11] ^= h[8];
    h[10] = Rot64(h[10], 53);
    h[9] += h[11];
    h[0] ^= h[9];
    h[11] = Rot64(h[11], 42);
    h[10] += h[0];
    h[1] ^= h[10];
    h[0] = Rot64(h[0], 54);
}

// The tail is added without a Mix, so the three EndPartial rounds are what spreads it through the
// state.
inline void End(const uint64_t* data, uint64_t* h)
{
    for (int i = 0; i < 12; ++i)
        h[i] += data[i];
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 52);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 30);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 41);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 54);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 48);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 38);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 37);
    h1 += h2;
    h3 ^= h1;
    h2 = Rot64(h2, 62);
    h2 += h3;
    h0 ^= h2;
    h3 = Rot64(h3, 34);
    h3 += h0;
    h1 ^= h3;
    h0 = Rot64(h0, 5);
    h0 += h1;
    h2 ^= h0;
    h1 = Rot64(h1, 36);
    h1 += h2;
    h3 ^= h1;
}

// Eleven steps, so the run ends on h0 and h1, the two words that Short hands back; h2 and h3 are
// dropped.
inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2;
    h2 = Rot64(h2, 15);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 52);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 26);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 51);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 28);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 9);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 47);
    h1 += h0;
    h2 ^= h1;
    h1 = Rot64(h1, 54);
    h2 += h1;
    h3 ^= h2;
    h2 = Rot64(h2, 32);
    h3 += h2;
    h0 ^= h3;
    h3 = Rot64(h3, 25);
    h0 += h3;
    h1 ^= h0;
    h0 = Rot64(h0, 63);
    h1 += h0;
}
} // namespace

void SpookyHash::Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConst;
    uint64_t d = kConst;

    if (length > 15)
    {
        // Covers whole 32-byte groups only: for 60 bytes, end is p + 32, and the 28 left over
        // split into a 16-byte step and 12 bytes for the switch.
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0..15 bytes and the length.
    d += static_cast<uint64_t>(length) << 56;
    // Cases fall through from the highest byte down to a wide read that covers the rest. With 13
    // bytes left, p[12] goes to bits 32 to 39 of d, Load32 adds p[8] to p[11] below it, and Load64
    // adds p[0] to p[7] to c. At most 7 bytes reach d, which leaves its top byte for the length.
    switch (remainder)
    {
        case 15: d += static_cast<uint64_t>(p[14]) << 48; [[fallthrough]];
        case 14: d += static_cast<uint64_t>(p[13]) << 40; [[fallthrough]];
        case 13: d += static_cast<uint64_t>(p[12]) << 32; [[fallthrough]];
        case 12:
            d += Load32(p + 8);
            c += Load64(p);
            break;
        case 11: d += static_cast<uint64_t>(p[10]) << 16; [[fallthrough]];
        case 10: d += static_cast<uint64_t>(p[9]) << 8; [[fallthrough]];
        case 9: d += static_cast<uint64_t>(p[8]); [[fallthrough]];
        case 8: c += Load64(p); break;
        case 7: c += static_cast<uint64_t>(p[6]) << 48; [[fallthrough]];
        case 6: c += static_cast<uint64_t>(p[5]) << 40; [[fallthrough]];
        case 5: c += static_cast<uint64_t>(p[4]) << 32; [[fallthrough]];
        case 4: c += Load32(p); break;
        case 3: c += static_cast<uint64_t>(p[2]) << 16; [[fallthrough]];
        case 2: c += static_cast<uint64_t>(p[1]) << 8; [[fallthrough]];
        case 1: c += static_cast<uint64_t>(p[0]); break;
        // A 16-byte key ends up here: the 16-byte step above took its bytes and left a remainder
        // of 0.
        case 0:
            c += kConst;
            d += kConst;
            break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    // The two paths give different values for the same bytes, so moving this limit would change
    // the hashes of the lengths it passes over.
    if (length < kBufSize)
    {
        Short(message, length, hash1, hash2);
        return;
    }

    uint64_t h[12];
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kConst;

    const uint8_t* p = static_cast<const uint8_t*>(message);
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    for (; p < end; p += kBlockSize)
        Mix(p, h);

    // The last partial block, zero-padded, with its length in the final byte.
    uint64_t buf[kNumVars];
    // Between 0 and 95, so the last byte of buf is free for the count. With 200 bytes, two blocks
    // cover 192, the remainder is 8 and byte 95 holds 8; with 192 an all-zero block still goes
    // through End.
    const size_t remainder = length - static_cast<size_t>(end - static_cast<const uint8_t*>(message));
    memcpy(buf, end, remainder);
    memset(reinterpret_cast<uint8_t*>(buf) + remainder, 0, kBlockSize - remainder);
    reinterpret_cast<uint8_t*>(buf)[kBlockSize - 1] = static_cast<uint8_t>(remainder);

    End(buf, h);
    *hash1 = h[0];
    *hash2 = h[1];
}
