#pragma once
// The sample player bundle of `DataBuilder bundle`: a bundle folder whose "Data" folder holds
// what the player reads at start, built from engine objects in memory and written with the
// serialized-file writer, both as loose files and packed into the player data archive
// "data.tevra3d", plus the "Managed" folder with the scripting metadata of the images compiled
// into the writing program.
//
//   "globalgamemanagers"         the project-wide managers, the manager of context slot i at local
//                                ID i + 1: PlayerSettings (1), InputManager (2), TagManager (3),
//                                GraphicsSettings (7) with forward rendering on its three tiers
//                                (HDR and cascaded shadows on the upper two), one set of
//                                defines for the null device's shader platform and the game's
//                                shaders as always included,
//                                DelayedCallManager (9), BuildSettings (11)
//                                listing the scenes, QualitySettings (12), ResourceManager
//                                (13) whose container maps "prefabs/mech" to the prefab of
//                                "resources.assets", NavMeshProjectSettings (14) with its
//                                defaults, TevraConnectSettings (18) with every service off
//                                and no endpoints, RuntimeInitializeOnLoadManager (17) listing
//                                no start-up method, ManagedCodeManager (6) listing no script and
//                                the assemblies "TevraEngine.dll", "TevraEngine.CoreModule.dll"
//                                and the other compiled images
//   "globalgamemanagers.assets"  the PreloadData (1) of the managers' assets, listing the game's
//                                shaders compiled from the content's "Shaders" folder:
//                                "Unlit/Texture" (2), "Standard" (3, which falls back on
//                                "Unlit/Texture" and has it among its dependency shaders),
//                                "Lit/Diffuse" (4), "Skybox/Procedural" (5) and
//                                "Interface/Transparent" (6) and "Hidden/BlitCopy" (7, which
//                                resolves camera stacks' intermediates), then from 8 on the
//                                GUI texture and GI debug shaders and every other shader the
//                                engine finds by name; the content's materials name them
//                                (ContentLook.h)
//   "resources.assets"           the prefab: game object "Mech" (1) with its transform (2) and a
//                                child "Turret" (3) with its transform (4)
//   "level0", "level1"           the scenes, in build order, each game object of
//                                GetSampleBundleSceneObjects followed by its transform from local
//                                ID 1 on; "level0" also holds physics from local ID 40 on: a
//                                floor box collider on "Arena" (40, top face at y = 0), a trigger
//                                box on "SpawnA" (41), and the game object "Barrel" under "Arena"
//                                (42, its transform 43) 4 units up above "SpawnA" with a box
//                                collider (44) and a rigid body (45) of mass 2
//   "sharedassets0.assets",      each scene's shared assets: the PreloadData (1) naming the
//   "sharedassets1.assets"       file's assets, a game object "Crate" (2) and its transform (3)
//                                and the navigation data "Arena Navigation" (40) in the first,
//                                none in the second; "level0" holds the navigation settings (40)
//                                naming that data (kSampleBundleArenaNavigation describes it)
//   (the game)                   with the game's script image compiled in, the content's side
//                                tags and layer names in the TagManager, the unit prefabs the map
//                                places in "resources.assets" from local ID 100 on (their script
//                                asset 1000 further on), reached by the paths "units/<name>",
//                                and the content's map
//                                in "level0" from local ID 100 on (each game object, its
//                                transform, then its game behaviours with their fields), their
//                                script assets in "sharedassets0.assets" from 60 on; the map's
//                                own navigation tiles join "Arena Navigation" (same grid, other
//                                tiles); each further scene of the project ("scenes") follows
//                                the sample's two as "level2", "level3", ... with its map's
//                                objects from local ID 100 on, its script assets from 60 on and
//                                its map's ground alone as "Map Navigation" (40) in its shared
//                                assets; the one the project starts with ("firstScene") goes
//                                ahead of the sample's two instead, as "level0", and every
//                                scene after it moves one place on (the arena is "level1", the
//                                hangar "level2"; the local IDs above stay those of the scene)
//   "tevra default resources"    the built-in resources file, beside the archive and not in it:
//                                the shaders "Hidden/InternalErrorShader" (17),
//                                "Hidden/Internal-Clear" (68) and "Hidden/Internal-Colored" (69),
//                                compiled from "Internal-ErrorShader.shader",
//                                "Internal-Clear.shader" and "Internal-Colored.shader" of the
//                                content's "Shaders" folder, without type trees
//
// With the test scripts (a program that compiles in "PlayerTestScripts.dll", test builds only),
// "level0" also carries the test script behaviours of the table in SampleBundle.cpp (local IDs 13
// up): MessageRecorder, Toggler, Builder, ResourceReader and a FieldReporter stored with its
// script fields filled on "Walker", a CoroutineRecorder on "Torso", and a SceneLoader, a
// DeepLinkListener, a GameProbe (which looks at the game's map) and a DuelProbe (a duel of the
// game's mechs) on "Arena"; the game's "Tutorial" scene carries a TutorialProbe on a root object
// "Tutorial" (local ID 13, its script asset object 4 of the scene's shared assets), which reports
// the tutorial's course, and its battle scenes a MatchProbe, which reports what their content's
// interface shows and what the player's touches do there.
// Their script assets are objects 4 up of "sharedassets0.assets" (Toggler's execution order -10,
// before the others); the text asset "Greeting" is object 5 of "resources.assets", listed by the
// ResourceManager under "texts/greeting"; and the image is among the assemblies and in the
// metadata. Without them that image is left out, so the bundle suits a player that does not
// hold it.
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kSampleBundleArchiveName = "data.tevra3d";
// The arena's navigation, in the text form of `DataBuilder navmesh`: one tile of 8 x 8 unit
// polygons with a wall of holes at x 3..4, z 0..5.
constexpr const char* kSampleBundleArenaNavigation = "grid 1 8\n"
                                                     "tile 0 0 hole 3 0 hole 3 1 hole 3 2 hole 3 3 hole 3 4\n";
