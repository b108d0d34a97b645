#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

// A stored asset that the collection may unload: it stands for materials, transforms and game
// objects, which a renderer names only by instance ID.
class RendererReferenceTestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(RendererReferenceTestAsset, NamedObject)

    RendererReferenceTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~RendererReferenceTestAsset() override = default;
};

template <class TransferFunction>
void RendererReferenceTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(RendererReferenceTestAsset, 930600, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(RendererReferenceTestAsset)

namespace
{
void MarkTestRenderer(void* renderer, GarbageCollectorThreadState& collector)
{
    MarkRendererReferencesAsLive(*static_cast<const Renderer*>(renderer), collector);
}

// Slots of a case: an index into the case's assets, kEmpty for instance ID 0, kUnknown for an ID
// that names no object.
constexpr int kEmpty = -1;
constexpr int kUnknown = -2;

struct MarkCase
{
    const char* name;
    std::vector<int> materials;
    int probeAnchor;
    std::vector<int> survivors; // asset indices still alive after the collection
};

class RendererReferenceTest : public UnloadTestFixture
{
protected:
    int32_t IdOf(int slot) const
    {
        if (slot == kEmpty)
            return 0;
        if (slot == kUnknown)
            return 0x7FFFFF00;
        return m_Assets[size_t(slot)];
    }

    std::vector<int32_t> m_Assets;
};

TEST_F(RendererReferenceTest, MaterialsAndProbeAnchorSurviveTheCollectionOtherReferencesDoNot)
{
    // Assets 0 to 2 are free to use; asset 3 is the static batch root and asset 4 the probe
    // volume override of every case.
    const MarkCase cases[] = {
        {"materials and probe anchor", {0, 1}, 2, {0, 1, 2}},
        {"no materials: only the probe anchor", {}, 2, {2}},
        {"a material twice", {1, 1}, kEmpty, {1}},
        {"an empty material slot", {kEmpty, 0}, kEmpty, {0}},
        {"an unknown material", {kUnknown, 2}, 0, {0, 2}},
        {"nothing at all", {}, kEmpty, {}},
    };
    for (const MarkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Assets.clear();
        for (int i = 0; i < 5; ++i)
            m_Assets.push_back(Make<RendererReferenceTestAsset>(true)->GetInstanceID());

        // Not registered: the collection's walk over live objects does not see it, so only the
        // marking step can keep its references alive.
        MeshRenderer* created = NewObjectUnregistered<MeshRenderer>(kMemRenderer);
        Renderer& renderer = *created;
        for (int slot : c.materials)
            renderer.m_Materials.push_back(PPtr<Material>::FromInstanceID(IdOf(slot)));
        renderer.m_ProbeAnchor = PPtr<Transform>::FromInstanceID(IdOf(c.probeAnchor));
        renderer.m_StaticBatchRoot = PPtr<Transform>::FromInstanceID(m_Assets[3]);
        renderer.m_LightProbeVolumeOverride = PPtr<GameObject>::FromInstanceID(m_Assets[4]);

        GlobalCallbacks::Get().unusedAssetRoots.Register(&MarkTestRenderer, &renderer);
        UnloadUnusedAssets(false, false);
        GlobalCallbacks::Get().unusedAssetRoots.Unregister(&MarkTestRenderer, &renderer);
        DeleteObjectWithoutUnregister(created);

        for (int i = 0; i < 5; ++i)
        {
            const bool expected = std::find(c.survivors.begin(), c.survivors.end(), i) != c.survivors.end();
            EXPECT_EQ(Alive(m_Assets[size_t(i)]), expected) << "asset " << i;
        }
    }
}
} // namespace

// The renderer's material for scripts: setting it keeps the other slots and gives an empty list
// its one slot; getting it makes the renderer's own copy of the shared material once.
namespace renderer_material_tests
{
class RendererMaterialTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroySingleObject(object);
    }
    template <class T>
    T* Track(T* object)
    {
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    Material* NewMaterial(const char* name)
    {
        Material* material = Track(Material::CreateMaterial(nullptr, 0));
        material->SetName(name);
        return material;
    }
    std::vector<int32_t> m_Made;
};

TEST_F(RendererMaterialTest, SettingTheMaterialFillsSlotZeroAndKeepsTheOthers)
{
    struct Case
    {
        int slotsBefore;
        bool null;
        int slotsAfter;
    };
    for (const Case c : {Case{0, false, 1}, Case{3, false, 3}, Case{0, true, 1}, Case{2, true, 2}})
    {
        MeshRenderer* renderer = Track(CreateObjectFromCode<MeshRenderer>());
        std::vector<Material*> before;
        for (int i = 0; i < c.slotsBefore; ++i)
        {
            before.push_back(NewMaterial("old"));
            renderer->m_Materials.push_back(PPtr<Material>(before.back()));
        }
        Material* material = c.null ? nullptr : NewMaterial("new");
        renderer->SetMaterial(material);
        ASSERT_EQ(renderer->GetMaterialCount(), c.slotsAfter) << c.slotsBefore;
        EXPECT_EQ(renderer->GetMaterial(0), material);
        for (int i = 1; i < c.slotsBefore; ++i)
            EXPECT_EQ(renderer->GetMaterial(i), before[size_t(i)]) << i;
    }
}

TEST_F(RendererMaterialTest, GettingTheMaterialCopiesTheSharedOneOnce)
{
    MeshRenderer* renderer = Track(CreateObjectFromCode<MeshRenderer>());
    Material* shared = NewMaterial("Metal");
    renderer->SetMaterial(shared);
    Material* own = Track(renderer->GetMaterialInstance());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_STREQ(own->GetName(), "Metal (Instance)");
    EXPECT_EQ(renderer->GetMaterial(0), own);
    EXPECT_EQ(renderer->GetMaterialInstance(), own) << "not copied again";

    MeshRenderer* empty = Track(CreateObjectFromCode<MeshRenderer>());
    Material* made = Track(empty->GetMaterialInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(empty->GetMaterialCount(), 1);
    EXPECT_EQ(empty->GetMaterial(0), made);
}
} // namespace renderer_material_tests
