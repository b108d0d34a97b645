#pragma once
// One pass of a runtime shader: a normal pass that draws with its state and stage programs, or a
// grab pass that copies the screen into a texture. Passes are shared by reference count between a
// shader's sub-shaders, the sub-shaders copied from it as a fallback and the use-pass entries of
// other shaders; the last Release destroys the pass.
//
//   ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);   // count 1
//   subShader.AddPass(pass);                                                          // takes it
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class Shader;
class ShaderPass;
class ShaderPropertySheet;
struct ShaderPassContext;
struct ShaderSubProgram;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
struct GrabTextureTable;
struct RenderStateOverride;

typedef std::vector<ShaderKeywordSet, stl_allocator<ShaderKeywordSet, kMemShaderId>> ShaderKeywordSetList;

typedef std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemShaderId>>
    ShaderTagMap;

// The tag's value ID in the map, 0 when absent.
int32_t FindShaderTag(const ShaderTagMap& tags, int32_t tag);

// Pass types by light mode; the types of a render-path group serve one render path.
enum ShaderPassType : int32_t
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassLightPrePassBase = 6,
    kPassLightPrePassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassDeferred = 10,
    kPassMeta = 11,
    kPassMotionVectors = 12,
    kPassNeverExecuted = 13,
    kPassSRPDefaultUnlit = 14,
};
constexpr int kRenderPathCount = 6;
// The render-path group of a pass type (-1: none).
int GetPassTypeRenderPathGroup(int passType);

enum ShaderPassFlags : uint32_t
{
    kPassFlagSoftVegetation = 1,
    kPassFlagOnlyDirectional = 2,
};

// A render-state value: the property ID in the upper 32 bits and, when that ID is -1, the raw bits
// of the constant in the lower 32 bits (0 otherwise). A value with a property ID is looked up in
// the material's properties when the pass is applied.
typedef uint64_t ShaderStateValue;

inline ShaderStateValue MakeShaderStateValue(float constant, int32_t name = FastPropertyName::kNotInitialized)
{
    uint32_t bits = 0;
    if (name == FastPropertyName::kNotInitialized)
        std::memcpy(&bits, &constant, sizeof(bits));
    return (uint64_t(uint32_t(name)) << 32) | bits;
}
inline int32_t GetShaderStateValueName(ShaderStateValue value)
{
    return int32_t(uint32_t(value >> 32));
}
inline float GetShaderStateValueConstant(ShaderStateValue value)
{
    const uint32_t bits = uint32_t(value);
    float constant = 0;
    std::memcpy(&constant, &bits, sizeof(constant));
    return constant;
}

// The stages of a pass, as the stored program mask numbers them (slot 0 is never used).
enum ShaderProgramStage : int32_t
{
    kShaderStageVertex = 1,
    kShaderStageFragment = 2,
    kShaderStageGeometry = 3,
    kShaderStageHull = 4,
    kShaderStageDomain = 5,
    kShaderStageSlotCount = 6,
};

// Keyword set to variant, open addressing with quadratic probing; the empty key is the set with
// every bit on. 32 buckets at first, doubled before more than half would be in use.
class ShaderVariantCache
{
public:
    ShaderVariantCache() = default;
    ShaderVariantCache(const ShaderVariantCache&) = delete;
    ShaderVariantCache& operator=(const ShaderVariantCache&) = delete;

    ShaderSubProgram* Find(const ShaderKeywordSet& keywords, uint32_t hash) const;
    void Insert(const ShaderKeywordSet& keywords, uint32_t hash, ShaderSubProgram* variant);
    void Clear();
    size_t GetBucketCount() const { return m_Buckets.size(); }
    size_t GetSize() const { return m_Used; }

private:
    struct Bucket
    {
        ShaderKeywordSet keywords;
        uint32_t hash;
        ShaderSubProgram* variant;
    };
    void Grow();
    std::vector<Bucket, stl_allocator<Bucket, kMemShaderId>> m_Buckets;
    size_t m_Used = 0;
};

