/*
 * Turns a byte range into a 64-bit key, picking the mixing routine by length: up to 16 bytes, 17
 * to 32, 33 to 64, and longer. The routines for short input read from both ends and let the reads
 * overlap, so every byte counts and nothing outside the range is touched. Longer input goes
 * through a loop over 64-byte chunks, with the tail mixed in beforehand. All arithmetic is
 * unsigned and wraps, and no state is kept between calls. Changing a constant, a rotation or the
 * order of steps changes the keys.
 */
#include "Runtime/Utilities/CityHash.h"
#include <cstring>
#include <utility>

namespace
{
constexpr uint64_t k0 = 0xC3A5C85C97CB3127ULL;
constexpr uint64_t k1 = 0xB492B66FBE98F273ULL;
constexpr uint64_t k2 = 0x9AE16A3B2F90404FULL;
constexpr uint64_t kMul = 0x9DDFEA08EB382D69ULL;

typedef std::pair<uint64_t, uint64_t> Pair64;

inline uint64_t Fetch64(const uint8_t* p)
{
    // memcpy makes the read valid at any address; callers pass offsets such as s + len - 8 that
    // are often unaligned.
    uint64_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline uint32_t Fetch32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

inline uint64_t Rotate(uint64_t value, int shift)
{
    // A zero shift needs its own case, because shifting a 64-bit value by 64 is undefined.
    return shift == 0 ? value : ((value >> shift) | (value << (64 - shift)));
}

inline uint64_t ShiftMix(uint64_t value)
{
    return value ^ (value >> 47);
}

inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul)
{
    uint64_t a = (u ^ v) * mul;
    a ^= (a >> 47);
    uint64_t b = (v ^ a) * mul;
    b ^= (b >> 47);
    b *= mul;
    return b;
}

inline uint64_t HashLen16(uint64_t u, uint64_t v)
{
    return HashLen16(u, v, kMul);
}

uint64_t HashLen0to16(const uint8_t* s, size_t len)
{
    if (len >= 8)
    {
        // The length goes into the multiplier, which keeps inputs apart whose two overlapping
        // reads agree. For len 10 the reads cover bytes 0 to 7 and 2 to 9.
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = Fetch64(s) + k2;
        const uint64_t b = Fetch64(s + len - 8);
        const uint64_t c = Rotate(b, 37) * mul + a;
        const uint64_t d = (Rotate(a, 25) + b) * mul;
        return HashLen16(c, d, mul);
    }
    if (len >= 4)
    {
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = Fetch32(s);
        return HashLen16(len + (a << 3), Fetch32(s + len - 4), mul);
    }
    if (len > 0)
    {
        // Three picks cover all lengths here: len 3 takes bytes 0, 1 and 2, len 2 takes 0, 1 and
        // 1, and len 1 takes byte 0 three times.
        const uint8_t a = s[0];
        const uint8_t b = s[len >> 1];
        const uint8_t c = s[len - 1];
        const uint32_t y = static_cast<uint32_t>(a) + (static_cast<uint32_t>(b) << 8);
        const uint32_t z = static_cast<uint32_t>(len) + (static_cast<uint32_t>(c) << 2);
        return ShiftMix(y * k2 ^ z * k0) * k2;
    }
    // No byte is read for length 0, so the data pointer may then be null.
    return k2;
}

uint64_t HashLen17to32(const uint8_t* s, size_t len)
{
    const uint64_t mul = k2 + len * 2;
    const uint64_t a = Fetch64(s) * k1;
    const uint64_t b = Fetch64(s + 8);
    const uint64_t c = Fetch64(s + len - 8) * mul;
    const uint64_t d = Fetch64(s + len - 16) * k2;
    return HashLen16(Rotate(a + b, 43) + Rotate(c, 30) + d, a + Rotate(b + k2, 18) + c, mul);
}

inline Pair64 WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a, uint64_t b)
{
    a += w;
    b = Rotate(b + a + z, 21);
    const uint64_t c = a;
    a += x;
    a += y;
    b += Rotate(a, 44);
    return Pair64(a + z, b + c);
}

inline Pair64 WeakHashLen32WithSeeds(const uint8_t* s, uint64_t a, uint64_t b)
{
    return WeakHashLen32WithSeeds(Fetch64(s), Fetch64(s + 8), Fetch64(s + 16), Fetch64(s + 24), a, b);
}

uint64_t HashLen33to64(const uint8_t* s, size_t len)
{
    // The eight reads are the first 32 and the last 32 bytes. They overlap below 64: for len 33
    // the last 32 start at byte 1.
    const uint64_t mul = k2 + len * 2;
    uint64_t a = Fetch64(s) * k2;
    uint64_t b = Fetch64(s + 8);
    const uint64_t c = Fetch64(s + len - 24);
    const uint64_t d = Fetch64(s + len - 32);
    const uint64_t e = Fetch64(s + 16) * k2;
    const uint64_t f = Fetch64(s + 24) * 9;
    const uint64_t g = Fetch64(s + len - 8);
    const uint64_t h = Fetch64(s + len - 16) * mul;
    const uint64_t u = Rotate(a + g, 43) + (Rotate(b, 30) + c) * 9;
    const uint64_t v = ((a + g) ^ d) + f + 1;
    const uint64_t w = __builtin_bswap64((u + v) * mul) + h;
    const uint64_t x = Rotate(e + f, 42) + c;
    const uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    const uint64_t z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = ShiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}
} // namespace

uint64_t CityHash64(const void* data, size_t len)
{
    const uint8_t* s = static_cast<const uint8_t*>(data);
    if (len <= 32)
        return len <= 16 ? HashLen0to16(s, len) : HashLen17to32(s, len);
    if (len <= 64)
        return HashLen33to64(s, len);

    // Longer inputs: hash the end first, then 64-byte chunks keeping 56 bytes of state.
    uint64_t x = Fetch64(s + len - 40);
    // These reads, with the two 32-byte calls below, take in the last 64 bytes before the loop
    // changes s and len.
    uint64_t y = Fetch64(s + len - 16) + Fetch64(s + len - 56);
    uint64_t z = HashLen16(Fetch64(s + len - 48) + len, Fetch64(s + len - 24));
    Pair64 v = WeakHashLen32WithSeeds(s + len - 64, len, z);
    Pair64 w = WeakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + Fetch64(s);

    // Rounds down to whole chunks, leaving 1 to 64 bytes to the tail reads above: len 65 and len
    // 128 both give 64 (one pass), len 129 gives 128 (two). It is at least 64 here, so the do loop
    // cannot wrap below zero.
    len = (len - 1) & ~static_cast<size_t>(63);
    do
    {
        x = Rotate(x + y + v.first + Fetch64(s + 8), 37) * k1;
        y = Rotate(y + v.second + Fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + Fetch64(s + 40);
        z = Rotate(z + w.first, 33) * k1;
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Fetch64(s + 16));
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}

uint64_t CityHash64WithSeed(const void* data, size_t length, uint64_t seed)
{
    // For length 0 the subtraction leaves 0, so the result then depends on the seed alone.
    return HashLen16(CityHash64(data, length) - k2, seed);
}
