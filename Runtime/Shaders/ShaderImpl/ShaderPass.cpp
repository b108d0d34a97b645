/*
 * Chooses a pass's shader variants, builds its device states and binds both for a draw. A program
 * holds one stage's variants and is reference counted; a state holds a program per stage slot and
 * the render state values. ApplyPass has SelectVariants find a variant per stage, through each
 * program's cache and keyword scoring, then sends the parameter values and last sets the device
 * states stored under the material's state key. Keyword sets that failed gather in invalid lists,
 * by which variants are pruned in all stages together; pruning destroys variants, so pointers to
 * them must not outlive it.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Camera/RenderStateOverride.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/PropertySheetPair.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{
// Only ASCII letters change, which is enough for the option names searched for below and makes
// that search ignore case.
core::string UpperCaseTag(int32_t id)
{
    core::string text = ShaderTags::GetTagName(id);
    for (char& c : text)
    {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return text;
}
// The global keywords of the shadow variants: "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE".
constexpr int kShadowKeywords[] = {5, 6, 7};

// The largest blend operation; the device clamps stored values to 0 ... this.
constexpr float kLastBlendOperation = 35;

// A blend operation as the device would take it: truncated toward zero and clamped (stored values
// come from files, NaN included); one taken from a property counts as the default (0).
int BlendOperation(ShaderStateValue value)
{
    if (GetShaderStateValueName(value) != FastPropertyName::kNotInitialized)
        return 0;
    const float constant = GetShaderStateValueConstant(value);
    // The negated comparison also catches NaN, whose conversion to int would be undefined.
    if (!(constant >= 0))
        return 0;
    return constant >= kLastBlendOperation ? int(kLastBlendOperation) : int(constant);
}

// Without separate blending only target 0 counts, so odd values left in the other targets do not
// make the pass unsupported.
bool IsBlendSupported(const ShaderState& state, const GraphicsCaps& caps)
{
    if (state.rtSeparateBlend && !caps.hasSeparateMRTBlend)
        return false;
    const int targets = state.rtSeparateBlend ? ShaderState::kRenderTargetCount : 1;
    for (int target = 0; target < targets; ++target)
    {
        const int color = BlendOperation(state.rtBlend[target].blendOp);
        const int alpha = BlendOperation(state.rtBlend[target].blendOpAlpha);
        for (int op : {color, alpha})
        {
            if ((op == 3 || op == 4) && !caps.hasBlendMinMax)
                return false;
            if (op >= 5 && op <= 20 && !caps.hasBlendLogicOps)
                return false;
        }
        const bool colorAdvanced = color >= 21 && color <= 35;
        const bool alphaAdvanced = alpha >= 21 && alpha <= 35;
        // Operations 21 to 35 must be the same for colour and alpha: 21 with 21 passes if the
        // device has them, while 21 with 0 fails in either order.
        if (alphaAdvanced && alpha != color)
            return false;
        if (colorAdvanced && (!caps.hasBlendAdvanced || alpha != color))
            return false;
    }
    return true;
}

// Having no device counts as the null renderer. Callers use this to keep variants whose programs
// report no support, since nothing will be drawn with them.
bool IsNullRenderer()
{
    return !IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull;
}

// The device's data of the variant goes with it.
void DestroyVariant(ShaderSubProgram* variant)
{
    if (IsGfxDevice())
        GetGfxDevice().DestroySubProgram(variant->deviceData);
    TEVRA_DELETE(variant, kMemShader);
}

// The binary search needs the ascending order, which inserting at the found position keeps: adding
// 5 to 3, 9 puts it between them, and adding 9 again changes nothing.
void AddNameOnce(ShaderPropertyNameSet& names, int32_t name)
{
    int32_t* at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}
} // namespace

// m_Variants and m_VariantKeywords run in parallel: entry i of both belongs to the same variant,
// so each change has to be made to both.
ShaderProgram::ShaderProgram(int32_t stage, int32_t gpuProgramID, size_t reserve)
    : m_Stage(stage), m_GpuProgramID(gpuProgramID)
{
    m_Variants.reserve(reserve);
    m_VariantKeywords.reserve(reserve);
}

ShaderProgram::~ShaderProgram()
{
    for (ShaderSubProgram* variant : m_Variants)
        DestroyVariant(variant);
}

void ShaderProgram::Release()
{
    // The acquire-release order lets the thread that drops the last reference see the other
    // threads' writes before it deletes the program.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TEVRA_DELETE(this, kMemShader);
}

// Takes ownership in every case: an unsupported variant is destroyed here, so the caller must not
// touch the pointer afterwards. A variant whose GPU program does not exist yet is kept, and
// FindVariant checks it on first use.
void ShaderProgram::AddVariant(ShaderSubProgram* variant)
{
    if (variant == nullptr)
        return;
    // Set even if the variant is then refused, so that a program that lost all its variants can be
    // told from one that never had any.
    m_HadVariants = true;
    if (variant->program != nullptr && !variant->program->IsSupported() && !IsNullRenderer())
    {
        // The keyword set lives in the variant, so it is recorded before the variant is destroyed.
        MarkInvalid(variant->m_KeywordSet);
        DestroyVariant(variant);
        return;
    }
    m_Variants.push_back(variant);
    m_VariantKeywords.push_back(variant->m_KeywordSet);
    for (int keyword : kShadowKeywords)
        m_HasShadowVariants = m_HasShadowVariants || variant->m_KeywordSet.IsEnabled(keyword);
}

// The caller must hold m_InvalidLock, for reading or writing. A set matches only as a whole, not
// when it merely contains an invalid one.
bool ShaderProgram::IsInvalidLocked(const ShaderKeywordSet& keywords) const
{
    return std::find(m_Invalid.begin(), m_Invalid.end(), keywords) != m_Invalid.end();
}

void ShaderProgram::MarkInvalid(const ShaderKeywordSet& keywords)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_InvalidLock);
    if (!IsInvalidLocked(keywords))
        m_Invalid.push_back(keywords);
}

// Adds only the sets that out lacks, so repeated merging does not make it grow. Only this
// program's list is locked here; guarding out is up to the caller.
void ShaderProgram::AppendInvalidTo(ShaderKeywordSetList& out) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_InvalidLock);
    for (const ShaderKeywordSet& keywords : m_Invalid)
    {
        if (std::find(out.begin(), out.end(), keywords) == out.end())
            out.push_back(keywords);
    }
}

bool ShaderProgram::HasVariantIn(const ShaderKeywordSetList& sets) const
{
    for (const ShaderKeywordSet& keywords : m_VariantKeywords)
    {
        if (std::find(sets.begin(), sets.end(), keywords) != sets.end())
            return true;
    }
    return false;
}

void ShaderProgram::RemoveInvalidVariants(const ShaderKeywordSetList& invalid)
{
    // The cache holds bare pointers to variants, so it is emptied before any of them is destroyed.
    m_Cache.Clear();
    for (size_t i = 0; i < m_Variants.size();)
    {
        if (std::find(invalid.begin(), invalid.end(), m_VariantKeywords[i]) == invalid.end())
        {
            ++i;
            continue;
        }
        // The last entry moves into the gap and i stays, so the moved entry is tested next:
        // dropping entry 1 of A, B, C, D leaves A, D, C. The order changes, which can change the
        // winner among equal scores in FindBestMatch.
        DestroyVariant(m_Variants[i]);
        m_Variants[i] = m_Variants.back();
        m_VariantKeywords[i] = m_VariantKeywords.back();
        m_Variants.pop_back();
        m_VariantKeywords.pop_back();
    }
}

// Returns the index of the best variant not listed as invalid, or -1 when there is none. A keyword
// the request lacks costs 16, one it shares earns 1. For a request of A and B, the variant A+B
// scores 2, A scores 1, the plain one 0 and A+B+C scores 2 - 16 = -14.
int ShaderProgram::FindBestMatch(const ShaderKeywordSet& requested, const ShaderKeywordSetList& variants,
                                 const ShaderKeywordSetList& invalid)
{
    int best = -1;
    int bestScore = 0;
    for (size_t i = 0; i < variants.size(); ++i)
    {
        const ShaderKeywordSet& keywords = variants[i];
        if (!invalid.empty() && std::find(invalid.begin(), invalid.end(), keywords) != invalid.end())
            continue;
        int matched = 0;
        int extra = 0;
        for (int w = 0; w < ShaderKeywordSet::kWordCount; ++w)
        {
            matched += __builtin_popcountll(keywords.words[w] & requested.words[w]);
            extra += __builtin_popcountll(keywords.words[w] & ~requested.words[w]);
        }
        const int score = matched - 16 * extra;
        // The first candidate is taken whatever its score, so a negative one can still win when
        // nothing better exists. The strict comparison lets the earliest of equal scores win.
        if (best < 0 || score > bestScore)
        {
            best = int(i);
            bestScore = score;
        }
    }
    return best;
}

// Makes the same choice as FindVariant but creates no GPU program, fills no cache and marks
// nothing invalid, so the result may be a variant that has not been made ready for drawing.
ShaderSubProgram* ShaderProgram::PeekVariant(const ShaderKeywordSet& requested)
{
    if (ShaderSubProgram* cached = m_Cache.Find(requested, HashKeywordSet(requested)))
        return cached;
    int index;
    {
        ReadWriteSpinLock::AutoReadLock lock(m_InvalidLock);
        index = FindBestMatch(requested, m_VariantKeywords, m_Invalid);
    }
    return index >= 0 ? m_Variants[size_t(index)] : nullptr;
}

// Status 0 means success, including null for a stage with nothing to run; status 2 means failure.
// The failing set is written only when a chosen variant proves unsupported, and that variant is
// still returned.
ShaderSubProgram* ShaderProgram::FindVariant(const ShaderKeywordSet& requested, ShaderKeywordSet& failing,
                                             int& status)
{
    status = 0;
    // An empty program with GPU program ID -1 is a stage without work, not a failure. With another
    // ID the search below finds nothing and reports status 2.
    if (m_Variants.empty() && m_GpuProgramID == -1)
        return nullptr;
    const uint32_t hash = HashKeywordSet(requested);
    if (ShaderSubProgram* cached = m_Cache.Find(requested, hash))
        return cached;
    int index;
    {
        // The inner block ends the read lock before MarkInvalid below takes the same lock for
        // writing; holding both would make the thread wait for itself.
        ReadWriteSpinLock::AutoReadLock lock(m_InvalidLock);
        index = FindBestMatch(requested, m_VariantKeywords, m_Invalid);
    }
    if (index < 0)
    {
        status = 2;
        return nullptr;
    }
    ShaderSubProgram* variant = m_Variants[size_t(index)];
    // The GPU program is made ready only once a variant is first chosen, so support can be judged
    // only after this call.
    variant->EnsureGpuProgram();
    if (!variant->HasSupportedGpuProgram() && !IsNullRenderer())
    {
        MarkInvalid(requested);
        MarkInvalid(variant->m_KeywordSet);
        failing = variant->m_KeywordSet;
        status = 2;
        return variant;
    }
    // Only a variant that passed the support test is cached, which is why a cache hit can skip
    // that test.
    m_Cache.Insert(requested, hash, variant);
    return variant;
}

ShaderState::~ShaderState()
{
    for (ShaderProgram*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

// Slot 0 is refused because real stages begin at 1. A program without variants is not stored but
// marks the state as broken, so IsSupported later rejects the pass.
void ShaderState::SetProgram(int stage, ShaderProgram* program)
{
    if (stage <= 0 || stage >= kShaderStageSlotCount || program == nullptr)
        return;
    if (program->GetVariantCount() == 0)
    {
        m_Broken = true;
        return;
    }
    // The new reference is taken before the old one is dropped; otherwise setting the same program
    // again could delete it in between.
    program->AddRef();
    if (m_Programs[stage] != nullptr)
        m_Programs[stage]->Release();
    m_Programs[stage] = program;
    ReadWriteSpinLock::AutoWriteLock lock(m_InvalidLock);
    // Sets refused while the program was being filled become known to the state, so
    // RemoveInvalidVariants can drop their counterparts in the other stages.
    program->AppendInvalidTo(m_Invalid);
}

// Gathers the property names behind the state values, both for this pass and for the whole shader.
// A name that is not declared as a float sets m_UndeclaredStateProperty, which makes ApplyPass
// create the states anew for each draw instead of looking them up by key.
void ShaderState::CollectStateProperties(const ShaderPropertySheet* defaults, ShaderPropertyNameSet& passNames,
                                         ShaderPropertyNameSet& shaderNames)
{
    const auto visit = [&](ShaderStateValue value)
    {
        const int32_t name = GetShaderStateValueName(value);
        // Constants carry no name, and names from the built-in tag upward are no material
        // properties. The unsigned comparison also leaves out negative names.
        if (name == FastPropertyName::kNotInitialized || uint32_t(name) >= FastPropertyName::kBuiltinVectorTag)
            return;
        AddNameOnce(passNames, name);
        AddNameOnce(shaderNames, name);
        if (defaults == nullptr || defaults->FindPropertyIndex(name, kShaderPropFloat) < 0)
            m_UndeclaredStateProperty = true;
    };
    const int targets = rtSeparateBlend ? kRenderTargetCount : 1;
    for (int target = 0; target < targets; ++target)
    {
        const ShaderStateBlend& blend = rtBlend[target];
        for (ShaderStateValue value : {blend.srcBlend, blend.destBlend, blend.srcBlendAlpha, blend.destBlendAlpha,
                                       blend.blendOp, blend.blendOpAlpha, blend.colMask})
            visit(value);
    }
    for (ShaderStateValue value : {alphaToMask, zWrite, zTest, culling, offsetUnits, offsetFactor, zClip, stencilRef,
                                   stencilReadMask, stencilWriteMask})
        visit(value);
    for (const ShaderStateStencilOp* op : {&stencilOp, &stencilOpFront, &stencilOpBack})
    {
        for (ShaderStateValue value : {op->comp, op->pass, op->fail, op->zFail})
            visit(value);
    }
}

// 0 stands for a missing tag, so callers can test the result directly as a condition.
int32_t FindShaderTag(const ShaderTagMap& tags, int32_t tag)
{
    auto found = tags.find(tag);
    return found != tags.end() ? found->second : 0;
}

// The group is the render path index, 0 to 5; types outside all paths, such as kPassAlways, give
// -1. A caller that shifts a bit by the result must test for -1 first.
int GetPassTypeRenderPathGroup(int passType)
{
    switch (passType)
    {
        case kPassVertex: return 0;
        case kPassVertexLM:
        case kPassVertexLMRGBM: return 1;
        case kPassForwardBase:
        case kPassForwardAdd: return 2;
        case kPassLightPrePassBase:
        case kPassLightPrePassFinal: return 3;
        case kPassDeferred: return 4;
        case kPassMotionVectors: return 5;
        default: return -1;
    }
}

ShaderPass::ShaderPass(Kind kind) : m_Kind(kind) {}

// Copied sub-shaders share their passes, so a pass goes only when its last holder releases it.
void ShaderPass::Release()
{
    if (--m_RefCount == 0)
        TEVRA_DELETE(this, kMemShader);
}

void ShaderPass::ComputeTypeAndFlags()
{
    // A pass without a LightMode tag counts as kPassAlways, while one whose LightMode matches no
    // known type is never executed. The two must stay apart, or passes with unknown light modes
    // would begin to draw.
    m_PassType = kPassAlways;
    m_Flags = 0;
    if (m_Tags.empty())
        return;
    const int32_t lightMode = FindShaderTag(m_Tags, kTagLightMode);
    if (lightMode != 0)
    {
        m_PassType = kPassNeverExecuted;
        for (int type = 0; type < kPassTypeCount; ++type)
        {
            if (kPassTypeTagIDs[type] == lightMode)
            {
                m_PassType = type;
                break;
            }
        }
    }
    if (const int32_t options = FindShaderTag(m_Tags, kTagRequireOptions))
    {
        // The tag is searched for the name rather than compared with it, so several options can
        // stand in one tag value, in any letter case.
        if (UpperCaseTag(options).find("SOFTVEGETATION") != core::string::npos)
            m_Flags |= kPassFlagSoftVegetation;
    }
    if (const int32_t flags = FindShaderTag(m_Tags, kTagPassFlags))
    {
        if (UpperCaseTag(flags).find("ONLYDIRECTIONAL") != core::string::npos)
            m_Flags |= kPassFlagOnlyDirectional;
    }
}

bool ShaderPass::IsSupported(const ShaderPass& pass, const char* shaderName)
{
    if (pass.m_Kind == kPassGrab)
        return true;
    if (pass.m_Kind != kPassNormal)
        return false;
    // SetProgram leaves the slot null for a program without variants, so a stage whose variants
    // were all refused is reported here as missing.
    if (pass.m_State.GetProgram(kShaderStageVertex) == nullptr)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName, pass.m_Name.c_str());
        return false;
    }
    if (pass.m_State.GetProgram(kShaderStageFragment) == nullptr)
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName, pass.m_Name.c_str());
        return false;
    }
    // Catches what the null tests miss: another stage that SetProgram refused, or a stored program
    // that pruning has emptied since.
    if (pass.m_State.IsBroken())
        return false;
    return IsBlendSupported(pass.m_State, GetGraphicsCaps());
}

// ---- Variant cache ----

namespace
{
constexpr uint32_t kKeywordHashSeed = 0x8F37154B;
// Must be a power of two: bucket positions come from masking the hash with the count minus 1, and
// doubling keeps the count a power of two.
constexpr size_t kFirstBucketCount = 32;

ShaderKeywordSet EmptyCacheKey()
{
    ShaderKeywordSet keywords;
    for (uint64_t& word : keywords.words)
        word = ~uint64_t(0);
    return keywords;
}
} // namespace

uint32_t HashKeywordSet(const ShaderKeywordSet& keywords)
{
    return XXH32(keywords.words, sizeof(keywords.words), kKeywordHashSeed);
}

// The step grows by 1 with each probe, which reaches every bucket of a power-of-two table once:
// with 32 buckets, a hash ending at 30 tries 30, 31, 1, 4. An empty bucket ends the search; this
// holds because single entries are never removed, only the whole table.
ShaderSubProgram* ShaderVariantCache::Find(const ShaderKeywordSet& keywords, uint32_t hash) const
{
    if (m_Buckets.empty())
        return nullptr;
    const size_t mask = m_Buckets.size() - 1;
    size_t at = hash & mask;
    for (size_t probe = 1; probe <= m_Buckets.size(); ++probe)
    {
        const Bucket& bucket = m_Buckets[at];
        if (bucket.variant == nullptr)
            return nullptr;
        if (bucket.hash == hash && bucket.keywords == keywords)
            return bucket.variant;
        at = (at + probe) & mask;
    }
    return nullptr;
}

void ShaderVariantCache::Insert(const ShaderKeywordSet& keywords, uint32_t hash, ShaderSubProgram* variant)
{
    // The all-ones set marks empty buckets; no keyword state is that (local keywords are few).
    if (variant == nullptr || keywords == EmptyCacheKey())
        return;
    // The table stays at most half full. With 32 buckets the 16th entry still fits, as 16 * 2 is
    // 32, and the 17th doubles the table to 64. The loop below has no limit of its own and relies
    // on these empty buckets to end.
    if (m_Buckets.empty() || (m_Used + 1) * 2 > m_Buckets.size())
        Grow();
    const size_t mask = m_Buckets.size() - 1;
    size_t at = hash & mask;
    for (size_t probe = 1;; ++probe)
    {
        Bucket& bucket = m_Buckets[at];
        if (bucket.variant == nullptr)
        {
            bucket = Bucket{keywords, hash, variant};
            ++m_Used;
            return;
        }
        // A known set gets its variant replaced without counting, so m_Used stays the number of
        // filled buckets.
        if (bucket.hash == hash && bucket.keywords == keywords)
        {
            bucket.variant = variant;
            return;
        }
        at = (at + probe) & mask;
    }
}

// Positions depend on the bucket count, so each entry goes through Insert again with its stored
// hash. m_Used must restart at 0 because Insert counts the entries anew; the doubled table has
// room for them, so Insert does not call back into Grow.
void ShaderVariantCache::Grow()
{
    const size_t count = m_Buckets.empty() ? kFirstBucketCount : m_Buckets.size() * 2;
    std::vector<Bucket, stl_allocator<Bucket, kMemShaderId>> old;
    old.swap(m_Buckets);
    m_Buckets.assign(count, Bucket{EmptyCacheKey(), 0, nullptr});
    m_Used = 0;
    for (const Bucket& bucket : old)
    {
        if (bucket.variant != nullptr)
            Insert(bucket.keywords, bucket.hash, bucket.variant);
    }
}

void ShaderVariantCache::Clear()
{
    m_Buckets.clear();
    m_Used = 0;
}

// ---- Variant selection ----

void ShaderState::MergeProgramInvalidSets()
{
    // The state's lock is taken first and each program's inside it, as in SetProgram. Taking them
    // the other way round elsewhere could deadlock.
    ReadWriteSpinLock::AutoWriteLock lock(m_InvalidLock);
    for (ShaderProgram* program : m_Programs)
    {
        if (program != nullptr)
            program->AppendInvalidTo(m_Invalid);
    }
}

bool ShaderState::AnyProgramHasVariantIn(const ShaderKeywordSetList& sets) const
{
    for (ShaderProgram* program : m_Programs)
    {
        if (program != nullptr && program->HasVariantIn(sets))
            return true;
    }
    return false;
}

// The same sets go from every stage, so no stage keeps a variant whose partner was dropped. A
// program emptied by this breaks the state, but one that never had variants does not.
void ShaderState::RemoveVariantsOf(const ShaderKeywordSetList& sets)
{
    for (ShaderProgram* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveInvalidVariants(sets);
        if (program->HadVariants() && program->GetVariantCount() == 0)
            m_Broken = true;
    }
}

// Returns whether any variant was dropped. Variant pointers handed out earlier may dangle after a
// true result and have to be selected again.
bool ShaderState::RemoveInvalidVariants()
{
    MergeProgramInvalidSets();
    if (!AnyProgramHasVariantIn(m_Invalid))
        return false;
    RemoveVariantsOf(m_Invalid);
    return true;
}

// Fills out with one variant per stage for the requested keywords. When a stage fails, its sets
// are barred in all stages and the selection starts over; afterwards the barred variants are
// destroyed and the stages chosen afresh, until nothing is left to remove. A draw that ran into
// failures and cannot recover is skipped and the shader queued for pruning.
ShaderVariantSelection ShaderState::SelectVariants(const Shader* shader, const ShaderPassContext& context,
                                                   ShaderSubProgram* out[kShaderStageSlotCount])
{
    const ShaderKeywordSet requested = context.keywords;
    ShaderKeywordSet failing;
    bool failed = false;
    int restarts = 0;
    for (;;)
    {
        for (int stage = 0; stage < kShaderStageSlotCount; ++stage)
        {
            ShaderProgram* program = m_Programs[stage];
            if (program == nullptr)
            {
                out[stage] = nullptr;
                continue;
            }
            int status = 0;
            out[stage] = program->FindVariant(requested, failing, status);
            if (status != 2)
                continue;
            // Exclude what failed from every stage and try the keyword state again.
            for (ShaderProgram* other : m_Programs)
            {
                if (other == nullptr)
                    continue;
                // Barring the sets in every program keeps the next attempt from pairing, say, a
                // vertex variant of the failed set with a fragment variant of another.
                other->MarkInvalid(requested);
                other->MarkInvalid(failing);
            }
            for (int s = 0; s < kShaderStageSlotCount; ++s)
                out[s] = nullptr;
            // The loop's increment turns -1 into 0, so every stage is chosen again. The count
            // passes kMaxSelectionRestarts only when the limit is used up, which the test after
            // the pruning relies on.
            if (restarts++ < kMaxSelectionRestarts)
                stage = -1;
            else
                failed = true;
        }
        // Without a restart every stage found its variant or has none to find, so the usual draw
        // leaves here without touching the invalid lists.
        if (restarts == 0)
            break;
        MergeProgramInvalidSets();
        if (!AnyProgramHasVariantIn(m_Invalid))
        {
            // Restarts that ran out stay a failure: the stages were left without variants.
            failed = failed || m_Broken;
            break;
        }
        // This may destroy variants just written to out, so the outer loop selects again rather
        // than returning them.
        RemoveVariantsOf(m_Invalid);
        if (restarts > kMaxSelectionRestarts)
        {
            Shader::QueueForPruning(shader);
            return kVariantsSkipDraw;
        }
        failed = m_Broken;
        if (failed)
            break;
    }
    if (failed)
    {
        if (restarts > 0)
        {
            Shader::QueueForPruning(shader);
            return kVariantsSkipDraw;
        }
        return kVariantsUseErrorShader;
    }
    // Without a vertex variant, a fragment program of the device's kind 6 cannot draw by itself:
    // the error shader draws instead.
    constexpr int32_t kKindNeedingVertexStage = 6;
    if (out[kShaderStageVertex] == nullptr && out[kShaderStageFragment] != nullptr &&
        out[kShaderStageFragment]->program != nullptr &&
        out[kShaderStageFragment]->program->GetKind() == kKindNeedingVertexStage)
    {
        if (restarts > 0)
        {
            Shader::QueueForPruning(shader);
            return kVariantsSkipDraw;
        }
        return kVariantsUseErrorShader;
    }
    return kVariantsSelected;
}

// ---- Device states ----

namespace
{
float ResolveValue(ShaderStateValue value, const PropertySheetPair& sheets)
{
    const int32_t name = GetShaderStateValueName(value);
    if (name == FastPropertyName::kNotInitialized)
        return GetShaderStateValueConstant(value);
    float resolved = 0;
    // The value is copied as bytes, which assumes nothing about the alignment of the sheet's
    // storage.
    std::memcpy(&resolved, sheets.FindValues(name, kShaderPropFloat).values, sizeof(resolved));
    return resolved;
}

// Truncated toward zero and clamped; NaN gives the low end.
int ResolveInt(ShaderStateValue value, const PropertySheetPair& sheets, int low, int high)
{
    // Example with limits 0 and 10: 2.9 gives 2, 12.5 gives 10 and -3 gives 0. Clamping before the
    // conversion matters, since converting a float outside the int range is undefined.
    const float resolved = ResolveValue(value, sheets);
    if (!(resolved >= float(low)))
        return low;
    if (resolved >= float(high))
        return high;
    return int(resolved);
}

// An integer of any range (masks, bias), truncated toward zero.
int ResolveWide(ShaderStateValue value, const PropertySheetPair& sheets)
{
    // 0x7FFFFF80 is 2147483520, the largest float below 2^31, so both limits are exact as floats
    // and the result always fits an int.
    return ResolveInt(value, sheets, -0x7FFFFF80, 0x7FFFFF80);
}

// Compares the values as stored, before properties are looked up, so an op read from a property
// counts as set even if it resolves to the default.
bool IsDefaultStencilOp(const ShaderStateStencilOp& op)
{
    const ShaderStateStencilOp defaults;
    return op.comp == defaults.comp && op.pass == defaults.pass && op.fail == defaults.fail &&
           op.zFail == defaults.zFail;
}

// False (nothing written) when the face's ops are the defaults.
bool ResolveStencilFace(const ShaderStateStencilOp& op, const PropertySheetPair& sheets, GfxStencilState& state,
                        int face)
{
    const int comp = ResolveInt(op.comp, sheets, 0, 8);
    const int pass = ResolveInt(op.pass, sheets, 0, 7);
    const int fail = ResolveInt(op.fail, sheets, 0, 7);
    const int zFail = ResolveInt(op.zFail, sheets, 0, 7);
    if (comp == 8 && pass == 0 && fail == 0 && zFail == 0)
        return false;
    state.func[face] = uint8_t(comp);
    state.pass[face] = uint8_t(pass);
    state.fail[face] = uint8_t(fail);
    state.depthFail[face] = uint8_t(zFail);
    return true;
}

const BuiltinShaderValues& DeviceBuiltins()
{
    return GetGfxDevice().GetBuiltinShaderValues();
}
} // namespace

ShaderDeviceStates ShaderState::CreateDeviceStates(const ShaderPropertySheet* material,
                                                   const ShaderPropertySheet* global) const
{
    ShaderDeviceStates states;
    if (!IsGfxDevice())
        return states;
    GfxDevice& device = GetGfxDevice();
    const PropertySheetPair sheets(material, global, DeviceBuiltins());

    // Without separate blending target 0's record stands for every target.
    GfxBlendState blend;
    blend.separateMRTBlend = rtSeparateBlend ? 1 : 0;
    const int blendTargets = rtSeparateBlend ? kRenderTargetCount : 1;
    for (int i = 0; i < blendTargets && i < GfxBlendState::kTargetCount; ++i)
    {
        const ShaderStateBlend& target = rtBlend[i];
        GfxBlendTargetState& record = blend.renderTarget[i];
        record.writeMask = uint8_t(ResolveInt(target.colMask, sheets, 0, 15));
        record.srcBlend = uint8_t(ResolveInt(target.srcBlend, sheets, 0, 10));
        record.dstBlend = uint8_t(ResolveInt(target.destBlend, sheets, 0, 10));
        record.srcBlendAlpha = uint8_t(ResolveInt(target.srcBlendAlpha, sheets, 0, 10));
        record.dstBlendAlpha = uint8_t(ResolveInt(target.destBlendAlpha, sheets, 0, 10));
        record.blendOp = uint8_t(ResolveInt(target.blendOp, sheets, 0, 35));
        record.blendOpAlpha = uint8_t(ResolveInt(target.blendOpAlpha, sheets, 0, 35));
    }
    // Any nonzero value turns this on, fractions included, as with the depth write flag below.
    blend.alphaToMask = ResolveValue(alphaToMask, sheets) != 0 ? 1 : 0;

    GfxDepthState depth;
    depth.depthWrite = ResolveValue(zWrite, sheets) != 0 ? 1 : 0;
    depth.depthFunc = uint8_t(ResolveInt(zTest, sheets, 0, 8));

    GfxRasterState raster;
    raster.cullMode = ResolveInt(culling, sheets, 0, 2);
    raster.depthBias = ResolveWide(offsetUnits, sheets);
    raster.slopeScaledDepthBias = ResolveValue(offsetFactor, sheets);
    // Unlike the flags above, this is truncated first and must then be positive: 0.5 and -1 both
    // turn clipping off.
    raster.depthClip = ResolveWide(zClip, sheets) > 0 ? 1 : 0;

    GfxStencilState stencil;
    // The masks keep their low 8 bits instead of being clamped, so -1 gives 255 and 256 gives 0.
    stencil.readMask = uint8_t(ResolveWide(stencilReadMask, sheets) & 0xFF);
    stencil.writeMask = uint8_t(ResolveWide(stencilWriteMask, sheets) & 0xFF);
    const ShaderStateStencilOp* front = &stencilOpFront;
    const ShaderStateStencilOp* back = &stencilOpBack;
    // The general ops, once changed from the defaults, stand for both faces with cull mode 0; mode
    // 1 leaves the front face its own ops and mode 2 the back face. The raster state must
    // therefore be resolved first.
    if (!IsDefaultStencilOp(stencilOp))
    {
        front = raster.cullMode == 1 ? &stencilOpFront : &stencilOp;
        back = raster.cullMode == 2 ? &stencilOpBack : &stencilOp;
    }
    const bool frontSet = ResolveStencilFace(*front, sheets, stencil, 0);
    const bool backSet = ResolveStencilFace(*back, sheets, stencil, 1);
    // Stencil is on only if some face differs from the default ops; changed masks alone do not
    // enable it.
    stencil.enabled = frontSet || backSet ? 1 : 0;

    states.blend = device.CreateBlendState(blend);
    states.depth = device.CreateDepthState(depth);
    states.raster = device.CreateRasterState(raster);
    states.stencil = device.CreateStencilState(stencil);
    return states;
}

// The first states stored under a key stay, and later calls do not look at the sheets. The key
// must therefore reflect every property value the states read, as ComputeStateKey's result does.
void ShaderState::AddDeviceStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    for (const ShaderDeviceStates& states : m_DeviceStates)
    {
        if (states.key == key)
            return;
    }
    ShaderDeviceStates states = CreateDeviceStates(material, global);
    states.key = key;
    m_DeviceStates.push_back(states);
}

// An unknown key gives the first stored states, and null comes back only when none are stored. The
// pointer may go stale when more states are added.
const ShaderDeviceStates* ShaderState::FindDeviceStates(uint32_t key) const
{
    for (const ShaderDeviceStates& states : m_DeviceStates)
    {
        if (states.key == key)
            return &states;
    }
    return m_DeviceStates.empty() ? nullptr : &m_DeviceStates.front();
}

// The reference value is no part of the stored device states, so it is resolved for each draw.
// Without a device there are no built-in values to look in, and just the constant is returned.
int ShaderState::ResolveStencilRef(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const
{
    if (!IsGfxDevice())
        return int(GetShaderStateValueConstant(stencilRef));
    return ResolveWide(stencilRef, PropertySheetPair(material, global, DeviceBuiltins()));
}

// Hashes the property values in the order of the names, which are not hashed themselves, so keys
// can be compared only for the same name set. With no names every material shares key 0.
uint32_t ComputeStateKey(const ShaderPropertyNameSet& names, const ShaderPropertySheet* material,
                         const ShaderPropertySheet* global)
{
    if (names.size() == 0)
        return 0;
    // Room for 2000 / 4 = 500 values on the stack; from 501 names on, the heap array is used.
    constexpr size_t kOnStack = 2000 / sizeof(uint32_t);
    uint32_t onStack[kOnStack];
    dynamic_array<uint32_t> onHeap(kMemTempAlloc);
    uint32_t* bits = onStack;
    if (names.size() > kOnStack)
    {
        onHeap.resize_uninitialized(names.size());
        bits = onHeap.data();
    }
    const ShaderPropertySheet* sheets[2] = {material, global};
    size_t count = 0;
    for (int32_t name : names)
    {
        // The material's value comes before the global one, and a name found in neither counts as
        // 0. The raw bits are hashed, so 0.0 and -0.0 give different keys.
        uint32_t value = 0;
        for (const ShaderPropertySheet* sheet : sheets)
        {
            if (sheet == nullptr)
                continue;
            const uint32_t offset = sheet->FindPropertyOffset(name, kShaderPropFloat);
            if (offset == ShaderPropertySheet::kNotFound)
                continue;
            std::memcpy(&value, sheet->GetValueBytes() + offset, sizeof(value));
            break;
        }
        bits[count++] = value;
    }
    return XXH32(bits, count * sizeof(uint32_t), kKeywordHashSeed);
}

// ---- Applying ----

int32_t ShaderPass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material, ShaderPassContext& context,
                              const Shader* shader, int passIndex, GrabTextureTable* grabs,
                              ShaderSubProgram* outVariants[kShaderStageSlotCount],
                              const RenderStateOverride* overrides)
{
    (void)passIndex; // counted, not used
    if (!IsGfxDevice())
        return -1;
    GfxDevice& device = GetGfxDevice();
    // Counted before anything can fail, so grab passes and skipped draws are included in the
    // statistics.
    ++device.GetFrameStats().state.setPassCalls;
    if (m_Kind != kPassNormal)
    {
        if (m_Kind == kPassGrab)
        {
            if (grabs != nullptr)
                ApplyPreparedGrabPass(*this, context, *grabs);
            else
                ApplyGrabPass(*this, context);
        }
        if (outVariants != nullptr)
            std::fill(outVariants, outVariants + kShaderStageSlotCount, nullptr);
        return -1;
    }

    ShaderSubProgram* variants[kShaderStageSlotCount] = {};
    const ShaderState* stateSource = &m_State;
    const ShaderVariantSelection selection = m_State.SelectVariants(shader, context, variants);
    // Returning here leaves outVariants as the caller passed it, whereas a grab pass fills it with
    // nulls.
    if (selection == kVariantsSkipDraw)
        return -1;
    if (selection == kVariantsUseErrorShader)
    {
        // Without the error shader there is nothing sound to draw with: the draw is skipped.
        const Shader* errorShader = Shader::GetDefault();
        const ShaderImpl* runtime = errorShader != nullptr ? errorShader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            return -1;
        const SubShader& sub = runtime->GetSubShader(std::max(0, runtime->GetActiveSubShaderIndex()));
        if (sub.GetPassCount() == 0)
            return -1;
        const ShaderPass& errorPass = *sub.GetPass(0);
        for (int stage = 0; stage < kShaderStageSlotCount; ++stage)
        {
            ShaderProgram* program = errorPass.m_State.GetProgram(stage);
            // The error pass gives its first variant whatever the keywords, so this step cannot
            // fail for want of a match. SelectVariants is not involved, which is why the GPU
            // program has to be made ready here.
            variants[stage] = program != nullptr && program->GetVariantCount() > 0 ? &program->GetVariant(0) : nullptr;
            if (variants[stage] != nullptr)
                variants[stage]->EnsureGpuProgram();
        }
        // The render state comes from the error pass too, so that it fits the programs being
        // bound.
        stateSource = &errorPass.m_State;
    }
    if (outVariants != nullptr)
        std::copy(variants, variants + kShaderStageSlotCount, outVariants);

    // Stage slots count from 1 (vertex); the device's stages from 0.
    const ShaderPropertySheet* global = &context.properties;
    // A threadable device gets the values of all stages written out into one buffer; any other
    // device is given the sheets and reads them itself.
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
    {
        const GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        size_t offsets[kShaderTypeCount] = {};
        size_t bound = 0;
        for (const ShaderSubProgram* variant : variants)
        {
            if (variant != nullptr && variant->parameters != nullptr)
                bound += variant->parameters->GetPreparedSizeBound();
        }
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.reserve(bound);
        for (int stage = kShaderStageVertex; stage < kShaderStageSlotCount; ++stage)
        {
            const ShaderSubProgram* variant = variants[stage];
            if (variant == nullptr)
                continue;
            const int type = stage - kShaderStageVertex;
            programs[type] = variant->program;
            params[type] = variant->parameters;
            // Offsets are kept instead of pointers because the buffer may move while later stages
            // add to it. The pointers are formed only after the last stage has been written.
            offsets[type] = buffer.size();
            if (variant->parameters != nullptr)
                variant->parameters->PrepareValues(material, global, device.GetBuiltinShaderValues(), buffer, 0,
                                                   nullptr, nullptr);
        }
        for (int type = 0; type < kShaderTypeCount; ++type)
        {
            if (params[type] != nullptr)
                values[type] = buffer.data() + offsets[type];
        }
        // The values point into a local buffer that is freed when this function returns, so the
        // device must not read them later.
        threadable->SetShadersThreadable(programs, params, values);
    }
    else
    {
        const ShaderSubProgram* bound[kShaderTypeCount] = {};
        for (int stage = kShaderStageVertex; stage < kShaderStageSlotCount; ++stage)
            bound[stage - kShaderStageVertex] = variants[stage];
        device.SetShadersMainThread(bound, material, global);
    }
    device.ClearMatrixChangeFlags();

    const ShaderSubProgram* vertex = variants[kShaderStageVertex];
    // -1 stands for a missing vertex variant as well as for the early returns above, so the caller
    // cannot tell the two apart by it.
    const int32_t channels = vertex != nullptr ? vertex->m_ChannelMask : -1;

    ShaderDeviceStates fresh;
    const ShaderDeviceStates* states = nullptr;
    if (m_State.HasUndeclaredStateProperty())
    {
        // A property the shader does not declare can change without the material's key noticing.
        fresh = stateSource->CreateDeviceStates(material, global);
        states = &fresh;
    }
    else
    {
        // When no states were prepared, one set is made under key 0 without a material. This keeps
        // the lookup below from returning null, which is then dereferenced; the cast is needed
        // because the source may be the error shader's const pass.
        if (stateSource->GetDeviceStateCount() == 0)
            const_cast<ShaderState*>(stateSource)->AddDeviceStates(0, nullptr, global);
        states = stateSource->FindDeviceStates(stateKey);
    }
    // Worked on as a copy, so the overrides below act on this draw alone and leave the stored
    // states unchanged.
    ShaderDeviceStates applied = *states;
    int stencilReference = stateSource->ResolveStencilRef(material, global);
    if (overrides != nullptr)
    {
        if (overrides->flags & RenderStateOverride::kBlend)
            applied.blend = overrides->blend;
        if (overrides->flags & RenderStateOverride::kDepth)
            applied.depth = overrides->depth;
        if (overrides->flags & RenderStateOverride::kRaster)
            applied.raster = overrides->raster;
        // The reference value goes with the overriding stencil state; the pass's own would belong
        // to other ops.
        if (overrides->flags & RenderStateOverride::kStencil)
        {
            applied.stencil = overrides->stencil;
            stencilReference = overrides->stencilRef;
        }
    }
    device.SetBlendState(applied.blend);
    device.SetDepthState(applied.depth);
    device.SetRasterState(applied.raster);
    // When the context withholds the stencil state, only the reference bits are passed on and the
    // pass's stencil ops are not set.
    if (context.setStencilState)
        device.SetStencilState(applied.stencil, stencilReference);
    else
        device.SetStencilRefBits(stencilReference);
    return channels;
}

// Hashes the pass address, the keyword words and the material values its variants use. Because of
// the address, hashes can be compared only within one run. Without a material just the pass and
// keywords count, and PeekVariant keeps the hashing from creating GPU programs.
uint32_t ShaderPass::ComputeParameterHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* material)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const ShaderPass* self = this;
    // The two copies below fill exactly this size, so no uninitialized byte enters the hash.
    buffer.resize_uninitialized(sizeof(self) + sizeof(keywords.words));
    std::memcpy(buffer.data(), &self, sizeof(self));
    std::memcpy(buffer.data() + sizeof(self), keywords.words, sizeof(keywords.words));
    for (int stage = 0; stage < kShaderStageSlotCount && material != nullptr; ++stage)
    {
        ShaderProgram* program = m_State.GetProgram(stage);
        const ShaderSubProgram* variant = program != nullptr ? program->PeekVariant(keywords) : nullptr;
        if (variant != nullptr && variant->parameters != nullptr)
            variant->parameters->PrepareValues(*material, buffer);
    }
    return XXH32(buffer.data(), buffer.size(), kKeywordHashSeed);
}
