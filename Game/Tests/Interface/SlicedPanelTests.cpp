// Nine-slice panels: the grid mesh and its cell table, resizing that keeps the borders (sizes
// below twice the border included), border changes measured inward from the outer lines, the uv
// rectangle cut into thirds, and the refusals.
#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include "Game/Interface/Meshes/SlicedPanelMesh.h"
#include "Game/Interface/Meshes/UiMeshFactory.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::SlicedPanelMesh;
using Game::UiMeshElement;

// The four grid line positions along one axis in rising order: outer, inner, inner, outer.
typedef std::vector<float> Lines;

// Builds panels through a real frame and reduces their sixteen vertices to four column and four
// row positions. While reducing, it checks that the grid is still rectangular, so a test that
// compares only lines also notices a single stray vertex.
class SlicedPanelTest : public GameSceneTest
{
protected:
    SlicedPanelMesh* MakePanel(te::Vector2 size, te::Vector2 border)
    {
        ::GameObject& object = *MakeGameObject("Panel");
        AddComponent(object, "MeshFilter");
        auto* panel = AddGame<SlicedPanelMesh>(object, "SlicedPanelMesh");
        // Size and border have to be in place before the frame runs, because the build at start
        // takes them from these fields.
        panel->size = size;
        panel->border = border;
        RunFrame(); // start: the build
        return panel;
    }
    // The filter is asked each time, so after SetMesh or Rebuild this gives the mesh now on show
    // and not an earlier one.
    static te::Mesh* MeshOf(SlicedPanelMesh* panel) { return te::MeshFilter::get_sharedMesh(panel->GetMeshFilter()); }
    // The x of grid columns 0..3; every vertex of a column must agree.
    static Lines Columns(te::Mesh* mesh)
    {
        const std::vector<te::Vector3> v = Elements<te::Vector3>(te::Mesh::get_vertices(mesh));
        Lines columns;
        for (int32_t column = 0; column < 4; ++column)
        {
            // The vertices are not numbered row by row, so the index always comes from
            // PanelGridVertex. The checked lookup with at() throws on a mesh with too few vertices
            // instead of reading past its end.
            const float x = v.at(static_cast<size_t>(Game::PanelGridVertex(0, column))).x;
            for (int32_t row = 1; row < 4; ++row)
                EXPECT_EQ(v.at(static_cast<size_t>(Game::PanelGridVertex(row, column))).x, x) << "column " << column;
            columns.push_back(x);
        }
        return columns;
    }
    // The y of grid rows 0..3 (from the bottom); every vertex of a row must agree.
    static Lines Rows(te::Mesh* mesh)
    {
        const std::vector<te::Vector3> v = Elements<te::Vector3>(te::Mesh::get_vertices(mesh));
        Lines rows;
        for (int32_t row = 0; row < 4; ++row)
        {
            const float y = v.at(static_cast<size_t>(Game::PanelGridVertex(row, 0))).y;
            for (int32_t column = 1; column < 4; ++column)
                EXPECT_EQ(v.at(static_cast<size_t>(Game::PanelGridVertex(row, column))).y, y) << "row " << row;
            rows.push_back(y);
        }
        return rows;
    }
};

void ExpectLines(const Lines& actual, const Lines& expected)
{
    // A failed assert leaves only this function, before the loop could index past the shorter
    // list. The calling test carries on with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "line " << i;
}

