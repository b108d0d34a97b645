#pragma once
// Vectorised 4x4 matrix copy, transpose and products used by the mesh and skinning code.
#include <cstddef>

class Matrix4x4f;

// Copies the 64 bytes of a matrix.
void CopyMatrix4x4(const float* source, float* destination);
// destination(r, c) = source(c, r). source and destination may be the same.
void TransposeMatrix4x4(const float* source, float* destination);
// out = a * b. Both inputs are read completely before out is written: out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] * b[i] for i below count.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = base * a[i] * b[i] for i below count (the skin matrices of a skinned mesh).
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    size_t count);