// The 32-bit hash of a keyword set's five words (the variant cache's and the materials').
uint32_t HashKeywordSet(const ShaderKeywordSet& keywords);

// The variants of one stage of a pass, each with its keyword set, in the order they were added.
// Shared by reference count (atomic) between the pass states that hold it; the program owns its
// variants. Variants only go: the ones whose keyword set proved unusable are removed (the cache
// emptied with them), never re-added.
class ShaderProgram
{
public:
    ShaderProgram(int32_t stage, int32_t gpuProgramID, size_t reserve);
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the program and its variants when the last reference goes.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Takes ownership of the variant. One whose GPU program exists and is unsupported (outside
    // the null device) is destroyed and its keyword set marked invalid.
    void AddVariant(ShaderSubProgram* variant);
    int GetVariantCount() const { return int(m_Variants.size()); }
    ShaderSubProgram& GetVariant(int index) const { return *m_Variants[size_t(index)]; }
    const ShaderKeywordSet& GetVariantKeywords(int index) const { return m_VariantKeywords[size_t(index)]; }
    bool HadVariants() const { return m_HadVariants; }
    // Some variant is for a shadow keyword ("SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE").
    bool HasShadowVariants() const { return m_HasShadowVariants; }
    int32_t GetStage() const { return m_Stage; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }

    // The variant for the requested keywords: from the cache, else the best match whose GPU
    // program is made and usable (then cached). status 2 when none is usable; when the best
    // match's program failed, both sets are marked invalid, failing receives the variant's set
    // and that variant is returned (for the caller to discard).
    ShaderSubProgram* FindVariant(const ShaderKeywordSet& requested, ShaderKeywordSet& failing, int& status);
    // The variant for the keywords without making GPU programs (cache, then best match), or null.
    ShaderSubProgram* PeekVariant(const ShaderKeywordSet& requested);
    // Score per variant: requested keywords it has minus 16 per keyword it has that was not
    // requested; the highest wins, the earlier on a tie; variants whose set is invalid are
    // skipped. -1 when none is eligible.
    static int FindBestMatch(const ShaderKeywordSet& requested, const ShaderKeywordSetList& variants,
                             const ShaderKeywordSetList& invalid);
    void MarkInvalid(const ShaderKeywordSet& keywords);
    // Empties the cache, then destroys every variant whose set is in the list (the last variant
    // moving into its place).
    void RemoveInvalidVariants(const ShaderKeywordSetList& invalid);
    // A copy of the invalid sets, taken under the shared lock.
    void AppendInvalidTo(ShaderKeywordSetList& out) const;
    bool HasVariantIn(const ShaderKeywordSetList& sets) const;
    const ShaderVariantCache& GetCache() const { return m_Cache; }

    // Through Release only.
    ~ShaderProgram();

private:
    bool IsInvalidLocked(const ShaderKeywordSet& keywords) const;

    std::atomic<int32_t> m_RefCount{1};
    std::vector<ShaderSubProgram*, stl_allocator<ShaderSubProgram*, kMemShaderId>> m_Variants;
    ShaderKeywordSetList m_VariantKeywords;
    ShaderVariantCache m_Cache;
    ShaderKeywordSetList m_Invalid;
    mutable ReadWriteSpinLock m_InvalidLock;
    int32_t m_Stage;
    int32_t m_GpuProgramID;
    bool m_HadVariants = false;
    bool m_HasShadowVariants = false;
};

struct ShaderStateBlend
{
    ShaderStateValue srcBlend = MakeShaderStateValue(0);
    ShaderStateValue destBlend = MakeShaderStateValue(0);
    ShaderStateValue srcBlendAlpha = MakeShaderStateValue(0);
    ShaderStateValue destBlendAlpha = MakeShaderStateValue(0);
    ShaderStateValue blendOp = MakeShaderStateValue(0);
    ShaderStateValue blendOpAlpha = MakeShaderStateValue(0);
    ShaderStateValue colMask = MakeShaderStateValue(0);
};

struct ShaderStateStencilOp
{
    ShaderStateValue comp = MakeShaderStateValue(8);
    ShaderStateValue pass = MakeShaderStateValue(0);
    ShaderStateValue fail = MakeShaderStateValue(0);
    ShaderStateValue zFail = MakeShaderStateValue(0);
};

// The device's state objects for one material state (key 0: the global values alone).
struct ShaderDeviceStates
{
    uint32_t key = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

// What variant selection answers.
enum ShaderVariantSelection : int
{
    kVariantsSelected = 0,
    kVariantsUseErrorShader = 1,
    kVariantsSkipDraw = 2,
};

// The render state of a normal pass (each value a constant or a material property), its stage
// programs, the device state objects made for the material states it met, and the keyword sets
// that proved unusable for it.
class ShaderState
{
public:
    static constexpr int kRenderTargetCount = 8;
    // Restarts of variant selection before a keyword state is given up.
    static constexpr int kMaxSelectionRestarts = 9;

