#pragma once
// The human curve table: 200 entries of (curve index, name hash) that map the name hash of a
// human curve to its index. The build carries no human curve names, so every entry stays zero:
// hash 0 finds index 0 and every other hash -1.
#include <cstdint>

namespace skelvor::human
{
inline constexpr int32_t kHumanCurveCount = 200;
// The curve index of that name hash, -1 when the table has none.
int32_t HumanCurveIndexFromHash(uint32_t hash);
} // namespace skelvor::human
