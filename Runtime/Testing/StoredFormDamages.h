#pragma once
// Damage done to a good stored form in tests of readers that must refuse or repair it: each has a
// name for the failure message and changes the bytes in place. Tests list the ones they check,
// with damages of their own beside them.
//
//   const StoredFormDamage damages[] = {kStoredFormEmpty, kStoredFormCutInHalf, {"count huge", &MyDamage}};
//   for (const StoredFormDamage& damage : damages) { bytes = good; damage.apply(bytes); ... << damage.what; }
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct StoredFormDamage
{
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
};

inline void StoredFormDamageClear(std::vector<uint8_t>& b)
{
    b.clear();
}

inline void StoredFormDamageCutInHalf(std::vector<uint8_t>& b)
{
    b.resize(b.size() / 2);
}

inline void StoredFormDamageDropLastByte(std::vector<uint8_t>& b)
{
    b.pop_back();
}

inline void StoredFormDamageFillFF(std::vector<uint8_t>& b)
{
    std::memset(b.data(), 0xFF, b.size());
}

inline void StoredFormDamageFillNaN(std::vector<uint8_t>& b)
{
    const float nan = std::nanf("");
    for (size_t i = 0; i + 4 <= b.size(); i += 4)
        std::memcpy(b.data() + i, &nan, 4);
}

inline void StoredFormDamageFill7F(std::vector<uint8_t>& b)
{
    std::memset(b.data(), 0x7F, b.size());
}

inline constexpr StoredFormDamage kStoredFormEmpty{"empty", &StoredFormDamageClear};
inline constexpr StoredFormDamage kStoredFormCutInHalf{"cut in half", &StoredFormDamageCutInHalf};
inline constexpr StoredFormDamage kStoredFormLastByteGone{"last byte gone", &StoredFormDamageDropLastByte};
inline constexpr StoredFormDamage kStoredFormAllBytesFF{"all bytes 0xFF", &StoredFormDamageFillFF};
inline constexpr StoredFormDamage kStoredFormAllWordsNaN{"all words NaN", &StoredFormDamageFillNaN};
inline constexpr StoredFormDamage kStoredFormAllWords7F{"all words 0x7F7F7F7F", &StoredFormDamageFill7F};
