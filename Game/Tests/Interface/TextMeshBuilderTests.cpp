// Text meshes and labels: the quads, texture coordinates, triangles and colours of a built text
// under each alignment, a new mesh per rebuild, colour and alpha changes that reach every vertex
// only when they change something, empty texts, a missing font, the editor box of wrapped text.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Tests/Fixtures/BitmapFontFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::TextMeshBuilder;
using Game::UiLabel;

// Builds text meshes on a live object and compares what ends up in the object's mesh filter with
// hand-computed values. A test makes a builder, sets its fields, calls SetText and then reads the
// shown mesh back through the helpers, so the checks cover what would be drawn and not the
// builder's own bookkeeping. m_Object is the shared state: MakeBuilder replaces it, and AddLabel
// puts its label on whichever object was made last, so MakeBuilder has to run first.
class TextMeshBuilderTest : public BitmapFontTest
{
protected:
    TextMeshBuilder* MakeBuilder(bool withFont = true)
    {
        // The mesh filter goes on the same object as the builder, because Shown looks the mesh up
        // through the builder's filter.
        m_Object = MakeGameObject("Label");
        AddComponent(*m_Object, "MeshFilter");
        auto* builder = AddGame<TextMeshBuilder>(*m_Object, "TextMeshBuilder");
        if (withFont)
            builder->font = MakeFont();
        return builder;
    }
    UiLabel* AddLabel() { return AddGame<UiLabel>(*m_Object, "UiLabel"); }
    // Returns null as long as nothing has been built, which the test without a font relies on.
    static te::Mesh* Shown(TextMeshBuilder* builder)
    {
        return te::MeshFilter::get_sharedMesh(builder->GetMeshFilter());
    }
    // Reads the count from the native mesh behind the script object, so the mesh must be non-null
    // and its native side must still exist.
    static int VertexCount(te::Mesh* mesh)
    {
        return reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetVertexCount();
    }
    static std::vector<te::Color> Colours(te::Mesh* mesh) { return Elements<te::Color>(te::Mesh::get_colors(mesh)); }
    // The size check guards the loop: without it an empty colour array would pass. A failed
    // ASSERT_EQ leaves this helper but not the calling test. Colours are compared exactly, since
    // they should come back as the same floats that were set.
    static void ExpectAll(te::Mesh* mesh, te::Color expected, size_t count, const char* what)
    {
        const std::vector<te::Color> colours = Colours(mesh);
        ASSERT_EQ(colours.size(), count) << what;
        for (const te::Color& c : colours)
        {
            EXPECT_EQ(c.r, expected.r) << what;
            EXPECT_EQ(c.g, expected.g) << what;
            EXPECT_EQ(c.b, expected.b) << what;
            EXPECT_EQ(c.a, expected.a) << what;
        }
    }
    static osk::String* Text(const char* utf8) { return osk::NewString(utf8); }

    ::GameObject* m_Object = nullptr;
};

TEST_F(TextMeshBuilderTest, ATextBecomesOneTexturedQuadPerCharacterInTheBuilderColour)
{
    TextMeshBuilder* builder = MakeBuilder();
    builder->colour = te::Color{0.25f, 0.5f, 0.75f, 1.0f};
    builder->SetText(Text("AB"));
    // Collecting between the build and the checks shows that the mesh stays reachable through the
    // filter and the text through the builder.
    osk::Collect();
    te::Mesh* mesh = Shown(builder);
    ASSERT_NE(mesh, nullptr);

    // Default alignment: lines start at x = 0 and the first line is centred at y = +5.
    const std::vector<te::Vector3> vertices = Elements<te::Vector3>(te::Mesh::get_vertices(mesh));
    // Each character gives bottom-left, top-left, top-right, bottom-right. Glyphs are 10 wide and
    // 10 high, so 'B' starts at x = 10 where 'A' ends, and a line centred at y = 5 spans 0 to 10.
    const std::vector<std::pair<float, float>> expectedVertices = {{0, 0},  {0, 10},  {10, 10}, {10, 0},
                                                                   {10, 0}, {10, 10}, {20, 10}, {20, 0}};
    ASSERT_EQ(vertices.size(), 8u);
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_FLOAT_EQ(vertices[k].x, expectedVertices[k].first) << "vertex " << k;
        EXPECT_FLOAT_EQ(vertices[k].y, expectedVertices[k].second) << "vertex " << k;
    }
    // 'A' and 'B' are cells 33 and 34: row 2 (v 0.8125 to 0.875), columns 1 and 2.
    const std::vector<te::Vector2> uv = Elements<te::Vector2>(te::Mesh::get_uv(mesh));
    // Same corner order as the vertices. A cell is 1/16 = 0.0625 wide: 33 = 2 * 16 + 1 puts 'A' in
    // column 1, from 0.0625 to 0.125. Rows count down from the top, so row 2 ends at 1 - 2/16 =
    // 0.875.
    const std::vector<std::pair<float, float>> expectedUv = {
        {0.0625f, 0.8125f}, {0.0625f, 0.875f}, {0.125f, 0.875f},  {0.125f, 0.8125f},
        {0.125f, 0.8125f},  {0.125f, 0.875f},  {0.1875f, 0.875f}, {0.1875f, 0.8125f}};
    ASSERT_EQ(uv.size(), 8u);
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_FLOAT_EQ(uv[k].x, expectedUv[k].first) << "uv " << k;
        EXPECT_FLOAT_EQ(uv[k].y, expectedUv[k].second) << "uv " << k;
    }
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetIndices(indices, 0, true);
    // Two triangles per quad share the diagonal from corner 0 to corner 2; the second quad repeats
    // the pattern with 4 added to each index.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()),
              (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    ExpectAll(mesh, builder->colour, 8, "the builder's colour");
    EXPECT_EQ(osk::ToUtf8(builder->GetText()), "AB");
}

