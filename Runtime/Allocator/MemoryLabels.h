/*
 * Builds the engine's set of memory labels from a single X-macro list, which is expanded once into
 * enum identifiers and once into MemLabelId constants, so the two cannot drift apart. The memory
 * manager uses the identifiers directly as indices into its label table, so the fixed ones must
 * stay a gapless run from 0 to 155. Numbers from 156 on lead to slots filled at run time.
 * IsTempLabel and IsCustomLabel classify a label purely by where its number falls, which makes the
 * order of the list part of the contract.
 */
#pragma once
// Memory labels: every allocation and free in the engine names one.
#include <cstdint>

struct MemLabelId
{
    // Negative values name no allocator: the manager's lookup answers null for them, and
    // AddCustomAllocator returns -1 when it fails.
    int32_t identifier;

    constexpr bool operator==(const MemLabelId& other) const { return identifier == other.identifier; }
    constexpr bool operator!=(const MemLabelId& other) const { return identifier != other.identifier; }
};

// The fixed labels, by identifier. Identifiers 1..8 are the temporary labels; 0 and 9 only
// open their groups; editor and platform groups follow the engine's own subsystems.
#define TEVRA_FIXED_MEM_LABELS(X) \
    X(0, TempLabels) \
    X(1, TempAlloc) \
    X(2, TempOverflow) \
    X(3, TempJobAlloc) \
    X(4, TempJob1Frame) \
    X(5, TempJob2Frame) \
    X(6, TempJob4Frame) \
    X(7, TempBackgroundJobAlloc) \
    X(8, TempJobAsync) \
    X(9, RegularLabels) \
    X(10, Default) \
    X(11, Permanent) \
    X(12, GarbageCollector) \
    X(13, NewDelete) \
    X(14, Allocator) \
    X(15, Thread) \
    X(16, GfxThread) \
    X(17, Manager) \
    X(18, DynamicGeometry) \
    X(19, VertexData) \
    X(20, ImmediateGeometry) \
    X(21, Geometry) \
    X(22, BatchedGeometry) \
    X(23, Particles) \
    X(24, Renderer) \
    X(25, Texture) \
    X(26, Shader) \
    X(27, Material) \
    X(28, RenderTexture) \
    X(29, GfxDevice) \
    X(30, Camera) \
    X(31, Culling) \
    X(32, Audio) \
    X(33, AudioData) \
    X(34, Physics) \
    X(35, Physics2D) \
    X(36, Animation) \
    X(37, Director) \
    X(38, Terrain) \
    X(39, Wind) \
    X(40, SpeedTreeLocalWind) \
    X(41, Video) \
    X(42, Font) \
    X(43, Serialization) \
    X(44, TypeTree) \
    X(45, File) \
    X(46, SceneLoad) \
    X(47, SceneManager) \
    X(48, JobScheduler) \
    X(49, Scripting) \
    X(50, ScriptManager) \
    X(51, ScriptingNativeRuntime) \
    X(52, Binding) \
    X(53, Input) \
    X(54, Text) \
    X(55, Tooltip) \
    X(56, BaseObject) \
    X(57, Resource) \
    X(58, AssetReference) \
    X(59, Transform) \
    X(60, GameObject) \
    X(61, Messages) \
    X(62, Settings) \
    X(63, Profiler) \
    X(64, Log) \
    X(65, Secure) \
    X(66, WebRequest) \
    X(67, CloudService) \
    X(68, Analytics) \
    X(69, Network) \
    X(70, GI) \
    X(71, Lighting) \
    X(72, STL) \
    X(73, String) \
    X(74, UTF16String) \
    X(75, DynamicArray) \
    X(76, HashMap) \
    X(77, Sprites) \
    X(78, SpriteAtlas) \
    X(79, Utility) \
    X(80, Image) \
    X(81, PoolAlloc) \
    X(82, AI) \
    X(83, DrawableProxy) \
    X(84, TextureStreaming) \
    X(85, Rendering) \
    X(86, RenderPipeline) \
    X(87, GraphicsCaps) \
    X(88, Mesh) \
    X(89, Cloth) \
    X(90, Vehicles) \
    X(91, GameController) \
    X(92, GameCenter) \
    X(93, Sensors) \
    X(94, Compression) \
    X(95, VR) \
    X(96, StreamBuffer) \
    X(97, JobQueue) \
    X(98, Archive) \
    X(99, AssetBundle) \
    X(100, PreloadManager) \
    X(101, Streaming) \
    X(102, AsyncRead) \
    X(103, VirtualFileSystem) \
    X(104, Modules) \
    X(105, BootConfig) \
    X(106, NativeArray) \
    X(107, AnimationCurve) \
    X(108, Gradient) \
    X(109, Random) \
    X(110, Math) \
    X(111, Containers) \
    X(112, Callbacks) \
    X(113, StaticRegistration) \
    X(114, CommandLine) \
    X(115, Console) \
    X(116, CrashReport) \
    X(117, BatchAllocator) \
    X(118, QueueAllocator) \
    X(119, HandleManager) \
    X(120, PageAllocator) \
    X(121, EditorLabels) \
    X(122, Editor) \
    X(123, EditorUtility) \
    X(124, EditorGizmo) \
    X(125, Undo) \
    X(126, AssetDatabase) \
    X(127, AssetImporter) \
    X(128, Licensing) \
    X(129, Collab) \
    X(130, PackageManager) \
    X(131, ShaderCompiler) \
    X(132, ProfilerEditor) \
    X(133, SceneView) \
    X(134, PlatformLabels) \
    X(135, Platform) \
    X(136, Metal) \
    X(137, OpenGLES) \
    X(138, CoreAnimation) \
    X(139, UIKit) \
    X(140, Foundation) \
    X(141, Bootstrap) \
    X(142, AppController) \
    X(143, DisplayLink) \
    X(144, Keyboard) \
    X(145, Notifications) \
    X(146, UserDefaults) \
    X(147, Advertising) \
    X(148, ReplayKit) \
    X(149, OnDemandResources) \
    X(150, Haptics) \
    X(151, TouchInput) \
    X(152, AudioSession) \
    X(153, VideoPlayer) \
    X(154, PlatformThread) \
    X(155, PlatformMisc)

