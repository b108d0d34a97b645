#pragma once
// A fixed stack of up to 16 matrices for code that nests transforms; the top is the matrix at
// depth - 1. A new stack holds the identity alone.
#include "Runtime/Math/Matrix4x4.h"

struct MatrixStack
{
    static constexpr int kMaxDepth = 16;

    Matrix4x4f matrices[kMaxDepth];
    int depth;

    MatrixStack() : depth(1) { matrices[0].SetIdentity(); }
    const Matrix4x4f& GetMatrix() const { return matrices[depth - 1]; }
};