TEST_F(TextMeshBuilderTest, AlignmentPlacesTheWholeTextAroundTheObject)
{
    // "AB" is 20 wide and "C" 10. Centred, they start at -20/2 = -10 and -10/2 = -5;
    // right-aligned, at -20 and -10. The lines are 10 apart. With vertical 2 the lower line rests
    // on y = 0, while for two lines vertical 0 and 1 both give 0 and -10.
    struct Case
    {
        int32_t vertical;
        int32_t horizontal;
        // The bottom-left corner of each glyph of "AB C" wrapped at 25: "AB" over "C".
        std::vector<std::pair<float, float>> corners;
    } cases[] = {
        {0, 0, {{0, 0}, {10, 0}, {0, -10}}},
        {1, 1, {{-10, 0}, {0, 0}, {-5, -10}}},
        {2, 2, {{-20, 10}, {-10, 10}, {-10, 0}}},
    };
    TextMeshBuilder* builder = MakeBuilder();
    builder->wrap = true;
    builder->maximumWidth = 25.0f;
    for (const Case& c : cases)
    {
        builder->verticalAlignment = c.vertical;
        builder->horizontalAlignment = c.horizontal;
        // The text is the same in each round, so SetText has to rebuild even for an unchanged
        // string; otherwise the corners of the previous alignment would still be there.
        builder->SetText(Text("AB C"));
        const std::vector<te::Vector3> vertices = Elements<te::Vector3>(te::Mesh::get_vertices(Shown(builder)));
        // Three glyphs of four vertices: the space at the wrap yields no quad.
        ASSERT_EQ(vertices.size(), 12u);
        for (size_t g = 0; g < 3; ++g)
        {
            EXPECT_FLOAT_EQ(vertices[4 * g].x, c.corners[g].first) << c.vertical << c.horizontal << " glyph " << g;
            EXPECT_FLOAT_EQ(vertices[4 * g].y, c.corners[g].second) << c.vertical << c.horizontal << " glyph " << g;
        }
    }
}

TEST_F(TextMeshBuilderTest, EachTextGetsANewMeshAndAnEmptyTextLeavesTheMeshCleared)
{
    TextMeshBuilder* builder = MakeBuilder();
    builder->SetText(Text("AB"));
    te::Mesh* first = Shown(builder);
    builder->SetText(Text("CDE"));
    osk::Collect();
    te::Mesh* second = Shown(builder);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The replaced mesh is emptied but not destroyed, as its native side is still read here.
    EXPECT_EQ(VertexCount(first), 0) << "the previous mesh is cleared";
    EXPECT_EQ(VertexCount(second), 12);

    // Capturing starts before the empty text, so the check for an empty log covers the colour
    // changes and the null text as well.
    LogCapture capture;
    builder->SetText(Text(""));
    // Unlike a text with characters, an empty one keeps the current mesh object in the filter.
    EXPECT_EQ(Shown(builder), second);
    EXPECT_EQ(VertexCount(second), 0);
    // Colour changes on the emptied mesh leave it empty and raise no mesh error.
    builder->SetColour(te::Color{1.0f, 0.0f, 0.0f, 1.0f});
    builder->SetAlpha(0.5f);
    EXPECT_EQ(VertexCount(second), 0);
    EXPECT_TRUE(Colours(second).empty());
    // A null text is handled like an empty one.
    builder->SetText(nullptr);
    EXPECT_EQ(VertexCount(Shown(builder)), 0);
    EXPECT_EQ(capture.Text(), "");

    // The next text takes the colour set meanwhile.
    builder->SetText(Text("A"));
    // SetAlpha replaced just the alpha of the red set before it, giving (1, 0, 0, 0.5) on the four
    // vertices of "A".
    ExpectAll(Shown(builder), te::Color{1.0f, 0.0f, 0.0f, 0.5f}, 4, "after the empty text");
}