    ShaderState() = default;
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;
    ~ShaderState();

    // Null where the stage has none.
    ShaderProgram* GetProgram(int stage) const
    {
        return stage > 0 && stage < kShaderStageSlotCount ? m_Programs[stage] : nullptr;
    }
    // A program without variants is not stored and breaks the state; any other is held with one
    // more reference (a program already in the slot is released) and its invalid sets join the
    // state's.
    void SetProgram(int stage, ShaderProgram* program);
    // Some stage program arrived without variants or lost them all.
    bool IsBroken() const { return m_Broken; }

    // Every value named by a property that is not a built-in one goes once into the pass's list
    // and the shader's; a name that the shader's defaults do not hold as a float marks the state.
    void CollectStateProperties(const ShaderPropertySheet* defaults, ShaderPropertyNameSet& passNames,
                                ShaderPropertyNameSet& shaderNames);
    bool HasUndeclaredStateProperty() const { return m_UndeclaredStateProperty; }

    // One variant per stage slot for the context's keywords (restarting with the failing sets
    // excluded); see ShaderVariantSelection. A shader whose keyword state failed for good is
    // queued for pruning.
    ShaderVariantSelection SelectVariants(const Shader* shader, const ShaderPassContext& context,
                                          ShaderSubProgram* out[kShaderStageSlotCount]);
    // Merges the stage programs' invalid sets into the state's and removes the variants of those
    // sets from every stage; true when some variant was removed.
    bool RemoveInvalidVariants();
    const ShaderKeywordSetList& GetInvalidKeywordSets() const { return m_Invalid; }