TEST_F(SlicedPanelTest, TheCellTableNamesEachCellsCornersInTheGridMesh)
{
    // The bare grid spans -0.3 to 0.3 on both axes in steps of 0.2. It has no size or border
    // applied yet.
    te::Mesh* grid = Game::UiMeshFactory::CreatePanelGrid();
    osk::Collect();
    const std::vector<te::Vector3> v = Elements<te::Vector3>(te::Mesh::get_vertices(grid));
    ASSERT_EQ(v.size(), 16u);
    EXPECT_TRUE(Elements<te::Color>(te::Mesh::get_colors(grid)).empty());
    osk::Array* table = SlicedPanelMesh::GetCellTable();
    ASSERT_EQ(table->length, 9u);
    EXPECT_EQ(Elements<int32_t>(osk::ArrayElements<osk::Array*>(table)[0]), (std::vector<int32_t>{8, 9, 10, 11}));
    // The last cell lists vertex 5 before 4, so a cell's corners cannot be worked out by counting
    // up from its first one. They have to be looked up in the table.
    EXPECT_EQ(Elements<int32_t>(osk::ArrayElements<osk::Array*>(table)[8]), (std::vector<int32_t>{5, 4, 6, 7}));
    // Every cell's corners sit bottom-left, top-left, top-right, bottom-right of a 0.2 square,
    // cell k in row k / 3 and column k % 3.
    for (int32_t k = 0; k < 9; ++k)
    {
        const std::vector<int32_t> c = Elements<int32_t>(osk::ArrayElements<osk::Array*>(table)[k]);
        const te::Vector3 bottomLeft = v.at(static_cast<size_t>(c[0]));
        // For cell 5 the row is 5 / 3 = 1 and the column 5 % 3 = 2, which puts its bottom-left
        // corner at x = -0.3 + 0.4 = 0.1 and y = -0.3 + 0.2 = -0.1.
        EXPECT_NEAR(bottomLeft.x, -0.3f + 0.2f * static_cast<float>(k % 3), 1e-6f) << k;
        EXPECT_NEAR(bottomLeft.y, -0.3f + 0.2f * static_cast<float>(k / 3), 1e-6f) << k;
        const float dx[4] = {0.0f, 0.0f, 0.2f, 0.2f};
        const float dy[4] = {0.0f, 0.2f, 0.2f, 0.0f};
        // Corner 0 is the reference the offsets are taken from, so the loop starts at 1.
        for (size_t j = 1; j < 4; ++j)
        {
            EXPECT_NEAR(v.at(static_cast<size_t>(c[j])).x, bottomLeft.x + dx[j], 1e-6f) << k << " corner " << j;
            EXPECT_NEAR(v.at(static_cast<size_t>(c[j])).y, bottomLeft.y + dy[j], 1e-6f) << k << " corner " << j;
        }
    }
    // Two triangles per cell, wound like the quads: corners 0 1 2 and 0 2 3.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    reinterpret_cast<::Mesh*>(grid->m_CachedPtr)->GetIndices(indices, 0, true);
    // Nine cells of two triangles with three indices each make 54. The first six belong to cell 0.
    ASSERT_EQ(indices.size(), 54u);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6),
              (std::vector<uint32_t>{8, 9, 10, 8, 10, 11}));
    // The table handed out is a copy.
    osk::ArrayElements<int32_t>(osk::ArrayElements<osk::Array*>(table)[0])[0] = 99;
    // The write above went into an inner array, so copying only the outer array would not be
    // enough: the next caller would then read 99 here.
    EXPECT_EQ(Elements<int32_t>(osk::ArrayElements<osk::Array*>(SlicedPanelMesh::GetCellTable())[0])[0], 8);
}

