/*
 * Serves shared value descriptors from a constant table indexed by type.
 */
#include "Runtime/Animation/AnimationBinding.h"

namespace animated_value_kind_impl
{
// Order must follow the enum's values: kAnimatedInt, 2, reads the third entry.
const AnimatedValueKind kKinds[3] = {{kAnimatedFloat, "float"}, {kAnimatedBool, "bool"}, {kAnimatedInt, "int"}};
} // namespace animated_value_kind_impl

const AnimatedValueKind* GetAnimatedValueKind(AnimatedValueType type)
{
    const int32_t index = static_cast<int32_t>(type);
    return &animated_value_kind_impl::kKinds[index >= 0 && index < 3 ? index : 0];
}