TEST_F(TextMeshBuilderTest, OnlyAColourOrAlphaThatDiffersIsWrittenToTheMesh)
{
    TextMeshBuilder* builder = MakeBuilder();
    builder->SetText(Text("AB"));
    te::Mesh* mesh = Shown(builder);
    const te::Color marker{0.0f, 0.0f, 0.0f, 0.0f};
    // Overwrites the mesh colours without the builder knowing. If the marker survives a call, the
    // builder wrote nothing; if it is gone, all 8 vertices were rewritten.
    auto mark = [&] { te::Mesh::set_colors(mesh, ArrayOf(te::Color::GetClass(), std::vector<te::Color>(8, marker))); };

    mark();
    // Relies on a new builder's colour being opaque white.
    builder->SetColour(te::Color{1.0f, 1.0f, 1.0f, 1.0f});
    ExpectAll(mesh, marker, 8, "the same colour again");
    builder->SetAlpha(1.0f);
    ExpectAll(mesh, marker, 8, "the same alpha again");

    builder->SetColour(te::Color{1.0f, 1.0f, 1.0f, 0.25f});
    ExpectAll(mesh, te::Color{1.0f, 1.0f, 1.0f, 0.25f}, 8, "a colour differing in alpha only");
    mark();
    builder->SetAlpha(0.75f);
    // Red, green and blue come from the builder's stored white and not from the black marker in
    // the mesh.
    ExpectAll(mesh, te::Color{1.0f, 1.0f, 1.0f, 0.75f}, 8, "a new alpha");
    EXPECT_EQ(builder->GetAlpha(), 0.75f);
}

TEST_F(TextMeshBuilderTest, ALabelSetsTextColourAndAlphaThroughItsBuilder)
{
    TextMeshBuilder* builder = MakeBuilder();
    UiLabel* label = AddLabel();
    label->SetText(Text("ABC"));
    EXPECT_EQ(osk::ToUtf8(label->GetText()), "ABC");
    EXPECT_EQ(VertexCount(Shown(builder)), 12);

    label->SetColour(0.2f, 0.4f, 0.6f, 1.0f);
    label->SetAlpha(0.5f);
    osk::Collect();
    EXPECT_EQ(label->GetAlpha(), 0.5f);
    ExpectAll(Shown(builder), te::Color{0.2f, 0.4f, 0.6f, 0.5f}, 12, "the label's alpha");
    const te::Color colour = label->GetColour();
    EXPECT_EQ(colour.g, 0.4f);
    EXPECT_EQ(colour.a, 0.5f);

    // A label on an object without a builder does nothing.
    auto* alone = AddGame<UiLabel>(*MakeGameObject("Alone"), "UiLabel");
    alone->SetText(Text("X"));
    alone->SetAlpha(0.5f);
    // Without a builder there is no text to return, so the getter gives null and not an empty
    // string.
    EXPECT_EQ(alone->GetText(), nullptr);
}

TEST_F(TextMeshBuilderTest, WithoutAFontNothingIsBuiltAndStartBuildsOnceAFontIsSet)
{
    TextMeshBuilder* fontless = MakeBuilder(false);
    fontless->SetText(Text("AB"));
    EXPECT_EQ(Shown(fontless), nullptr);
    // The text is kept even though no mesh could be built from it.
    EXPECT_EQ(osk::ToUtf8(fontless->GetText()), "AB");

    TextMeshBuilder* builder = MakeBuilder();
    // Running a frame starts both builders, the one without a font included.
    RunFrame();
    osk::Collect();
    // The default text, built when the behaviour starts.
    ASSERT_NE(Shown(builder), nullptr);
    // The size is in bytes, so this holds as long as each byte of the default text yields one
    // quad.
    EXPECT_EQ(VertexCount(Shown(builder)), 4 * static_cast<int>(std::string(TextMeshBuilder::kDefaultText).size()));
    EXPECT_EQ(Shown(fontless), nullptr);
}

TEST_F(TextMeshBuilderTest, TheEditorBoxOfWrappedTextFollowsTheHorizontalAlignment)
{
    TextMeshBuilder* builder = MakeBuilder();
    te::Transform::set_position(te::Component::get_transform(builder), te::Vector3{100.0f, 50.0f, 0.0f});
    builder->maximumWidth = 40.0f;
    // The box is 40 wide, so its centre lies 20 from the object: 100 + 20 for left, 100 - 20 for
    // right. The unknown alignment 9 falls back to the centred case.
    const std::pair<int32_t, float> cases[] = {{0, 120.0f}, {1, 100.0f}, {2, 80.0f}, {9, 100.0f}};
    for (const auto& [alignment, x] : cases)
    {
        builder->horizontalAlignment = alignment;
        const te::Vector3 centre = builder->GetEditorBoxCentre();
        EXPECT_FLOAT_EQ(centre.x, x) << "alignment " << alignment;
        EXPECT_FLOAT_EQ(centre.y, 50.0f) << "alignment " << alignment;
    }
}
} // namespace
