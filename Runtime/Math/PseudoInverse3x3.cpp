// Pseudo-inverse of a 3x3 matrix through a branch-poor singular value decomposition: Jacobi
// eigenanalysis of A^T A with approximate Givens rotations, sorting of the singular values,
// and a QR decomposition by Givens rotations (after McAdams et al., "Computing the Singular
// Value Decomposition of 3x3 matrices with minimal branching and elementary floating point
// operations", 2011).
#include <cmath>
#include <utility>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/SimdMath.h"

namespace
{
constexpr float kFourGammaSquared = 5.8284273f; // 3 + 2 * sqrt(2)
constexpr float kSinPiOver8 = 0.38268343f;
constexpr float kCosPiOver8 = 0.9238795f;
constexpr float kQRTolerance = 1e-15f;
constexpr float kSingularTolerance = 1e-6f;
constexpr int kJacobiSweeps = 5;

inline float Rsqrt(float v)
{
    return _mm_cvtss_f32(simd::ReciprocalSqrt(_mm_set_ss(v)));
}
inline float Rcp(float v)
{
    return _mm_cvtss_f32(simd::Reciprocal(_mm_set_ss(v)));
}

// Row-major 3x3 for local work.
struct M3
{
    float m[3][3];
};

M3 Identity()
{
    M3 r = {};
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0f;
    return r;
}

// Half-angle cosine and sine of the rotation that (approximately) zeroes s_pq.
void ApproximateGivens(float spp, float spq, float sqq, float& ch, float& sh)
{
    ch = 2.0f * (spp - sqq);
    sh = spq;
    if (kFourGammaSquared * sh * sh < ch * ch)
    {
        const float w = Rsqrt(ch * ch + sh * sh);
        ch *= w;
        sh *= w;
    }
    else
    {
        ch = kCosPiOver8;
        sh = kSinPiOver8;
    }
}

// S <- G^T S G and V <- V G for the rotation G in the (p, q) plane.
void JacobiConjugate(int p, int q, M3& s, M3& v)
{
    float ch, sh;
    ApproximateGivens(s.m[p][p], s.m[p][q], s.m[q][q], ch, sh);
    const float c = ch * ch - sh * sh;
    const float sn = 2.0f * ch * sh;

    // S G: columns p and q.
    for (int i = 0; i < 3; ++i)
    {
        const float sip = s.m[i][p], siq = s.m[i][q];
        s.m[i][p] = c * sip + sn * siq;
        s.m[i][q] = -sn * sip + c * siq;
    }
    // G^T (S G): rows p and q.
    for (int j = 0; j < 3; ++j)
    {
        const float spj = s.m[p][j], sqj = s.m[q][j];
        s.m[p][j] = c * spj + sn * sqj;
        s.m[q][j] = -sn * spj + c * sqj;
    }
    for (int i = 0; i < 3; ++i)
    {
        const float vip = v.m[i][p], viq = v.m[i][q];
        v.m[i][p] = c * vip + sn * viq;
        v.m[i][q] = -sn * vip + c * viq;
    }
}

void SwapColumnsNegating(M3& a, int c0, int c1)
{
    for (int i = 0; i < 3; ++i)
    {
        const float t = a.m[i][c0];
        a.m[i][c0] = -a.m[i][c1];
        a.m[i][c1] = t;
    }
}

// Rotation acting on rows p and q of b that zeroes b[q][column]; u accumulates its transpose.
void QRGivens(int p, int q, int column, M3& b, M3& u)
{
    const float a1 = b.m[p][column];
    const float a2 = b.m[q][column];
    const float rho = std::sqrt(a1 * a1 + a2 * a2);
    float sh = rho > kQRTolerance ? a2 : 0.0f;
    float ch = std::fabs(a1) + (rho > kQRTolerance ? rho : kQRTolerance);
    if (a1 < 0.0f)
        std::swap(sh, ch);
    const float w = Rsqrt(ch * ch + sh * sh);
    ch *= w;
    sh *= w;
    const float c = ch * ch - sh * sh;
    const float sn = 2.0f * ch * sh;
    for (int j = 0; j < 3; ++j)
    {
        const float bp = b.m[p][j], bq = b.m[q][j];
        b.m[p][j] = c * bp + sn * bq;
        b.m[q][j] = -sn * bp + c * bq;
    }
    for (int i = 0; i < 3; ++i)
    {
        const float up = u.m[i][p], uq = u.m[i][q];
        u.m[i][p] = c * up + sn * uq;
        u.m[i][q] = -sn * up + c * uq;
    }
}
} // namespace

void PseudoInverse3x3(const Vector3f in[3], Vector3f out[3])
{
    M3 a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a.m[r][c] = in[c][r];

    // Symmetric A^T A.
    M3 s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s.m[r][c] = a.m[0][r] * a.m[0][c] + a.m[1][r] * a.m[1][c] + a.m[2][r] * a.m[2][c];

    M3 v = Identity();
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep)
    {
        JacobiConjugate(0, 1, s, v);
        JacobiConjugate(1, 2, s, v);
        JacobiConjugate(0, 2, s, v);
    }

    // B = A V; its column lengths are the singular values.
    M3 b;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b.m[r][c] = a.m[r][0] * v.m[0][c] + a.m[r][1] * v.m[1][c] + a.m[r][2] * v.m[2][c];

    auto columnLength2 = [&b](int c) { return b.m[0][c] * b.m[0][c] + b.m[1][c] * b.m[1][c] + b.m[2][c] * b.m[2][c]; };
    float rho[3] = {columnLength2(0), columnLength2(1), columnLength2(2)};
    auto order = [&](int c0, int c1)
    {
        if (rho[c0] < rho[c1])
        {
            SwapColumnsNegating(b, c0, c1);
            SwapColumnsNegating(v, c0, c1);
            std::swap(rho[c0], rho[c1]);
        }
    };
    order(0, 1);
    order(0, 2);
    order(1, 2);

    // B = U R.
    M3 u = Identity();
    QRGivens(0, 1, 0, b, u);
    QRGivens(0, 2, 0, b, u);
    QRGivens(1, 2, 1, b, u);

    float sigmaPlus[3];
    for (int i = 0; i < 3; ++i)
    {
        const float sigma = b.m[i][i];
        sigmaPlus[i] = std::fabs(sigma) < kSingularTolerance ? 0.0f : Rcp(sigma);
    }

    // A+ = V Sigma+ U^T.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += v.m[r][k] * sigmaPlus[k] * u.m[c][k];
            out[c][r] = sum;
        }
}
