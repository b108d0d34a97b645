#pragma once
// A shader keyword state: 320 bits in five 64-bit words, bit i for keyword index i. Indices 0-255
// are global keywords (one map for the process), 256-319 a shader's local keywords.
//
//   ShaderKeywordSet set;
//   set.Enable(GetGlobalKeywordMap().Create("FOG_LINEAR"));    // an index of -1 sets nothing
//   for (int index = set.FindFirst(); index >= 0; index = set.FindNext(index)) ...
#include <cstdint>

struct ShaderKeywordSet
{
    static constexpr int kWordCount = 5;
    static constexpr int kBitCount = kWordCount * 64;
    static constexpr int kGlobalKeywordCount = 256;
    static constexpr int kLocalKeywordCount = 64;

    uint64_t words[kWordCount] = {};

    // An index outside the set (a keyword whose creation failed: -1) changes nothing.
    void Enable(int index)
    {
        if (index >= 0 && index < kBitCount)
            words[index >> 6] |= uint64_t(1) << (index & 63);
    }
    void Disable(int index)
    {
        if (index >= 0 && index < kBitCount)
            words[index >> 6] &= ~(uint64_t(1) << (index & 63));
    }
    bool IsEnabled(int index) const
    {
        return index >= 0 && index < kBitCount && (words[index >> 6] & (uint64_t(1) << (index & 63))) != 0;
    }
    void Reset()
    {
        for (uint64_t& word : words)
            word = 0;
    }
    bool IsEmpty() const
    {
        uint64_t any = 0;
        for (uint64_t word : words)
            any |= word;
        return any == 0;
    }
    int Count() const
    {
        int count = 0;
        for (uint64_t word : words)
            count += __builtin_popcountll(word);
        return count;
    }
    // The lowest set index, or -1; the lowest above index, or -1.
    int FindFirst() const { return FindFrom(0); }
    int FindNext(int index) const { return FindFrom(index + 1); }
    bool Intersects(const ShaderKeywordSet& other) const
    {
        uint64_t any = 0;
        for (int i = 0; i < kWordCount; ++i)
            any |= words[i] & other.words[i];
        return any != 0;
    }
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        for (int i = 0; i < kWordCount; ++i)
            words[i] |= other.words[i];
        return *this;
    }
    ShaderKeywordSet& operator&=(const ShaderKeywordSet& other)
    {
        for (int i = 0; i < kWordCount; ++i)
            words[i] &= other.words[i];
        return *this;
    }
    bool operator==(const ShaderKeywordSet& other) const
    {
        for (int i = 0; i < kWordCount; ++i)
        {
            if (words[i] != other.words[i])
                return false;
        }
        return true;
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }
    // The 32-bit hash of the 40 bytes.
    uint32_t GetHash() const;

private:
    int FindFrom(int start) const
    {
        for (int word = start >> 6; word < kWordCount && start < kBitCount; ++word)
        {
            const uint64_t bits = words[word] & (~uint64_t(0) << (start & 63));
            if (bits != 0)
                return word * 64 + __builtin_ctzll(bits);
            start = (word + 1) * 64;
        }
        return -1;
    }
};
