/*
 * Checks the billboard vectors, the keyword, the restoring scope and the vertex stride on plain
 * value tables and keyword sets. View matrices are built from explicit rows, because the code
 * under test reads the rows as the view's axes. Results are read back through slots looked up by
 * name, not through the manager's stored slots, so a wrongly resolved slot would show up as a
 * wrong vector. The keyword map and the manager are shared by the tests; the tables and sets are
 * made anew.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

namespace
{
// Fills the upper 3x3 part row by row and leaves the rest as identity. The rows need not be
// orthogonal or of unit length, which the odd cases below make use of.
Matrix4x4f BillboardViewFromRows(const Vector3f& r0, const Vector3f& r1, const Vector3f& r2)
{
    Matrix4x4f m;
    m.SetIdentity();
    const Vector3f rows[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r)
    {
        m.Get(r, 0) = rows[r].x;
        m.Get(r, 1) = rows[r].y;
        m.Get(r, 2) = rows[r].z;
    }
    return m;
}

// Points into the value table instead of copying it, so it is valid only while that table lives.
struct BillboardVectors
{
    const float* tangent;
    const float* normal;
    const float* camera;
};

BillboardVectors BillboardSlotsOf(const BuiltinShaderValues& builtins)
{
    int32_t t = -1, n = -1, c = -1;
    EXPECT_TRUE(FindBuiltinVectorParam("tevra_BillboardTangent", &t));
    EXPECT_TRUE(FindBuiltinVectorParam("tevra_BillboardNormal", &n));
    EXPECT_TRUE(FindBuiltinVectorParam("tevra_BillboardCameraParams", &c));
    return {builtins.vectors[t], builtins.vectors[n], builtins.vectors[c]};
}

void ExpectVector(const float* actual, float x, float y, float z, float w)
{
    EXPECT_NEAR(actual[0], x, 1e-6f);
    EXPECT_NEAR(actual[1], y, 1e-6f);
    EXPECT_NEAR(actual[2], z, 1e-6f);
    EXPECT_NEAR(actual[3], w, 1e-6f);
}

// One view matrix, given as its rows, with the tangent, normal and yaw expected from it.
struct BillboardCase
{
    const char* name;
    Vector3f rows[3];
    Vector3f tangent, normal;
    float angle;
};

// Traced for the diagonal case: the third row (2, 0, 2) crossed with up is (-2, 0, 2), normalised
// to (-s, 0, s). The normal is then (s, 0, s), and the yaw atan2(s, s) = pi/4. Rows of zeros show
// that the first two rows are not read while the third has a level part.
TEST(BillboardBatches, VectorsFollowTheViewMatrix)
{
    const float kPi = 3.14159265f;
    const float s = std::sqrt(0.5f);
    const BillboardCase cases[] = {
        {"looking along z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {-1, 0, 0}, {0, 0, 1}, kPi / 2},
        {"looking back along z", {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {1, 0, 0}, {0, 0, -1}, 3 * kPi / 2},
        {"looking along x", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {0, 0, 1}, {1, 0, 0}, 0},
        {"diagonal, not unit length", {{0, 0, 0}, {0, 0, 0}, {2, 0, 2}}, {-s, 0, s}, {s, 0, s}, kPi / 4},
        {"tilted", {{1, 0, 0}, {0, 0, 0}, {0, 0.5f, 0.5f}}, {-1, 0, 0}, {0, 0, 1}, kPi / 2},
        // Straight down or up: the view's first row as it stands, even scaled.
        {"straight down", {{2, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {2, 0, 0}, {0, 0, -1}, 3 * kPi / 2},
        {"straight up", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}, {1, 0, 0}, 0},
        // The first row along up as well: the normal is the second row as it stands.
        {"degenerate", {{0, 1, 0}, {0.3f, 0.4f, 0.5f}, {0, 1, 0}}, {0, 1, 0}, {0.3f, 0.4f, 0.5f}, 0},
    };
    for (const BillboardCase& c : cases)
    {
        // Names the case in a failure message, since all cases share the same expectations.
        SCOPED_TRACE(c.name);
        BuiltinShaderValues builtins;
        ShaderKeywordSet keywords;
        SetBillboardShaderParams(keywords, builtins, false, BillboardViewFromRows(c.rows[0], c.rows[1], c.rows[2]),
                                 Vector3f(4, 5, 6));
        const BillboardVectors v = BillboardSlotsOf(builtins);
        ExpectVector(v.tangent, c.tangent.x, c.tangent.y, c.tangent.z, 0);
        ExpectVector(v.normal, c.normal.x, c.normal.y, c.normal.z, 0);
        ExpectVector(v.camera, 4, 5, 6, c.angle);
        // The yaw must lie in the half-open range from 0 to a full turn; the cases expecting 3 *
        // pi/2 would come out as -pi/2 without the wrap.
        EXPECT_GE(v.camera[3], 0.0f);
        EXPECT_LT(v.camera[3], 6.2831855f);
        EXPECT_TRUE(builtins.dirty);
    }
}

TEST(BillboardBatches, FaceCameraPositionKeywordFollowsTheFlag)
{
    // Creating a keyword that already exists has to return its existing index; otherwise the
    // manager and this test would look at different bits.
    const int keyword = GetGlobalKeywordMap().Create("BILLBOARD_FACE_CAMERA_POS");
    ASSERT_GE(keyword, 0);
    EXPECT_EQ(keyword, GetBillboardBatchManager().GetFaceCameraPosKeyword());
    BuiltinShaderValues builtins;
    ShaderKeywordSet keywords;
    Matrix4x4f view;
    view.SetIdentity();
    SetBillboardShaderParams(keywords, builtins, true, view, Vector3f(0, 0, 0));
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    SetBillboardShaderParams(keywords, builtins, false, view, Vector3f(0, 0, 0));
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    // Clearing the keyword must leave no other bit behind in a set that began empty.
    EXPECT_TRUE(keywords.IsEmpty());
}

TEST(BillboardBatches, ScopeRestoresOnlyWhatItSet)
{
    const int keyword = GetBillboardBatchManager().GetFaceCameraPosKeyword();
    Matrix4x4f cameraView;
    cameraView.SetIdentity();
    // Its third row is (1, 0, 0), which gives tangent (0, 0, 1) and yaw 0, while the identity view
    // gives (-1, 0, 0). The two states can therefore be told apart.
    const Matrix4x4f shadowView = BillboardViewFromRows({0, 0, -1}, {0, 1, 0}, {1, 0, 0});

    // Set inside the scope: the camera's values and keyword come back at its end.
    {
        BuiltinShaderValues builtins;
        ShaderKeywordSet keywords;
        SetBillboardShaderParams(keywords, builtins, true, cameraView, Vector3f(1, 2, 3));
        // A full copy of the table, so the comparison at the end also catches a write to any
        // unrelated slot.
        BuiltinShaderValues before = builtins;
        {
            BillboardParamsScope scope(keywords, builtins);
            scope.Set(false, shadowView, Vector3f(0, 0, 0));
            EXPECT_FALSE(keywords.IsEnabled(keyword));
            ExpectVector(BillboardSlotsOf(builtins).tangent, 0, 0, 1, 0);
            // Cleared by hand so that the check after the block proves the scope's destructor
            // raised it again.
            builtins.dirty = false;
        }
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        EXPECT_TRUE(builtins.dirty);
        // Compared byte for byte, without tolerance: restoring must bring back the exact values,
        // not recompute them.
        EXPECT_EQ(0, std::memcmp(before.vectors, builtins.vectors, sizeof(before.vectors)));
    }
    // Begun but never set: nothing is put back, the keyword stays as it was changed meanwhile.
    {
        BuiltinShaderValues builtins;
        ShaderKeywordSet keywords;
        SetBillboardShaderParams(keywords, builtins, false, cameraView, Vector3f(1, 2, 3));
        {
            BillboardParamsScope scope(keywords, builtins);
            // Goes past the scope by calling the free function, so the scope does not count as
            // changed.
            SetBillboardShaderParams(keywords, builtins, true, shadowView, Vector3f(7, 8, 9));
            builtins.dirty = false;
        }
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        // Still false, which shows that the destructor returned before touching the table.
        EXPECT_FALSE(builtins.dirty);
        // The yaw of 0 comes from the shadow view; had the scope restored the camera's values,
        // this would read 1, 2, 3 and pi/2.
        ExpectVector(BillboardSlotsOf(builtins).camera, 7, 8, 9, 0);
    }
}

// The expected 28 is 12 + 8 + 8 bytes. It checks the stride the manager computed in its
// constructor, not the format object that GetVertexFormat returns.
TEST(BillboardBatches, VertexFormatHoldsPositionAndTwoTextureCoordinates)
{
    // Three floats of position and two two-float texture coordinates, interleaved.
    EXPECT_EQ(28, GetBillboardBatchManager().GetVertexStride());
}
} // namespace
