/*
 * Builds a table of 64-bit keys at start-up from a fixed list of names and sizes, then hands them
 * out by enum index. The callback node runs after the property names are set up, because each key
 * embeds a property ID.
 */
#include "Runtime/Shaders/BuiltinConstantBufferKeys.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
struct KeyRow
{
    const char* name;
    uint32_t size;
};
// Rows follow the order of BuiltinConstantBuffer, since the enum value indexes both this table and
// s_Keys.
const KeyRow kKeyRows[kBuiltinConstantBufferCount] = {
    {"TevraStereoGlobals", 1088},
    {"TevraStereoGlobals_LeftRight", 1088},
    {"TevraStereoEyeIndex", 16},
    {"TevraEyeIndex_Left", 16},
    {"TevraEyeIndex_Right", 16},
    {"TevraStereoEyeIndices", 32},
    {"TevraStereoEyeIndices_LeftRight", 32},
    {"TevraDrawCallInfo", 16},
};
uint64_t s_Keys[kBuiltinConstantBufferCount] = {};

void InitializeKeysCallback(void*)
{
    InitializeBuiltinConstantBufferKeys();
}

// After the property names (order 0).
StaticCallbackNode s_KeysNode(&InitializeKeysCallback, nullptr, kStaticCallbackOrderAfterDefaults);
} // namespace

void InitializeBuiltinConstantBufferKeys()
{
    // Size 16 with property ID 5 gives 0x0000001000000005; the uint32_t cast stops a negative ID
    // from spreading into the size half.
    for (int i = 0; i < kBuiltinConstantBufferCount; ++i)
        s_Keys[i] = (uint64_t(kKeyRows[i].size) << 32) | uint32_t(FastPropertyName::FromName(kKeyRows[i].name).index);
}

uint64_t GetBuiltinConstantBufferKey(int which)
{
    return which >= 0 && which < kBuiltinConstantBufferCount ? s_Keys[which] : 0;
}
