#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Graphics/LightProbes/LightProbeTetrahedra.h"

namespace
{
// A probe set: the unit corner tetrahedron (probes 0..3 at the origin and the three unit points)
// as tetrahedron 0, and beyond its slanted face (opposite probe 0) an outer cell 1 of probes 1,
// 3, 2 whose hull normals all point along (1, 1, 1).
struct CornerProbeSet
{
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Vector3f> normals;
    std::vector<LightProbeTetrahedron> cells;

    explicit CornerProbeSet(int outerKind = -2)
    {
        const float s = 1.0f / std::sqrt(3.0f);
        normals = {{-s, -s, -s}, {s, s, s}, {s, s, s}, {s, s, s}};
        cells.push_back(InnerCell(0, 1, 2, 3, {1, 0, 0, 0}));
        LightProbeTetrahedron outer{};
        outer.indices[0] = 1;
        outer.indices[1] = 3;
        outer.indices[2] = 2;
        outer.indices[3] = outerKind;
        for (int k = 0; k < 4; ++k)
            outer.neighbors[k] = 0;
        if (outerKind == -2)
        {
            // Quadratic with h = 0, l = -1, e = P.n - A.n: the triangle moves out to the position.
            outer.matrix[10] = -1.0f;
            outer.matrix[2] = s;
            outer.matrix[5] = s;
            outer.matrix[8] = s;
            outer.matrix[11] = -s;
        }
        else
        {
            // t^3 - 7t + 6 = (t - 1)(t - 2)(t + 3): the smallest non-negative root is 1.
            outer.matrix[10] = -7.0f;
            outer.matrix[11] = 6.0f;
        }
        cells.push_back(outer);
    }

    // An inner tetrahedron of four probes with the matrix that gives the first three weights.
    LightProbeTetrahedron InnerCell(int p0, int p1, int p2, int p3, std::vector<int> neighbors) const
    {
        LightProbeTetrahedron cell{};
        const int p[4] = {p0, p1, p2, p3};
        for (int k = 0; k < 4; ++k)
        {
            cell.indices[k] = p[k];
            cell.neighbors[k] = neighbors[k];
        }
        // Columns: the first three probes relative to the fourth; M holds the inverse.
        float a[3][3];
        for (int c = 0; c < 3; ++c)
        {
            const Vector3f d = positions[p[c]] - positions[p[3]];
            a[0][c] = d.x;
            a[1][c] = d.y;
            a[2][c] = d.z;
        }
        const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                          a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                          a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                // inverse[i][j] = cofactor[j][i] / det
                const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
                const float cof = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
                cell.matrix[j * 3 + i] = cof / det;
            }
        }
        return cell;
    }

    LightProbeTetrahedraView View() const
    {
        LightProbeTetrahedraView view;
        view.tetrahedra = cells.data();
        view.tetrahedronCount = static_cast<int32_t>(cells.size());
        view.positions = positions.data();
        view.hullNormals = normals.data();
        view.positionCount = static_cast<int32_t>(positions.size());
        return view;
    }
};

void ExpectWeights(const float* w, float a, float b, float c, float d)
{
    EXPECT_NEAR(w[0], a, 1e-5f);
    EXPECT_NEAR(w[1], b, 1e-5f);
    EXPECT_NEAR(w[2], c, 1e-5f);
    EXPECT_NEAR(w[3], d, 1e-5f);
}

struct ProbeLookupCase
{
    const char* name;
    Vector3f position;
    int32_t start;
    int32_t cell;
    float weights[4];
};