TEST_F(SlicedPanelTest, APanelKeepsItsBordersAtEverySizeAndKeepsThemWholeWhenTooSmall)
{
    // The outer line is the larger of half the size and the border, and the inner line lies in
    // from it by the border, held to half the size. For 200 by 50 with border 16 that gives 100
    // and 84 across, 25 and 9 upward. For size 0 the border shrinks to 0 and the inner lines fall
    // onto the outer ones at 16.
    struct Case
    {
        te::Vector2 size;
        te::Vector2 border;
        Lines columns;
        Lines rows;
    } cases[] = {
        {{64, 64}, {16, 16}, {-32, -16, 16, 32}, {-32, -16, 16, 32}},
        {{200, 50}, {16, 16}, {-100, -84, 84, 100}, {-25, -9, 9, 25}},
        // Narrower than twice the border: the resize keeps the full border (outer lines at ±16),
        // then the border step clamps it to half the size, 10, measured in from the outer lines.
        {{20, 64}, {16, 16}, {-16, -6, 6, 16}, {-32, -16, 16, 32}},
        {{64, 10}, {16, 16}, {-32, -16, 16, 32}, {-16, -11, 11, 16}},
        {{0, 0}, {16, 16}, {-16, -16, 16, 16}, {-16, -16, 16, 16}},
        // No border: the corner cells have no area.
        {{100, 40}, {0, 0}, {-50, -50, 50, 50}, {-20, -20, 20, 20}},
        {{100, 40}, {10, 4}, {-50, -40, 40, 50}, {-20, -16, 16, 20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size.x << "x" << c.size.y << " border " << c.border.x);
        SlicedPanelMesh* panel = MakePanel(c.size, c.border);
        te::Mesh* mesh = MeshOf(panel);
        // The line checks below read through this pointer, so a missing mesh has to end the test
        // here.
        ASSERT_NE(mesh, nullptr);
        ExpectLines(Columns(mesh), c.columns);
        ExpectLines(Rows(mesh), c.rows);
        // Every vertex stays in the panel's plane.
        for (const te::Vector3& v : Elements<te::Vector3>(te::Mesh::get_vertices(mesh)))
            EXPECT_EQ(v.z, 0.0f);
    }
}

TEST_F(SlicedPanelTest, ResizingAndBorderChangesMoveOnlyTheirLines)
{
    SlicedPanelMesh* panel = MakePanel({64, 64}, {16, 16});
    te::Mesh* mesh = MeshOf(panel);
    // The call goes through the base type's virtual method, as it would from code that holds the
    // panel only as a UiMeshElement.
    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(panel), te::Vector2{200, 50});
    EXPECT_EQ(MeshOf(panel), mesh);
    ExpectLines(Columns(mesh), {-100, -84, 84, 100});
    ExpectLines(Rows(mesh), {-25, -9, 9, 25});
    // The native bounds must follow the vertices, because culling relies on them. The extent is
    // half the width, 200 / 2 = 100, where the first build had 32.
    const AABB bounds = reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 100.0f);

    // The outer lines stay; the border is measured inward from them.
    panel->SetBorder(te::Vector2{30, 5});
    // The inner lines are 100 - 30 = 70 and 25 - 5 = 20. Measuring from the previous inner lines
    // instead would let errors add up over repeated changes.
    ExpectLines(Columns(mesh), {-100, -70, 70, 100});
    ExpectLines(Rows(mesh), {-25, -20, 20, 25});
    EXPECT_EQ(panel->GetBorder().x, 30.0f);
    // A border past half the size is stored as given and drawn at half the size.
    panel->SetBorder(te::Vector2{150, 40});
    // Borders of 150 and 40 are held to the half sizes 100 and 25, so the two inner lines of each
    // axis meet at 0 and the middle cells lose their area.
    ExpectLines(Columns(mesh), {-100, 0, 0, 100});
    ExpectLines(Rows(mesh), {-25, 0, 0, 25});
    EXPECT_EQ(panel->GetBorder().x, 150.0f);
    EXPECT_EQ(panel->GetBorder().y, 40.0f);
}

TEST_F(SlicedPanelTest, TheUvRectangleIsCutIntoThirdsWhateverTheBorders)
{
    // The borders are deliberately uneven, so the cells differ widely in size and a uv cut that
    // followed the vertices would show.
    SlicedPanelMesh* panel = MakePanel({200, 50}, {40, 4});
    osk::CallVirtual<&UiMeshElement::SetUvRect>(static_cast<UiMeshElement*>(panel), te::Rect{0, 0, 0.5f, 0.5f});
    const std::vector<te::Vector2> uv = Elements<te::Vector2>(te::Mesh::get_uv(MeshOf(panel)));
    ASSERT_EQ(uv.size(), 16u);
    const float u[4] = {0.0f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f};
    // The rectangle's y runs down from the top of the texture while v runs up: y 0 with height 0.5
    // covers v from 0.5 to 1. Each third is 1/6, hence 2/3 and 5/6 between them.
    const float v[4] = {0.5f, 2.0f / 3.0f, 5.0f / 6.0f, 1.0f};
    for (int32_t row = 0; row < 4; ++row)
    {
        for (int32_t column = 0; column < 4; ++column)
        {
            const te::Vector2 at = uv[static_cast<size_t>(Game::PanelGridVertex(row, column))];
            EXPECT_NEAR(at.x, u[column], 1e-6f) << row << "," << column;
            EXPECT_NEAR(at.y, v[row], 1e-6f) << row << "," << column;
        }
    }
    // The default rectangle built at start spans the whole texture.
    SlicedPanelMesh* whole = MakePanel({64, 64}, {16, 16});
    const std::vector<te::Vector2> full = Elements<te::Vector2>(te::Mesh::get_uv(MeshOf(whole)));
    EXPECT_EQ(full[static_cast<size_t>(Game::PanelGridVertex(0, 0))].y, 0.0f);
    EXPECT_EQ(full[static_cast<size_t>(Game::PanelGridVertex(3, 3))].x, 1.0f);
    EXPECT_EQ(full[static_cast<size_t>(Game::PanelGridVertex(3, 3))].y, 1.0f);
}

