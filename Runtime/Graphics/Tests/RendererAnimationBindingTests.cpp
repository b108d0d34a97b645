// The renderer's animation bindings, called directly as the animation system would call them:
// material slots, material property overrides (paths, the packed attribute, reads that fall back
// to the materials, the renderer's own sheet) and the two plain settings.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Testing/RecordingAnimationInterface.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IEnlighten.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// A real-time GI runtime that keeps the emission colours handed to it and answers nothing else.
struct EmissionRecordingGI : IEnlighten
{
    // The renderer's instance ID and the colour sent for it, in the order of the calls.
    std::vector<std::pair<int32_t, ColorRGBAf>> emissions;
    bool SetRendererEmission(int32_t renderer, const ColorRGBAf& colour) override
    {
        emissions.emplace_back(renderer, colour);
        return true;
    }
    bool QueueRendererSystem(int32_t) override { return false; }
    void GetSceneGIFolder(const TevraScene&, const Object*, core::string&) override {}
    void OnSceneLoaded(const TevraScene&) override {}
    void SyncWithSceneMapping(const TevraScene*, const core::string&, const EnlightenSceneMapping&) override {}
    bool LoadSceneGIData(const TevraScene&, const core::string&, const EnlightenSceneMapping&) override { return false; }
    void QueueAllSystems() override {}
    void InvalidateEnvironment() override {}
    void SuspendUpdates() override {}
    IEnlighten* GetRuntime() override { return this; }
    bool AreOutputsReady() override { return false; }
    bool GetSynchronous() const override { return false; }
    void SetSynchronous(bool) override {}
    int32_t GetEnvironmentResolution() const override { return 0; }
    bool SetEnvironmentData(const float*, size_t) override { return false; }
    int32_t GetPendingSystemCount() const override { return 0; }
    bool GetGPUAlbedo() const override { return false; }
    void SetGPUAlbedo(bool) override {}
    void SetLights(const SharedLightData* const*, size_t) override {}
    const EnlightenSceneMapping* GetSceneMappingOf(const Object&) override { return nullptr; }
    // Reports real-time GI as active, so code that asks before sending an emission colour is told
    // to go on.
    bool IsRealtimeGIActive() override { return true; }
};

// Bindings are used in two steps: CreateBinding turns a property path into a packed attribute
// without needing an object, then ResolveBinding ties that attribute to one renderer and gives the
// curve that reads and writes go through.
class RendererAnimationBindingTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        // The animation module is not part of these tests: the registry is made here and the
        // renderer's bindings registered as its class registration would.
        // The bindings register with a recording interface for the test, as the class
        // initialisation would with the animation module's.
        UnregisterRendererAnimationBindings();
        // The recorder has to exist before the bindings are registered, because Binding later
        // looks them up in it.
        s_Animation = new RecordingAnimationInterface();
        RegisterRendererAnimationBindings();
    }
    // Takes the bindings out while the recorder is still alive, then deletes it and registers them
    // again, so the registration SetUp removed is back for whatever runs next.
    void TearDown() override
    {
        UnregisterRendererAnimationBindings();
        delete s_Animation;
        s_Animation = nullptr;
        RegisterRendererAnimationBindings();
        UnloadTestFixture::TearDown();
    }

    // The lookup uses the Renderer type and not MeshRenderer: the bindings are registered for the
    // base class and serve the mesh renderers made here.
    static IAnimationBinding& Binding(int32_t kind)
    {
        IAnimationBinding* binding = s_Animation->Find(TypeOf<Renderer>(), kind);
        EXPECT_NE(binding, nullptr) << kind;
        return *binding;
    }
    MeshRenderer& AddRenderer(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        return *static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
    }
    // No GameObject owns the material, so its instance ID is noted in the fixture's m_Made list.
    Material* MakeMaterial()
    {
        Material* material = Material::CreateMaterial(nullptr, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }
    // Runs both steps for a path that is expected to bind. The generic binding can die with this
    // call, as the returned curve carries what reads and writes need. isReference tells a curve of
    // object references from one of floats.
    static BoundCurve Bind(IAnimationBinding& binding, Renderer& renderer, const char* path, bool isReference)
    {
        GenericBinding generic;
        BoundCurve bound;
        EXPECT_TRUE(binding.CreateBinding(path, isReference, generic)) << path;
        EXPECT_NE(binding.ResolveBinding(renderer, generic, bound), nullptr) << path;
        return bound;
    }

    // Static because Binding is a static helper; it points to a recorder only between SetUp and
    // TearDown.
    static inline RecordingAnimationInterface* s_Animation = nullptr;
};
} // namespace