// An unscoped enum, so that identifiers convert to int and index arrays without a cast. The count
// and the first custom identifier are written out by hand as one past the last entry, so a label
// added at 156 would require raising both.
enum MemLabelIdentifier : int32_t
{
// Pastes the name between kMem and Id: X(25, Texture) yields kMemTextureId = 25.
#define TEVRA_MEM_LABEL_ENUM(id, name) kMem##name##Id = id,
    TEVRA_FIXED_MEM_LABELS(TEVRA_MEM_LABEL_ENUM)
#undef TEVRA_MEM_LABEL_ENUM
    kMemLabelCount = 156,
    // Identifiers from here on are custom labels: 156 + s names custom slot s.
    kMemFirstCustomLabelId = 156,
    // Slots 0 to 511 give the custom labels 156 to 667.
    kMemCustomSlotCount = 512,
};

// X(25, Texture) becomes kMemTexture holding 25. Being inline, each constant is one object across
// all the sources that include this header.
#define TEVRA_MEM_LABEL_CONSTANT(id, name) inline constexpr MemLabelId kMem##name{kMem##name##Id};
TEVRA_FIXED_MEM_LABELS(TEVRA_MEM_LABEL_CONSTANT)
#undef TEVRA_MEM_LABEL_CONSTANT

// Temporary labels (1..8) are dispatched apart from the regular ones.
constexpr bool IsTempLabel(MemLabelId label)
{
    // Holds only while the temporary labels stay next to each other: 1 and 8 pass, while the group
    // openers 0 and 9 do not.
    return label.identifier >= kMemTempAllocId && label.identifier <= kMemTempJobAsyncId;
}
constexpr bool IsCustomLabel(MemLabelId label)
{
    // Tests the lower bound alone. Whether the slot exists and holds an allocator is decided by
    // MemoryManager::GetAllocator.
    return label.identifier >= kMemFirstCustomLabelId;
}

// The name a label carries in reports: the fixed table for 0..155, "Custom" for custom labels.
const char* GetMemLabelName(MemLabelId label);