constexpr int64_t kSampleBundleNavMeshLocalID = 50; // past the physics objects (40..45)
// Every scene's render settings (the defaults, fog off, no skybox material).
constexpr int64_t kSampleBundleRenderSettingsLocalID = 52;
// Every scene's lightmap settings (no lightmaps are baked: no sets, directional, GI defaults).
constexpr int64_t kSampleBundleLightmapSettingsLocalID = 53;
// The test-scripts bundle's three navigation agents (game object, transform, agent each: 60..68)
// and its carving obstacle under a holder (holder and its transform, then the obstacle's game
// object, transform and obstacle: 70..74).
constexpr int64_t kSampleBundleAgentsFirstLocalID = 60;
constexpr int64_t kSampleBundleObstacleFirstLocalID = 70;
// The built-in resources file, which the player reads in place of "Library/tevra default resources".
constexpr const char* kSampleBundleBuiltinResourcesFile = "tevra default resources";
// The halo shader in the built-in resources file: the graphics settings name it for the light
// halos; it is no resource the engine finds by name, so it lies past the table's shaders.
constexpr int64_t kSampleBundleHaloShaderLocalID = 70;
// The depth-normals shader in the built-in resources file, which the graphics settings name for
// cameras' depth-normals textures (likewise past the table's shaders).
constexpr int64_t kSampleBundleDepthNormalsShaderLocalID = 71;
// The screen-space shadow collector in the built-in resources file, which the graphics settings
// name for cascaded directional shadows (likewise past the table's shaders).
constexpr int64_t kSampleBundleScreenSpaceShadowsShaderLocalID = 72;
// The deferred paths' and the motion vectors' shaders in the built-in resources file, which the
// graphics settings name for their jobs (likewise past the table's shaders).
constexpr int64_t kSampleBundleDeferredShadingShaderLocalID = 73;
constexpr int64_t kSampleBundleDeferredReflectionsShaderLocalID = 74;
constexpr int64_t kSampleBundlePrePassLightingShaderLocalID = 75;
constexpr int64_t kSampleBundleMotionVectorsShaderLocalID = 76;
constexpr const char* kSampleBundleResourcePath = "prefabs/mech";
// The first scene's falling box and the local ID of its first physics object.
constexpr const char* kSampleBundleBodyName = "Barrel";
constexpr int64_t kSampleBundlePhysicsFirstLocalID = 40;
// With the test scripts: the text asset's resources path and its text.
constexpr const char* kSampleBundleTestTextPath = "texts/greeting";
constexpr const char* kSampleBundleTestText = "Hello from the resources";
constexpr const char* kSampleBundleEngineAssembly = "TevraEngine.dll";
constexpr const char* kSampleBundleCoreModuleAssembly = "TevraEngine.CoreModule.dll";
// The type word of the engine's assemblies: searched through the first assembly.
constexpr int32_t kSampleBundleEngineAssemblyType = 2;
// The sample's quality levels are the six standard ones; this one is current ("High").
constexpr int kSampleBundleQualityLevel = 3;