TEST_F(SlicedPanelTest, AMeshThatIsNotTheGridIsLeftAloneButTheValuesAreStored)
{
    SlicedPanelMesh* panel = MakePanel({64, 64}, {16, 16});
    te::Mesh* quad = Game::UiMeshFactory::CreateUnitQuad();
    // The unit quad lacks the grid's sixteen vertices, so the setters below must recognise it and
    // not write grid positions into it.
    panel->SetMesh(quad);
    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(panel), te::Vector2{10, 10});
    panel->SetBorder(te::Vector2{2, 2});
    osk::CallVirtual<&UiMeshElement::SetUvRect>(static_cast<UiMeshElement*>(panel), te::Rect{0.5f, 0.5f, 0.5f, 0.5f});
    osk::CallVirtual<&UiMeshElement::SetAlpha>(static_cast<UiMeshElement*>(panel), 0.5f);
    EXPECT_EQ(panel->size.x, 10.0f);
    EXPECT_EQ(panel->border.x, 2.0f);
    EXPECT_EQ(panel->uvRect.x, 0.5f);
    const std::vector<te::Vector3> v = Elements<te::Vector3>(te::Mesh::get_vertices(quad));
    // The quad still has its own corner at -0.5 and its full uv of 1, although a size, a border
    // and a uv rectangle were set meanwhile.
    EXPECT_EQ(v[0].x, -0.5f);
    EXPECT_EQ(Elements<te::Vector2>(te::Mesh::get_uv(quad))[2].x, 1.0f);
    // Rebuilt, the panel takes the stored values.
    panel->Rebuild();
    // The mesh is fetched again because the panel shows a grid once more. Size 10 gives outer
    // lines at 5, and the stored border of 2 puts the inner ones at 3.
    ExpectLines(Columns(MeshOf(panel)), {-5, -3, 3, 5});
}

TEST_F(SlicedPanelTest, NegativeOrNonFiniteSizesAndBordersAreRefusedWithAnError)
{
    SlicedPanelMesh* panel = MakePanel({64, 64}, {16, 16});
    LogCapture capture;
    // One bad component refuses the whole value: the height of 64 is fine here, and so is the
    // border width of 16 in the next call.
    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(panel), te::Vector2{-10, 64});
    panel->SetBorder(te::Vector2{16, -1});
    // Comparisons with NaN are false, so a test for values below zero lets it through. It needs a
    // check of its own, with its own message.
    panel->SetBorder(te::Vector2{std::numeric_limits<float>::quiet_NaN(), 16});
    EXPECT_TRUE(capture.Contains("SlicedPanelMesh on \"Panel\" refused a size below zero")) << capture.Text();
    EXPECT_TRUE(capture.Contains("refused a border below zero")) << capture.Text();
    EXPECT_TRUE(capture.Contains("refused a border that is not a finite number")) << capture.Text();
    EXPECT_EQ(panel->size.x, 64.0f);
    EXPECT_EQ(panel->border.y, 16.0f);
    // A refusal has to leave both the stored values and the drawn mesh alone, or the two would
    // disagree until the next rebuild.
    ExpectLines(Columns(MeshOf(panel)), {-32, -16, 16, 32});
    ExpectLines(Rows(MeshOf(panel)), {-32, -16, 16, 32});
}
} // namespace