TEST(LightProbeTetrahedra, TheWalkEndsInTheCellHoldingThePosition)
{
    const CornerProbeSet set;
    const ProbeLookupCase cases[] = {
        {"inside, remembered cell", {0.25f, 0.25f, 0.25f}, 0, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"inside, remembered -1", {0.1f, 0.2f, 0.3f}, -1, 0, {0.4f, 0.1f, 0.2f, 0.3f}},
        {"inside, remembered beyond the count", {0.1f, 0.2f, 0.3f}, 7, 0, {0.4f, 0.1f, 0.2f, 0.3f}},
        // On the slanted face the weight of the origin's probe is 0 and the first cell reached
        // accepts it.
        {"on the shared face", {0.5f, 0.5f, 0.0f}, 0, 0, {0.0f, 0.5f, 0.5f, 0.0f}},
        // Outside the hull: the outer cell moved out to the position, fourth weight 0.
        {"outside, from the inner cell", {1, 1, 1}, 0, 1, {1.0f / 3, 1.0f / 3, 1.0f / 3, 0.0f}},
        {"outside, from the outer cell", {1.5f, 1, 1}, 1, 1, {2.0f / 3, 1.0f / 6, 1.0f / 6, 0.0f}},
        // Inside the hull but starting in the outer cell: back through the face.
        {"inside, from the outer cell", {0.1f, 0.2f, 0.3f}, 1, 0, {0.4f, 0.1f, 0.2f, 0.3f}},
    };
    for (const ProbeLookupCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t cell = c.start;
        float w[4] = {9, 9, 9, 9};
        FindLightProbeTetrahedron(set.View(), c.position, cell, w);
        EXPECT_EQ(cell, c.cell);
        ExpectWeights(w, c.weights[0], c.weights[1], c.weights[2], c.weights[3]);
    }
}

TEST(LightProbeTetrahedra, ACubicOuterCellMovesByTheSmallestNonNegativeRoot)
{
    const CornerProbeSet set(-1);
    // The triangle (1,0,0), (0,0,1), (0,1,0) moved out by 1 along (1,1,1)/sqrt(3): its centre.
    const float s = 1.0f / std::sqrt(3.0f);
    const Vector3f centre = Vector3f(1.0f / 3 + s, 1.0f / 3 + s, 1.0f / 3 + s);
    int32_t cell = 1;
    float w[4];
    FindLightProbeTetrahedron(set.View(), centre, cell, w);
    EXPECT_EQ(cell, 1);
    ExpectWeights(w, 1.0f / 3, 1.0f / 3, 1.0f / 3, 0.0f);
}

TEST(LightProbeTetrahedra, ABouncingWalkStopsAfterTheSecondVisit)
{
    // Cells 0 and 1 lead to each other through every face and hold no position; three more cells
    // raise the step limit, so a walk without the bounce check would end in cell 1.
    CornerProbeSet set;
    set.positions.push_back({5, 5, 5});
    set.normals.push_back({0, 0, 0});
    set.cells.clear();
    set.cells.push_back(set.InnerCell(0, 1, 2, 3, {1, 1, 1, 1}));
    set.cells.push_back(set.InnerCell(4, 1, 2, 3, {0, 0, 0, 0}));
    for (int i = 0; i < 3; ++i)
        set.cells.push_back(set.InnerCell(0, 1, 2, 3, {2, 2, 2, 2}));
    const Vector3f far(-3, -3, -3);
    int32_t cell = 0;
    float w[4];
    FindLightProbeTetrahedron(set.View(), far, cell, w);
    EXPECT_EQ(cell, 0);
    // The weights of cell 0 at the position: (1 - x - y - z, x, y, z) of the corner tetrahedron.
    ExpectWeights(w, 10, -3, -3, -3);
}

TEST(LightProbeTetrahedra, BrokenIndicesEndTheWalkWithoutReadingOutside)
{
    CornerProbeSet set;
    set.cells[0].neighbors[0] = 99; // the face towards the outside leads nowhere
    set.cells[0].indices[1] = 1234; // a probe that does not exist reads as the origin
    int32_t cell = 0;
    float w[4];
    FindLightProbeTetrahedron(set.View(), Vector3f(1, 1, 1), cell, w);
    EXPECT_EQ(cell, 0);
    EXPECT_LT(std::min(std::min(w[0], w[1]), std::min(w[2], w[3])), 0.0f);

    const LightProbeTetrahedraView empty;
    cell = 3;
    FindLightProbeTetrahedron(empty, Vector3f(1, 1, 1), cell, w);
    EXPECT_EQ(cell, -1);
    ExpectWeights(w, 0, 0, 0, 0);
}
} // namespace
