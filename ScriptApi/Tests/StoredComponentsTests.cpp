// The rendering, effect, animation and audio components as prefabs carry them: written by
// DataBuilder's serialized-file writer with type trees, loaded back through the persistent
// manager, and read again from script code.
#include <gtest/gtest.h>
#include <string>
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace
{
namespace te = TevraEngine;

// Builds a game object with eight kinds of component, writes it with its mesh, material, clip and
// sound to a test file, loads that file and compares the copies with what was set. The local IDs
// connect the two halves: each object is written under an ID, and Loaded() turns path and ID into
// an instance ID and then a pointer, which is null if the object is not a T. The originals stay
// alive meanwhile, so a reference in the loaded data could be told from one that still leads to
// them.
template <class T>
T* Loaded(const std::string& path, int64_t localID)
{
    const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID(core::string(path.c_str()), localID);
    return dynamic_cast<T*>(Object::IDToPointer(id));
}

// Adds nothing to the base fixture but a suite name of its own.
class StoredComponentsTest : public EngineObjectsTest
{
};

TEST_F(StoredComponentsTest, APrefabOfEveryComponentLoadsWithItsSettings)
{
    ::GameObject* gameObject = MakeGameObject("Turret");
    // Components are added by class name, so each static_cast below holds only as long as its type
    // fits the name in the string.
    auto add = [&](const char* name) { return AddComponent(*gameObject, name); };
    auto* camera = static_cast<::Camera*>(add("Camera"));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(12.0f);
    camera->SetCullingMask(0x0f0fu);
    auto* filter = static_cast<::MeshFilter*>(add("MeshFilter"));
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>(kMemMesh);
    mesh->SetName("Barrel");
    const Vector3f corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The vertices go in before the indices that refer to them: 0, 1 and 2 are valid because there
    // are three.
    mesh->SetVertices(corners, 3);
    const uint32_t triangle[] = {0, 1, 2};
    // Submesh 0 has to exist before SetIndices can fill it.
    mesh->SetSubMeshCount(1, true);
    mesh->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, ::Mesh::kSetIndicesKeepPhysics, 0);
    filter->SetSharedMesh(PPtr<::Mesh>(mesh));
    auto* renderer = static_cast<::MeshRenderer*>(add("MeshRenderer"));
    ::Material* material = ::Material::CreateMaterial(nullptr, 0);
    material->SetName("Paint");
    renderer->SetMaterial(material);
    auto* line = static_cast<::LineRenderer*>(add("LineRenderer"));
    // Sets the second point without setting a count first, so it relies on a new line having at
    // least two points.
    line->SetPosition(1, Vector3f(0.0f, 0.0f, 40.0f));
    auto* trail = static_cast<::TrailRenderer*>(add("TrailRenderer"));
    trail->SetTime(0.4f);
    auto* animation = static_cast<::Animation*>(add("Animation"));
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetLegacy(true);
    // The clip has its name before it is added, since the loaded component is asked for its state
    // under "Recoil".
    clip->SetName("Recoil");
    animation->AddClip(clip);
    animation->SetDefaultClip(clip);
    auto* audio = static_cast<::AudioSource*>(add("AudioSource"));
    ::AudioClip* sound = CreateObjectFromCode<::AudioClip>();
    sound->SetLength(1.5f);
    audio->SetClip(PPtr<::AudioClip>(sound));
    audio->SetVolume(0.3f);
    auto* particles = static_cast<::ParticleSystem*>(add("ParticleSystem"));
    // A curve made from one number is constant, which is why the check at the end can read it back
    // with GetConstantMax().
    particles->SetStartLifetime(MinMaxCurve(0.6f));
    particles->SetMaxParticles(50);
    // These four were created here directly, so their instance IDs are recorded by hand; the game
    // object came from the fixture's own MakeGameObject.
    for (::Object* created : std::initializer_list<::Object*>{mesh, material, clip, sound})
        m_Created.push_back(created->GetInstanceID());

    const std::string path = MakeTestFilePath("turret.prefab");
    // The assets are listed along with the game object so that the references to them, such as the
    // filter's mesh, have a target within the file.
    std::vector<TestFileObject> objects = {{gameObject, 1}, {mesh, 20}, {material, 21}, {clip, 22}, {sound, 23}};
    // Components take the IDs from 2 upwards and the assets start at 20, so at most 18 components
    // fit, with IDs 2 to 19, before two objects would share one.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        objects.push_back({gameObject->GetComponentAtIndex(i), 2 + i});
    ASSERT_TRUE(WriteTestFile(path, objects));
    // The load reports success as 0; the checks below would mean nothing after a failure, so the
    // test stops here.
    ASSERT_EQ(0, GetPersistentManager().LoadWholeFile(core::string(path.c_str())));

    ::GameObject* loaded = Loaded<::GameObject>(path, 1);
    ASSERT_NE(loaded, nullptr);
    m_Created.push_back(loaded->GetInstanceID());
    // Compared with the original and not with a fixed number, since the game object may hold
    // components besides those added above.
    ASSERT_EQ(loaded->GetComponentCount(), gameObject->GetComponentCount());

    const ::Camera* loadedCamera = loaded->QueryComponent<::Camera>();
    ASSERT_NE(loadedCamera, nullptr);
    EXPECT_TRUE(loadedCamera->GetOrthographic());
    EXPECT_EQ(loadedCamera->GetOrthographicSize(), 12.0f);
    EXPECT_EQ(loadedCamera->GetCullingMask(), 0x0f0fu);

    // The mesh filter names the loaded mesh, whose data script code reads.
    ::MeshFilter* loadedFilter = loaded->QueryComponent<::MeshFilter>();
    ASSERT_NE(loadedFilter, nullptr);
    ::Mesh* loadedMesh = loadedFilter->GetSharedMesh();
    ASSERT_NE(loadedMesh, nullptr);
    // The original mesh still exists, so a different pointer shows that the reference was resolved
    // to the copy from the file.
    EXPECT_NE(loadedMesh, mesh);
    // From here the mesh is read through the script bindings, starting at the wrapped filter, so
    // the loaded data is checked from the script side too.
    te::Mesh* scriptMesh = te::MeshFilter::get_sharedMesh(Wrap<te::MeshFilter>(loadedFilter));
    osk::Array* vertices = te::Mesh::get_vertices(scriptMesh);
    // The length is asserted first because the next line reads element 2.
    ASSERT_EQ(vertices->length, 3u);
    // The third corner was (0, 1, 0), so its y is 1.
    EXPECT_EQ(osk::ArrayElements<te::Vector3>(vertices)[2].y, 1.0f);
    EXPECT_EQ(loadedMesh->GetSubMesh(0).indexCount, 3u);

    const ::MeshRenderer* loadedRenderer = loaded->QueryComponent<::MeshRenderer>();
    ASSERT_NE(loadedRenderer, nullptr);
    // SetMaterial() with no index filled the first slot, so the material is looked for in slot 0.
    ASSERT_NE(loadedRenderer->GetMaterial(0), nullptr);
    EXPECT_STREQ(loadedRenderer->GetMaterial(0)->GetName(), "Paint");
    const ::LineRenderer* loadedLine = loaded->QueryComponent<::LineRenderer>();
    ASSERT_NE(loadedLine, nullptr);
    EXPECT_EQ(loadedLine->GetPosition(1), Vector3f(0.0f, 0.0f, 40.0f));
    // 0.4 has no exact binary form, but the same float is written and read back without
    // arithmetic, so exact equality holds.
    EXPECT_EQ(loaded->QueryComponent<::TrailRenderer>()->GetTime(), 0.4f);
    ::Animation* loadedAnimation = loaded->QueryComponent<::Animation>();
    ASSERT_NE(loadedAnimation, nullptr);
    // Finding the state by name shows that the clip reference and the clip's name both came
    // through the file.
    ASSERT_NE(loadedAnimation->GetState("Recoil"), nullptr);
    const ::AudioSource* loadedAudio = loaded->QueryComponent<::AudioSource>();
    ASSERT_NE(loadedAudio, nullptr);
    EXPECT_EQ(loadedAudio->GetVolume(), 0.3f);
    ASSERT_NE(loadedAudio->GetClip(), nullptr);
    // The length belongs to the clip and not to the source, so this value proves that the
    // referenced sound was loaded as well.
    EXPECT_EQ(loadedAudio->GetClip()->GetLength(), 1.5f);
    const ::ParticleSystem* loadedParticles = loaded->QueryComponent<::ParticleSystem>();
    ASSERT_NE(loadedParticles, nullptr);
    EXPECT_EQ(loadedParticles->GetStartLifetime().GetConstantMax(), 0.6f);
    EXPECT_EQ(loadedParticles->GetMaxParticles(), 50);
}
} // namespace
