// The sample bundle's first scene brings its navigation: launched as the player launches, the
// scene's navigation settings name the data in its shared assets, the navigation manager loads it,
// positions and paths are answered on it, its crowd places agents, and unloading the scene takes
// the surface away.
// (No script bindings for navigation exist yet, so this goes through the engine's own calls.)
#include <gtest/gtest.h>
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/Player/PlayerLaunchFixture.h"
#include "DataBuilder/Tests/SampleBundleCopy.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/NavMeshManager/NavMeshProjectSettings.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
class PlayerNavigationTest : public PlayerLaunchFixture
{
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}
} // namespace

TEST_F(PlayerNavigationTest, TheFirstSceneLoadsItsNavigationAndUnloadingItRemovesTheSurface)
{
    std::string error;
    ASSERT_TRUE(CopySampleBundleWrittenByItsOwnEngine(PathOf("bundle"), error)) << error;
    const std::string managed = PathOf("bundle/Data/Managed");
    const char* arguments[] = {"TevraPlayer", nullptr};
    ASSERT_TRUE(InitializeScriptingRuntime(managed.c_str(), managed.c_str(), 1, arguments));

    LogCapture capture;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(core::string(PathOf("bundle/Data").c_str()),
                                           core::string(PathOf("bundle").c_str())))
        << capture.Text();
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(PlayerInitEngineGraphics()) << capture.Text();
    NavMeshProjectSettings* project = GetNavMeshProjectSettingsPtr();
    ASSERT_NE(nullptr, project) << "the project's navigation settings come with the managers";
    EXPECT_EQ("Humanoid", project->GetSettingsName(0));

    ASSERT_TRUE(PlayerLoadFirstScene(false)) << capture.Text();
    TevraScene* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(nullptr, scene);
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    ASSERT_NE(nullptr, settings);
    ASSERT_NE(nullptr, settings->GetNavMeshData());
    EXPECT_STREQ("Arena Navigation", settings->GetNavMeshData()->GetName());

    NavMeshManager* navigation = GetNavMeshManager();
    ASSERT_NE(nullptr, navigation);
    ASSERT_EQ(1u, navigation->GetSurfaces().size());
    ASSERT_EQ(1u, navigation->GetOwners().size());
    EXPECT_EQ(scene->GetHandle(), navigation->GetOwners()[0].owner);

    QueryFilter filter;
    NavMeshHit hit;
    ASSERT_TRUE(navigation->SamplePosition(hit, Vector3f(6.5f, 0.5f, 6.5f), filter, 1.0f));
    ExpectNear(Vector3f(6.5f, 0.0f, 6.5f), hit.position);
    EXPECT_FALSE(navigation->SamplePosition(hit, Vector3f(3.5f, 0.0f, 2.5f), filter, 0.2f)) << "inside the wall";

    // Around the wall of holes at x 3..4, z 0..5.
    NavMeshPath path;
    ASSERT_GT(navigation->CalculatePolygonPath(path, Vector3f(2.5f, 0, 1.5f), Vector3f(4.5f, 0, 1.5f), filter), 0);
    EXPECT_EQ(kPathComplete, path.status);
    Vector3f corners[8];
    ASSERT_EQ(4, navigation->CalculatePathCorners(corners, 8, path));
    ExpectNear(Vector3f(2.5f, 0, 1.5f), corners[0]);
    ExpectNear(Vector3f(3.0f, 0, 5.0f), corners[1]);
    ExpectNear(Vector3f(4.0f, 0, 5.0f), corners[2]);
    ExpectNear(Vector3f(4.5f, 0, 1.5f), corners[3]);

    // The crowd came up with the mesh; an agent placed on it is left in it when the player shuts
    // down, and goes with the manager.
    CrowdManager* crowd = navigation->GetCrowdManager();
    ASSERT_NE(nullptr, crowd);
    const CrowdHandle agent = crowd->AddAgent(Vector3f(6.5f, 0.5f, 6.5f), -1, 0, CrowdAgentParams());
    ASSERT_NE(0u, agent);
    ExpectNear(Vector3f(6.5f, 0.0f, 6.5f), crowd->GetAgent(agent)->position);
    EXPECT_TRUE(crowd->SetDestination(agent, Vector3f(4.5f, 0, 1.5f)));

    // The last loaded scene cannot be unloaded: an empty one stays behind.
    ASSERT_NE(nullptr, GetSceneManager().CreateEmptyScene(0));
    ASSERT_TRUE(GetSceneManager().UnloadScene(scene, true)) << capture.Text();
    EXPECT_TRUE(navigation->GetSurfaces().empty());
    EXPECT_TRUE(navigation->GetOwners().empty());
    EXPECT_FALSE(navigation->SamplePosition(hit, Vector3f(6.5f, 0.5f, 6.5f), filter, 1.0f));
}