    // The device's state objects resolved against the two sheets (either may be null).
    ShaderDeviceStates CreateDeviceStates(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;
    // Makes the set of the key unless the state has it.
    void AddDeviceStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
    // The set of the key, else the first (key 0); null when none was made.
    const ShaderDeviceStates* FindDeviceStates(uint32_t key) const;
    int GetDeviceStateCount() const { return int(m_DeviceStates.size()); }
    // "stencilRef" resolved, truncated toward zero.
    int ResolveStencilRef(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;

    ShaderStateBlend rtBlend[kRenderTargetCount];
    bool rtSeparateBlend = false;
    ShaderStateValue alphaToMask = MakeShaderStateValue(0);
    ShaderStateValue zWrite = MakeShaderStateValue(0);
    ShaderStateValue zTest = MakeShaderStateValue(0);
    ShaderStateValue culling = MakeShaderStateValue(0);
    ShaderStateValue offsetUnits = MakeShaderStateValue(0);
    ShaderStateValue offsetFactor = MakeShaderStateValue(0);
    ShaderStateValue zClip = MakeShaderStateValue(1);
    ShaderStateValue stencilRef = MakeShaderStateValue(0);
    ShaderStateValue stencilReadMask = MakeShaderStateValue(255);
    ShaderStateValue stencilWriteMask = MakeShaderStateValue(255);
    ShaderStateStencilOp stencilOp, stencilOpFront, stencilOpBack;
    int32_t gpuProgramID = -1;

private:
    // Merges every stage program's invalid sets into the state's (exclusive lock).
    void MergeProgramInvalidSets();
    bool AnyProgramHasVariantIn(const ShaderKeywordSetList& sets) const;
    void RemoveVariantsOf(const ShaderKeywordSetList& sets);

    ShaderProgram* m_Programs[kShaderStageSlotCount] = {};
    std::vector<ShaderDeviceStates, stl_allocator<ShaderDeviceStates, kMemShaderId>> m_DeviceStates;
    ShaderKeywordSetList m_Invalid;
    mutable ReadWriteSpinLock m_InvalidLock;
    bool m_Broken = false;
    bool m_UndeclaredStateProperty = false;
};

// The material state key: the float bits of each named property (material sheet, else global
// sheet, 0 when absent), hashed; 0 for no names.
uint32_t ComputeStateKey(const ShaderPropertyNameSet& names, const ShaderPropertySheet* material,
                         const ShaderPropertySheet* global);

class ShaderPass
{
public:
    enum Kind : int32_t
    {
        kPassNormal = 0,
        kPassUse = 1, // a stored reference to another shader's pass; never a runtime pass
        kPassGrab = 2,
    };

    explicit ShaderPass(Kind kind);
    ShaderPass(const ShaderPass&) = delete;
    ~ShaderPass() = default;
    ShaderPass& operator=(const ShaderPass&) = delete;

    void AddRef() { ++m_RefCount; }
    // Destroys the pass when the last reference goes.
    void Release();
    int32_t GetRefCount() const { return m_RefCount; }

    Kind GetKind() const { return m_Kind; }
    int32_t GetPassType() const { return m_PassType; }
    uint32_t GetFlags() const { return m_Flags; }
    // From the "LIGHTMODE", "REQUIREOPTIONS" and "PASSFLAGS" tags.
    void ComputeTypeAndFlags();
    // Grab passes are; normal passes need a vertex and a fragment program (the missing one is
    // reported with the shader's and the pass's names), no stage program may have lost all its
    // variants, and the blending of the state must be within the device's; use-pass entries never
    // are.
    static bool IsSupported(const ShaderPass& pass, const char* shaderName);

    // Applies the pass for a draw: selects the variants for the context's keywords, binds their
    // programs and values (from the material sheet and the context's), and sets the device state
    // objects of the state key. Returns the vertex variant's channel mask, or -1 when nothing was
    // bound (a grab pass, a skipped draw). grabs: the render loop's prepared grab textures (null:
    // grab now). outVariants (six slots) receives the selected variants; overrides replaces states.
    int32_t ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material, ShaderPassContext& context,
                      const Shader* shader, int passIndex, GrabTextureTable* grabs,
                      ShaderSubProgram* outVariants[kShaderStageSlotCount],
                      const RenderStateOverride* overrides = nullptr);
    // A hash of the values the pass's variants for the keywords read from the material sheet.
    uint32_t ComputeParameterHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* material);

    core::string m_Name{kMemString};
    ShaderTagMap m_Tags;
    // The texture a grab pass fills; -1 is the default "_GrabTexture".
    FastPropertyName m_GrabTextureName;
    // The render state and stage programs of a normal pass.
    ShaderState m_State;
    // The property names the state and the programs read, each once, ascending.
    ShaderPropertyNameSet m_UsedProperties{MemLabelId{kMemShaderId}};
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;

private:
    Kind m_Kind;
    int32_t m_PassType = kPassAlways;
    uint32_t m_Flags = 0;
    int32_t m_RefCount = 1;
};