TEST_F(RendererAnimationBindingTest, MaterialSlotPathsBindTheirIndexForReferenceCurvesOnly)
{
    IAnimationBinding& slots = Binding(kRendererMaterialSlotBinding);
    struct Case
    {
        const char* path;
        bool isReference;
        bool binds;
        uint32_t slot;
    };
    // The index is read leniently: a leading space and plus sign are skipped, reading stops at the
    // first character that is no digit, so "7x" gives 7, and no digits at all give 0. A negative
    // index, one too large for 32 bits, a missing closing bracket, another array name or a float
    // curve is refused.
    const Case cases[] = {
        {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[3]", true, true, 3},
        {"m_Materials.Array.data[ +12]", true, true, 12},
        {"m_Materials.Array.data[7x]", true, true, 7},
        {"m_Materials.Array.data[]", true, true, 0},
        {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[99999999999]", true, false, 0},
        {"m_Materials.Array.data[2", true, false, 0},
        {"m_Materials.Array.data[0]", false, false, 0},
        {"m_Materials.Array.dat[0]", true, false, 0},
        {"material._Color.r", true, false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        // Starts from a value no case expects, so that a result of slot 0 must have been written
        // and cannot be left over from initialisation.
        generic.attribute = 0xDEADu;
        EXPECT_EQ(slots.CreateBinding(c.path, c.isReference, generic), c.binds) << c.path;
        if (c.binds)
        {
            EXPECT_EQ(generic.attribute, c.slot) << c.path;
        }
    }
}

TEST_F(RendererAnimationBindingTest, AMaterialSlotBeyondTheCountIsNeitherReadNorGrown)
{
    IAnimationBinding& slots = Binding(kRendererMaterialSlotBinding);
    MeshRenderer& renderer = AddRenderer("Slots");
    // Two slots, of which only slot 0 gets a material, so slot 1 is valid but empty and slot 3
    // lies beyond the list.
    renderer.SetMaterialCount(2);
    Material* first = MakeMaterial();
    Material* second = MakeMaterial();
    renderer.SetMaterialID(first->GetInstanceID(), 0);

    // Binding succeeds although the renderer has only two slots. The index is held against the
    // count when the curve is read or written, so the write below is dropped and the read gives 0.
    const BoundCurve beyond = Bind(slots, renderer, "m_Materials.Array.data[3]", true);
    slots.WriteObjectReference(beyond, second->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
    EXPECT_EQ(slots.ReadObjectReference(beyond), 0);

    const BoundCurve slot1 = Bind(slots, renderer, "m_Materials.Array.data[1]", true);
    slots.WriteObjectReference(slot1, second->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialID(1), second->GetInstanceID());
    EXPECT_EQ(slots.ReadObjectReference(slot1), second->GetInstanceID());
    EXPECT_EQ(slots.ReadObjectReference(Bind(slots, renderer, "m_Materials.Array.data[0]", true)), first->GetInstanceID());
    // A slot curve holds an object reference, so reading it as a float gives 0 even when the slot
    // is filled.
    EXPECT_EQ(slots.ReadFloat(slot1), 0.0f);
}

TEST_F(RendererAnimationBindingTest, MaterialPropertyPathsPackTheNameComponentAndKind)
{
    IAnimationBinding& properties = Binding(kRendererMaterialPropertyBinding);
    struct Case
    {
        const char* path;
        bool isReference;
        bool binds;
        // The property name as it should be hashed, without the "material." prefix and without the
        // component letter.
        const char* name;
        uint32_t component;
        uint32_t kind;
    };
    // The suffix chooses the kind: r, g, b and a name a colour component, x, y, z and w a vector
    // component, and no suffix means a plain float. A suffix of several letters, an unknown or
    // empty one, an empty name, another prefix or a reference curve is refused.
    const Case cases[] = {
        {"material._Color.a", false, true, "_Color", 3, kRendererPropertyColorComponent},
        {"material._Color.r", false, true, "_Color", 0, kRendererPropertyColorComponent},
        {"material._Color.g", false, true, "_Color", 1, kRendererPropertyColorComponent},
        {"material._MainTex_ST.z", false, true, "_MainTex_ST", 2, kRendererPropertyVectorComponent},
        {"material._Offset.w", false, true, "_Offset", 3, kRendererPropertyVectorComponent},
        {"material._Offset.y", false, true, "_Offset", 1, kRendererPropertyVectorComponent},
        {"material._Shininess", false, true, "_Shininess", 0, kRendererPropertyFloat},
        {"material._Color.rgba", false, false, "", 0, 0},
        {"material._Color.q", false, false, "", 0, 0},
        {"material._Color.", false, false, "", 0, 0},
        {"material._Color.r", true, false, "", 0, 0},
        {"material.", false, false, "", 0, 0},
        {"material..a", false, false, "", 0, 0},
        {"materials._Color.r", false, false, "", 0, 0},
        {"m_Materials.Array.data[0]", false, false, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(properties.CreateBinding(c.path, c.isReference, generic), c.binds) << c.path;
        if (!c.binds)
            continue;
        // The attribute holds the name's hash in bits 0 to 27, the component in bits 28 and 29 and
        // the kind in bits 30 and 31. For "material._Color.a" the component is 3, which adds
        // 0x30000000 to the hash.
        EXPECT_EQ(generic.attribute & 0x0FFFFFFFu, PropertyNameHash(c.name)) << c.path;
        EXPECT_EQ((generic.attribute >> 28) & 3u, c.component) << c.path;
        EXPECT_EQ(generic.attribute >> 30, c.kind) << c.path;
        // Binding turns the hash into the property's id, registered while generating.
        MeshRenderer& renderer = AddRenderer("Bound");
        BoundCurve bound;
        ASSERT_EQ(properties.ResolveBinding(renderer, generic, bound), GetAnimatedValueKind(kAnimatedFloat));
        // The index is stored signed, and a kind of 2 or more sets its top bit. The unsigned copy
        // keeps the shift below from dragging the sign down.
        const uint32_t resolved = static_cast<uint32_t>(bound.propertyIndex);
        // Resolving replaces only the low 28 bits, hash by property index; the component and kind
        // above them pass through unchanged.
        EXPECT_EQ(int32_t(resolved & 0x0FFFFFFFu), FastPropertyName::FromName(c.name).index) << c.path;
        EXPECT_EQ(resolved >> 28, generic.attribute >> 28) << c.path;
    }
}

TEST_F(RendererAnimationBindingTest, ReadsFallBackToTheFirstMaterialThatHasThePropertyAndWritesStayOnTheRenderer)
{
    IAnimationBinding& properties = Binding(kRendererMaterialPropertyBinding);
    MeshRenderer& renderer = AddRenderer("Overrides");
    Material* plain = MakeMaterial();
    Material* glossy = MakeMaterial();
    glossy->SetFloat(FastPropertyName::FromName("_Glossiness"), 0.75f);
    glossy->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.25f, 0.5f, 0.125f, 1.0f));
    // Slot 0 holds a material without these properties, slot 1 stays empty and slot 2 holds the
    // glossy one, so the search has to get past both a material that lacks the property and an
    // empty slot.
    renderer.SetMaterialCount(3);
    renderer.SetMaterialID(plain->GetInstanceID(), 0);
    renderer.SetMaterialID(glossy->GetInstanceID(), 2);

    const BoundCurve gloss = Bind(properties, renderer, "material._Glossiness", false);
    const BoundCurve green = Bind(properties, renderer, "material._Color.g", false);
    const BoundCurve missing = Bind(properties, renderer, "material._NotOnAnyMaterial", false);
    EXPECT_EQ(properties.ReadFloat(gloss), 0.75f);
    // Component 1 of the colour (0.25, 0.5, 0.125, 1) set on the glossy material.
    EXPECT_EQ(properties.ReadFloat(green), 0.5f);
    EXPECT_EQ(properties.ReadFloat(missing), 0.0f);
    EXPECT_EQ(renderer.GetCustomPropertiesNoCreate(), nullptr) << "reading makes no sheet";

    const BoundCurve alpha = Bind(properties, renderer, "material._Color.a", false);
    // The first write creates the renderer's sheet. Only component 3 is written and the others
    // start at zero, not at the material's colour, so the override becomes (0, 0, 0, 0.25) and the
    // green read below falls from 0.5 to 0.
    properties.WriteFloat(alpha, 0.25f);
    ShaderPropertySheet* sheet = renderer.GetCustomPropertiesNoCreate();
    ASSERT_NE(sheet, nullptr);
    // Colour overrides are kept as four-component vectors, so the lookup asks for the vector type.
    const int index = sheet->FindPropertyIndex(FastPropertyName::FromName("_Color").index, kShaderPropVector);
    ASSERT_GE(index, 0);
    float value[4];
    sheet->GetVectorAt(index, value);
    EXPECT_EQ(value[0], 0.0f) << "a new override starts from zero";
    EXPECT_EQ(value[3], 0.25f);
    EXPECT_EQ(properties.ReadFloat(alpha), 0.25f);
    // The override answers for the colour; what it lacks still comes from the materials.
    EXPECT_EQ(properties.ReadFloat(green), 0.0f);
    EXPECT_EQ(properties.ReadFloat(gloss), 0.75f);
    EXPECT_EQ(glossy->GetColor(FastPropertyName::FromName("_Color")).a, 1.0f) << "the material is untouched";

    // Without a dynamic lightmap the emission colour changes the renderer's sheet only.
    const BoundCurve emission = Bind(properties, renderer, "material._EmissionColor.b", false);
    // A write has to refresh the sheet's hashes too; otherwise anything comparing sheets by hash
    // would take the changed one for the old.
    const uint32_t hashBefore = sheet->GetValueHash();
    properties.WriteFloat(emission, 2.0f);
    EXPECT_EQ(properties.ReadFloat(emission), 2.0f);
    EXPECT_NE(sheet->GetValueHash(), hashBefore) << "the sheet's hashes follow its values";
    EXPECT_FALSE(glossy->HasProperty(FastPropertyName::FromName("_EmissionColor")));

    // A path without a suffix writes a whole float property, where the curves above changed one
    // component of a vector.
    const BoundCurve shininess = Bind(properties, renderer, "material._Shininess", false);
    properties.WriteFloat(shininess, 8.0f);
    EXPECT_EQ(properties.ReadFloat(shininess), 8.0f);
    // Nobody else holds the sheet here, so writes go into it in place. The test of a shared sheet
    // covers the other case.
    EXPECT_EQ(renderer.GetCustomPropertiesNoCreate(), sheet) << "one sheet for every override";
}

// The emission colour of a renderer with a dynamic lightmap reaches the real-time GI whole, once
// its blue component is written; without the lightmap, or for another property, only the sheet
// changes.
TEST_F(RendererAnimationBindingTest, AnAnimatedEmissionColourReachesTheRealtimeGIOfADynamicallyLitRenderer)
{
    EmissionRecordingGI gi;
    IEnlighten* saved = GetIEnlighten();
    SetIEnlighten(&gi);
    IAnimationBinding& properties = Binding(kRendererMaterialPropertyBinding);
    MeshRenderer& lit = AddRenderer("Lit");
    MeshRenderer& unlit = AddRenderer("Unlit");
    // Index 0 is a valid dynamic lightmap and is enough to make this renderer count as lit; the
    // other renderer is left without one.
    lit.SetLightmapIndexDynamic(0);
    const BoundCurve red = Bind(properties, lit, "material._EmissionColor.r", false);
    const BoundCurve blue = Bind(properties, lit, "material._EmissionColor.b", false);
    const BoundCurve tint = Bind(properties, lit, "material._Color.b", false);
    const BoundCurve unlitBlue = Bind(properties, unlit, "material._EmissionColor.b", false);

    // Red goes into the sheet and waits there. Blue, the trigger, is written last on purpose,
    // because a red written after it would not be sent until the next write of blue.
    properties.WriteFloat(red, 0.5f);
    properties.WriteFloat(tint, 1.0f);
    properties.WriteFloat(unlitBlue, 3.0f);
    EXPECT_TRUE(gi.emissions.empty()) << "not the red component, not another colour, not an unlit renderer";
    properties.WriteFloat(blue, 2.0f);
    ASSERT_EQ(gi.emissions.size(), 1u);
    EXPECT_EQ(gi.emissions[0].first, lit.GetInstanceID());
    // The value 0.5 comes from the earlier write of red: the colour sent is put together from the
    // sheet and not from the curve being written.
    EXPECT_EQ(gi.emissions[0].second.r, 0.5f);
    EXPECT_EQ(gi.emissions[0].second.b, 2.0f);
    SetIEnlighten(saved);
}

TEST_F(RendererAnimationBindingTest, AnOverrideOfASharedSheetWritesToAPrivateCopy)
{
    IAnimationBinding& properties = Binding(kRendererMaterialPropertyBinding);
    MeshRenderer& renderer = AddRenderer("Shared");
    const BoundCurve gloss = Bind(properties, renderer, "material._Glossiness", false);
    properties.WriteFloat(gloss, 0.5f);
    ShaderPropertySheet* shared = renderer.GetCustomPropertiesNoCreate();
    ASSERT_NE(shared, nullptr);
    // The sheet now has two references, the renderer's and this one, which is what makes the next
    // write copy it.
    shared->AddRef(); // another holder, as a render node would be
    properties.WriteFloat(gloss, 0.9f);
    ShaderPropertySheet* own = renderer.GetCustomPropertiesNoCreate();
    ASSERT_NE(own, shared);
    // One reference is left, the one added above. The renderer has moved to its copy, which holds
    // 0.9 while the shared sheet keeps 0.5 for its other holder.
    EXPECT_EQ(shared->GetRefCount(), 1) << "the renderer gave up its reference";
    const int32_t id = FastPropertyName::FromName("_Glossiness").index;
    EXPECT_EQ(shared->GetFloatAt(shared->FindPropertyIndex(id, kShaderPropFloat)), 0.5f);
    EXPECT_EQ(own->GetFloatAt(own->FindPropertyIndex(id, kShaderPropFloat)), 0.9f);
    // This gives back the last reference, so it has to come after the reads of the shared sheet.
    shared->Release();
}

TEST_F(RendererAnimationBindingTest, TheSortingOrderRoundsHalvesUpAndReceiveShadowsHasADeadZone)
{
    IAnimationBinding& settings = Binding(kRendererPropertyBinding);
    MeshRenderer& renderer = AddRenderer("Settings");
    GenericBinding generic;
    // Refusal happens in CreateBinding, from the path and the curve type alone; no renderer is
    // needed.
    EXPECT_FALSE(settings.CreateBinding("m_SortingOrder", true, generic)) << "a float curve only";
    EXPECT_FALSE(settings.CreateBinding("m_SortingLayer", false, generic));
    const BoundCurve order = Bind(settings, renderer, "m_SortingOrder", false);
    struct OrderCase
    {
        float value;
        int16_t order;
    };
    // In range the results equal the floor of value + 0.5: -2.5 gives -2, and -2.6 gives
    // floor(-2.1) = -3. Beyond it they fit a clamp to 32 bits that keeps the low 16: 32768 is
    // 0x8000 and reads as -32768, 1e10 becomes 0x7FFFFFFF and ends as -1, and -1e10 becomes
    // 0x80000000 and ends as 0. NaN gives 0.
    const OrderCase orders[] = {
        {2.5f, 3},     {-2.5f, -2},     {-2.6f, -3},   {0.49f, 0},     {-0.5f, 0}, {-0.51f, -1},
        {32767.0f, 32767}, {32768.0f, -32768}, {1e10f, -1}, {-1e10f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const OrderCase& c : orders)
    {
        settings.WriteFloat(order, c.value);
        EXPECT_EQ(renderer.GetSortingOrder(), c.order) << c.value;
        // Reading returns the stored whole number and not the float that was written, so 2.5 comes
        // back as 3.
        EXPECT_EQ(settings.ReadFloat(order), float(c.order)) << c.value;
        // The sorting key is derived from layer and order, so a write through the binding must
        // recompute it; here the layer is still 0.
        EXPECT_EQ(renderer.GetSortingKey(), BaseRenderer::ComputeSortingKey(0, c.order)) << c.value;
    }

    const BoundCurve shadows = Bind(settings, renderer, "m_ReceiveShadows", false);
    struct ShadowCase
    {
        float value;
        uint8_t on;
    };
    // The value switches shadows on when it is more than 0.001 away from zero on either side:
    // 0.0005 and -0.001 are off, -0.0011 is on. Reading gives back 0 or 1.
    const ShadowCase shadowCases[] = {{0.0005f, 0}, {0.5f, 1}, {-0.001f, 0}, {-0.0011f, 1}, {0.0f, 0}, {1.0f, 1}};
    for (const ShadowCase& c : shadowCases)
    {
        settings.WriteFloat(shadows, c.value);
        EXPECT_EQ(renderer.GetReceiveShadows(), c.on) << c.value;
        EXPECT_EQ(settings.ReadFloat(shadows), float(c.on)) << c.value;
    }

    // Other objects are not bound.
    GameObject& other = MakeGameObject("Not a renderer");
    // Creating the binding works because the path is valid. The object's type is tested when
    // resolving, where each of the three bindings answers null for an object that is no renderer.
    ASSERT_TRUE(settings.CreateBinding("m_SortingOrder", false, generic));
    BoundCurve unbound;
    EXPECT_EQ(settings.ResolveBinding(other, generic, unbound), nullptr);
    EXPECT_EQ(Binding(kRendererMaterialSlotBinding).ResolveBinding(other, generic, unbound), nullptr);
    EXPECT_EQ(Binding(kRendererMaterialPropertyBinding).ResolveBinding(other, generic, unbound), nullptr);
}
