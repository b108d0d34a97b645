#pragma once
// Hashes of engine values built on SpookyHash: combining 128-bit hashes, and quantised hashes
// of matrices and vectors (values closer than the quantum hash alike).
#include "Runtime/Utilities/Hash128.h"

// SpookyHash128 of a's 16 bytes seeded with start, then of b's 16 bytes seeded with the result.
Hash128 HashCombine128(const Hash128& start, const Hash128& a, const Hash128& b);

// Each value quantised to the 32-bit integer x * 1000 + 0.5 (truncated toward zero), then
// SpookyHash128 of the quantised values with seeds 0, 0.
Hash128 HashMatrix4x4(const float values[16]);
Hash128 HashVector3(const float values[3]);
