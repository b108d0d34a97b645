#pragma once
// Bit patterns of floats, for results that must match to the bit, and the class of a raised
// script exception.
#include <gtest/gtest.h>
#include <bit>
#include <cstdint>
#include <functional>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"

inline uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

inline float FromBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// The class of the script exception the call raises; null when it raises none.
inline osk::Class* RaisedClass(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const osk::ScriptException& raised)
    {
        return raised.GetException()->klass;
    }
    return nullptr;
}
