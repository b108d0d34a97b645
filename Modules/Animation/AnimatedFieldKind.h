#pragma once
// The kind of value an animation curve may write into a stored field, told by the field's
// type-tree node: "float", "bool" (or a "UInt8" marked boolean) and "int"; nothing for a field
// marked not animatable or of any other type.
#include <cstdint>
#include <cstring>
#include "Modules/Animation/AnimationBinder.h"
#include "Runtime/Serialize/TransferFlags.h"

// Fields under this meta flag are never animated.
inline constexpr uint32_t kMetaNotAnimatable = 0x800000;

inline int32_t AnimatedValueKindOfNode(const char* typeName, uint32_t metaFlags)
{
    if ((metaFlags & kMetaNotAnimatable) != 0)
        return kBindUnbound;
    if (std::strcmp(typeName, "float") == 0)
        return kBindFloat;
    if (std::strcmp(typeName, "bool") == 0)
        return kBindBool;
    if (std::strcmp(typeName, "UInt8") == 0 && (metaFlags & kMetaBoolean) != 0)
        return kBindBool;
    if (std::strcmp(typeName, "int") == 0)
        return kBindInt;
    return kBindUnbound;
}