// The serialized files of the sample's "Data" folder that its archive holds too, in the order they
// are written (the built-in resources file is not among them).
const std::vector<std::string>& GetSampleBundleDataFiles();
// The scene paths of the sample's build settings, in build order.
const std::vector<std::string>& GetSampleBundleScenes();
// The game objects of one of the sample's own scenes (0: the arena, 1: the hangar; their build
// indexes too in a bundle without the game), roots first then children in hierarchy order, with
// their parents' names ("" for a root). Empty for any other index.
struct SampleBundleGameObject
{
    const char* name;
    const char* parent;
};
const std::vector<SampleBundleGameObject>& GetSampleBundleSceneObjects(int sampleIndex);

struct SampleBundleOptions
{
    bool testScripts = false;
    // The game's content (GameContent.h), built into "level0" when this program holds the game's
    // script image, and its "Shaders" folder, whose shaders every bundle holds; empty: the content
    // folder of the source tree.
    std::string contentFolder;
    // Empty: every cloud service stays off. Otherwise the connect settings turn analytics on in
    // test mode and aim its configuration and event requests at "<URL>/config" and
    // "<URL>/events" (for tests against a local server; the bundle carries no endpoint otherwise).
    std::string analyticsServer;
};
// The first local ID of the game's map objects in "level0", and of their script assets in
// "sharedassets0.assets".
constexpr int64_t kSampleBundleGameFirstLocalID = 100;
constexpr int64_t kSampleBundleGameFirstAssetLocalID = 60;
// The first local ID of the game's textures in "resources.assets".
constexpr int64_t kSampleBundleGameFirstTextureLocalID = 900000;
// The first local ID of the game's sound clips in "resources.assets".
constexpr int64_t kSampleBundleGameFirstSoundLocalID = 950000;
// The first local ID of the game's animation clips in "resources.assets" (AnimationContent.h).
constexpr int64_t kSampleBundleGameFirstAnimationLocalID = 970000;
// The first local ID of the game's particle system prefabs in "resources.assets"
// (ParticleContent.h): a game object, its transform and its system each.
constexpr int64_t kSampleBundleGameFirstParticleLocalID = 980000;

// Writes the bundle into folder (created when missing; files already there are replaced). False
// with the reason when a file could not be built or written, when a shader does not compile (the
// reason then lists each of the compiler's errors on a line of its own, "<file>:<line>: ..."), or
// when the test scripts are asked for and this program does not hold them. The content is read,
// checked and built before any shader is compiled, and nothing is written until all of it is
// built: a refused content or shader writes nothing. Needs the object model running.
bool WriteSampleBundle(const std::string& folder, std::string& error,
                       const SampleBundleOptions& options = SampleBundleOptions());
