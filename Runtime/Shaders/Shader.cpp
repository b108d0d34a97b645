/*
 * Turns a stored shader into a runtime shader that can draw, and keeps a fallback for shaders that
 * have none. Transfer fills the parsed form and decompresses one platform's programs,
 * AwakeOnLoadingThread marks the build as pending, and AwakeFromLoad builds the ShaderImpl, frees
 * the stored data and runs PostBuild. The statics hold the error shader, the clear shader and the
 * default runtime shader. Many Shader objects may point to that default at once, so code that
 * deletes an m_Shader compares it with the default first. Shaders queued for pruning are trimmed
 * later, in one pass, by PruneQueued.
 */
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/ShaderBatchingAnalysis.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderBuild.h"
#include "Runtime/Shaders/ShaderCompilerPlatform.h"
#include "Runtime/Shaders/ShaderImpl/RuntimeShaderWarmupSource.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Compression/Compression.h"

namespace
{
const char* const kErrorShaderName = "Internal-ErrorShader.shader";
const char* const kClearShaderName = "Internal-Clear.shader";
constexpr int kNullRenderer = 4;
// The largest int32_t, so no LOD value can exceed it.
constexpr int32_t kNoLODLimit = 2147483647;

Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;
// Shared by every shader that fell back on it. The error shader's m_Shader is the same object, yet
// destroying that shader leaves it alive; it is deleted by UnloadDefault or
// ReplaceDefaultRuntimeShader.
ShaderImpl* s_DefaultRuntimeShader = nullptr;
int32_t s_GlobalMaximumLOD = kNoLODLimit;
bool s_GlobalMaximumLODSet = false;
// Holds instance IDs rather than pointers, because a shader may be destroyed between being queued
// and being pruned.
typedef std::vector<int32_t, stl_allocator<int32_t, kMemShaderId>> PruningQueue;
// Made with the class and freed with it, so that nothing of it outlives the memory manager.
PruningQueue* s_PruningQueue = nullptr;

Shader* FindBuiltinShader(const char* name)
{
    return static_cast<Shader*>(GetBuiltinResources().GetResource(TypeOf<Shader>(), name));
}

void LoadErrorShader()
{
    Shader::LoadDefault();
}

// Graphics shutdown: every material's runtime view is emptied before the device and the default
// runtime shader go.
void ReleaseGraphicsShaderData()
{
    Material::ClearAllSharedDataForShutdown();
    Shader::UnloadDefault();
}

// The engine's graphics start-up loads the error shader and its clean-up forgets the built-in
// shaders from the moment the class is set up.
void InitializeShaderClass()
{
    // An existing queue is kept, so running this twice neither leaks it nor loses queued IDs.
    if (s_PruningQueue == nullptr)
        s_PruningQueue = TEVRA_NEW(PruningQueue, kMemShader)();
    SetErrorShaderCalls(&LoadErrorShader, &ReleaseGraphicsShaderData);
    InstallRuntimeShaderWarmupSource();
}

void CleanupShaderClass()
{
    Shader::UnloadDefault();
    UninstallRuntimeShaderWarmupSource();
    SetErrorShaderCalls(nullptr, nullptr);
    TEVRA_DELETE(s_PruningQueue, kMemShader);
    // With the pointer null, QueueForPruning and PruneQueued do nothing instead of touching freed
    // memory.
    s_PruningQueue = nullptr;
}

int CurrentRenderer()
{
    // Without a device the Null renderer is reported, which makes SelectShaderBlobPart take part 0
    // without looking for a platform.
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kNullRenderer;
}

// Takes the first match in sub-shader order, then pass order. The index counts within the pass's
// own sub-shader: if sub-shader 0 has three passes without the tag and the second pass of
// sub-shader 1 has it, index is 1, not 4. A miss also gives index 0, so callers must test the
// returned pointer.
ShaderPass* FindShadowCasterPass(const ShaderImpl* impl, uint32_t& index)
{
    index = 0;
    if (impl == nullptr)
        return nullptr;
    for (int s = 0; s < impl->GetSubShaderCount(); ++s)
    {
        const SubShader& subShader = impl->GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            ShaderPass* pass = subShader.GetPass(p);
            if (FindShaderTag(pass->m_Tags, kTagLightMode) == kTagShadowCaster)
            {
                index = uint32_t(p);
                return pass;
            }
        }
    }
    return nullptr;
}

typedef std::vector<PPtr<Shader>> StoredDependencies;
typedef std::vector<std::pair<core::string, PPtr<Texture>>> StoredTextures;

template <class TransferFunction>
inline constexpr bool kIsTypeTreeGenerate = std::is_same_v<TransferFunction, TypeTreeGenerate>;

template <class TransferFunction>
void TransferTextureMap(TransferFunction& transfer, StoredTextures& pairs)
{
    // The type tree needs only the shape of one element, so the array is described by hand with
    // size 0 and named "map", although the other transfers pass a vector of pairs.
    if constexpr (kIsTypeTreeGenerate<TransferFunction>)
    {
        transfer.BeginTransfer("m_NonModifiableTextures", "map", kMetaNone);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        StoredTextures::value_type element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        transfer.TransferIgnoringStoredType(pairs, "m_NonModifiableTextures");
    else
        transfer.Transfer(pairs, "m_NonModifiableTextures");
}
} // namespace

uint32_t SelectShaderBlobPart(const StoredShaderPrograms::Numbers& platforms, int renderer)
{
    if (renderer == kNullRenderer)
        return 0;
    const uint32_t wanted = uint32_t(GetShaderCompilerPlatform(renderer));
    for (size_t i = 0; i < platforms.size(); ++i)
    {
        if (platforms[i] == wanted)
            return uint32_t(i);
    }
    TEVRA_LOG_ERROR("Desired shader compiler platform %u is not available in shader blob", wanted);
    // Part 0 is returned even when platforms is empty, so the result is not proof that the part
    // exists. DecompressShaderBlobPart checks it against the directory arrays.
    return 0;
}

namespace
{
// The most bytes a block of the decompressor's kind can decode to from compressed bytes. An LZ4
// sequence spends at least one byte per 255 bytes of match length. LZMA's range coder spends at
// least 0.022 bits on a decision (its probabilities stop at 2017/2048) and its densest match, a
// repeat of 273 bytes, takes fourteen decisions: about 7100 bytes per input byte, 8192 with room.
uint64_t MaxDecompressedSize(CompressionType kind, uint64_t compressed)
{
    // The lengths come from 32-bit fields, so even the factor 8192 stays far below the 64-bit
    // limit. Kinds without a case are taken not to expand at all.
    switch (kind)
    {
        case kCompressionLz4:
        case kCompressionLz4HC: return compressed * 255;
        case kCompressionLzma: return compressed * 8192;
        default: return compressed;
    }
}
} // namespace

void DecompressShaderBlobPart(IDecompressor& decompressor, const StoredShaderPrograms& programs, uint32_t index,
                              Shader::Blob& blob)
{
    // The directory arrays are stored separately and may differ in length, so each is checked
    // before any is indexed.
    FAIL_IF(index >= programs.offsets.size() || index >= programs.compressedLengths.size() ||
                index >= programs.decompressedLengths.size(),
            "Shader program part %u is missing from the blob directory (%zu offsets, %zu compressed and %zu "
            "decompressed lengths)",
            index, programs.offsets.size(), programs.compressedLengths.size(), programs.decompressedLengths.size());
    const uint64_t offset = programs.offsets[index];
    const uint64_t compressed = programs.compressedLengths[index];
    const uint32_t decompressed = programs.decompressedLengths[index];
    // This comes before the range check, so an empty part is accepted without an error whatever
    // its offset says.
    if (compressed == 0 || decompressed == 0)
        return;
    // The offset is tested first so that the subtraction cannot wrap below zero. In a blob of 100
    // bytes, 10 bytes at offset 90 pass, while 11 bytes at 90 are refused.
    FAIL_IF(offset >= programs.compressedBlob.size() || compressed > programs.compressedBlob.size() - offset,
            "Shader program part %u (%llu bytes at %llu) lies outside the compressed blob of %zu bytes", index,
            static_cast<unsigned long long>(compressed), static_cast<unsigned long long>(offset),
            programs.compressedBlob.size());
    // Checked before the resize, so that a corrupt length cannot cause a huge allocation. For an
    // LZ4 decompressor, 16 compressed bytes allow at most 16 * 255 = 4080, and a claim of 4081 is
    // refused.
    FAIL_IF(decompressed > MaxDecompressedSize(decompressor.GetCompressionType(), compressed),
            "Shader program part %u claims %u decompressed bytes, more than its %llu compressed bytes can hold",
            index, decompressed, static_cast<unsigned long long>(compressed));
    blob.resize(decompressed);
    size_t sourceSize = size_t(compressed);
    // Goes in as the room in the blob and is read back as the number of bytes written.
    size_t produced = decompressed;
    const bool decoded = decompressor.Decompress(programs.compressedBlob.data() + offset, &sourceSize, blob.data(),
                                                 &produced);
    // A short result counts as a failure too. Clearing the blob leaves no half-filled part behind,
    // so GetBinaryData then answers false for every index.
    if (!decoded || produced != decompressed)
    {
        blob.clear();
        TEVRA_LOG_ERROR("Shader program part %u decompressed to %zu bytes instead of %u", index,
                        decoded ? produced : size_t(0), decompressed);
    }
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_ShaderName(kMemString)
{
    // A new shader starts on the default runtime shader, and AwakeOnLoadingThread later recognises
    // an unbuilt shader by exactly this pointer.
    m_Shader = s_DefaultRuntimeShader;
    // The limit is reset once, by the first shader made while there is no default runtime shader.
    // UnloadDefault clears the flag so that the next start-up resets it again.
    if (m_Shader == nullptr && !s_GlobalMaximumLODSet)
    {
        s_GlobalMaximumLOD = kNoLODLimit;
        s_GlobalMaximumLODSet = true;
    }
    CreateLocalKeywordSpace(m_KeywordSpace, GetGlobalKeywordMap());
    m_ParsedForm = TEVRA_NEW(SerializedShader, kMemShader)();
    // PostBuild is main-thread work, so a shader created on the loading thread gets it later from
    // AwakeFromLoad.
    if (mode != kCreateObjectFromLoadingThread)
        PostBuild();
}

Shader::~Shader()
{
    // CleanupBeforeDestroy forgets the statics and frees the parsed form as well; the runtime
    // shader is released there and not here.
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
    FreeParsedForm();
    TEVRA_DELETE(m_ProgramsForWriting, kMemShader);
}

void Shader::FreeParsedForm()
{
    TEVRA_DELETE(m_ParsedForm, kMemShader);
    // Several paths free the form, so the pointer must be reset to keep a later call from deleting
    // it twice. Null also tells a writing Transfer that the source data is gone.
    m_ParsedForm = nullptr;
}

void Shader::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // Materials drawing with this shader draw with the error shader until they are rebuilt.
    Material::OnShaderUnloaded(this);
    // The default runtime shader goes with the graphics shutdown, even the error shader's own.
    if (m_Shader != nullptr && m_Shader != s_DefaultRuntimeShader)
        TEVRA_DELETE(m_Shader, kMemShader);
    m_Shader = nullptr;
    // The pass belongs to the runtime shader, so this pointer must not outlive it.
    m_ShadowCasterPass = nullptr;
    FreeParsedForm();
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
}

void Shader::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    // When no default exists yet both pointers are null, and the shader is still marked for its
    // build.
    if (m_Shader == s_DefaultRuntimeShader)
    {
        m_Shader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_BuildPending = true;
    }
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A shader that is awakened again keeps its runtime shader. Its parsed form went with the
    // first build, so building again would only put it on the default.
    if (!m_BuildPending && m_Shader != nullptr)
        return;
    BuildFromParsedForm();
    PostBuild();
}

const char* Shader::GetShaderName() const
{
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        return m_ParsedForm->m_Name.c_str();
    return m_ShaderName.c_str();
}

void Shader::SetName(const char* name)
{
    Super::SetName(name);
    m_ShaderName = name != nullptr ? name : "";
}

void Shader::BuildFromParsedForm()
{
    m_BuildPending = false;
    // Only a runtime shader of its own may be deleted here, since other shaders may be drawing
    // with the default.
    if (m_Shader != s_DefaultRuntimeShader)
    {
        TEVRA_DELETE(m_Shader, kMemShader);
        m_Shader = nullptr;
    }
    // The name has to be copied before the parsed form is freed, because GetShaderName falls back
    // on m_ShaderName from then on.
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        m_ShaderName = m_ParsedForm->m_Name;
    ShaderImpl* built = nullptr;
    if (m_ParsedForm != nullptr)
        built = BuildShaderImpl(*m_ParsedForm, m_Dependencies, m_ShaderIsBaked, this);
    // Freed even when the build gave nothing, so a failed shader cannot be built again without
    // being read again.
    FreeParsedForm();
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    // Pointers handed out by GetBinaryData are invalid from here on.
    Blob().swap(m_DecompressedBlob);
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (built != nullptr)
    {
        m_Shader = built;
        return;
    }
    ConsolePrintf("WARNING: Shader ");
    ConsolePrintf("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
    m_Shader = s_DefaultRuntimeShader;
}

ShaderPass* Shader::PostBuild()
{
    if (m_Shader == nullptr)
    {
        m_ShadowCasterPassIndex = 0;
        m_ShadowCasterPass = nullptr;
        return nullptr;
    }
    m_Shader->PostLoad(*this);
    // The default is shared, so a shader that merely falls back on it does not analyse it.
    if (m_Shader != s_DefaultRuntimeShader)
        AnalyseShaderBatching(*m_Shader);
    m_ShadowCasterPass = FindShadowCasterPass(m_Shader, m_ShadowCasterPassIndex);
    return m_ShadowCasterPass;
}

void Shader::SetRuntimeShader(ShaderImpl* runtime)
{
    // Passing the runtime shader it already has is harmless: the last test keeps it from being
    // deleted and then stored.
    if (m_Shader != nullptr && m_Shader != s_DefaultRuntimeShader && m_Shader != runtime)
        TEVRA_DELETE(m_Shader, kMemShader);
    m_Shader = runtime;
    // The error shader's old runtime shader is usually the default, which the test above spared.
    // ReplaceDefaultRuntimeShader moves its other users to the new one and then deletes it.
    if (s_ErrorShader == this)
        ReplaceDefaultRuntimeShader(runtime);
}

void Shader::ReplaceDefaultRuntimeShader(ShaderImpl* runtime)
{
    ShaderImpl* previous = s_DefaultRuntimeShader;
    s_DefaultRuntimeShader = runtime;
    // If the same object is passed again there is nothing to move, and going on would delete the
    // default just installed.
    if (previous == nullptr || previous == runtime)
        return;
    // The error shader that owned it was destroyed; the shaders that still draw with it move on.
    dynamic_array<Object*> shaders(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Shader>(), shaders, false);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->m_Shader != previous)
            continue;
        shader->m_Shader = runtime;
        // The old pass belongs to the object deleted below, so pass and index are found again in
        // the new one. All users must be moved before that delete.
        shader->m_ShadowCasterPass = FindShadowCasterPass(runtime, shader->m_ShadowCasterPassIndex);
    }
    TEVRA_DELETE(previous, kMemShader);
}

bool Shader::IsSupported() const
{
    // The error shader itself answers false once its runtime shader has become the default.
    return m_Shader != s_DefaultRuntimeShader;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_Shader != nullptr ? m_Shader->GetActiveSubShaderIndex() : 0;
}

ShaderPass* Shader::GetShadowCasterPassToUse(int subShader, uint32_t& passIndex) const
{
    passIndex = 0;
    if (m_Shader == nullptr || subShader < 0 || subShader >= m_Shader->GetSubShaderCount())
        return nullptr;
    const SubShader& sub = m_Shader->GetSubShader(subShader);
    if (!sub.m_CastsShadows)
        return nullptr;
    // A negative index means the sub-shader has no pass of its own. The shader-wide pass returned
    // below may then lie in another sub-shader, and passIndex counts within that one.
    if (sub.m_ShadowCasterPassIndex >= 0 && sub.m_ShadowCasterPassIndex < sub.GetPassCount())
    {
        passIndex = uint32_t(sub.m_ShadowCasterPassIndex);
        return sub.GetPass(sub.m_ShadowCasterPassIndex);
    }
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int Shader::GetSubShaderWithTagValue(int32_t tag, int32_t value) const
{
    if (m_Shader == nullptr)
        return -1;
    for (int i = 0; i < m_Shader->GetSubShaderCount(); ++i)
    {
        const ShaderTagMap& tags = m_Shader->GetSubShader(i).m_Tags;
        auto found = tags.find(tag);
        // A missing tag never matches, not even when the value asked for is 0.
        if (found != tags.end() && found->second == value)
            return i;
    }
    return -1;
}

bool FindShaderBlobEntry(const uint8_t* part, size_t partSize, uint32_t index, const uint8_t*& data, uint32_t& size)
{
    data = nullptr;
    size = 0;
    // Sums are done in 64 bits so they cannot wrap. In 32 bits, offset 4294967295 plus length 16
    // would give 15 and pass the end check.
    const uint64_t total = partSize;
    if (part == nullptr || total < 4)
        return false;
    uint32_t count = 0;
    memcpy(&count, part, 4);
    if (index >= count)
        return false;
    // The count takes 4 bytes and each entry 8. With two entries, entry 1 starts at 4 + 8 = 12, so
    // the part needs at least 20 bytes. Entry offsets count from the start of the part, not from
    // the end of the directory.
    const uint64_t directoryEntry = 4 + uint64_t(index) * 8;
    if (directoryEntry + 8 > total)
        return false;
    uint32_t offset = 0, length = 0;
    memcpy(&offset, part + directoryEntry, 4);
    memcpy(&length, part + directoryEntry + 4, 4);
    if (uint64_t(offset) + length > total)
        return false;
    data = part + offset;
    size = length;
    return true;
}

bool Shader::GetBinaryData(uint32_t index, const uint8_t*& data, uint32_t& size) const
{
    // The data returned points into the blob and lasts only until BuildFromParsedForm releases it.
    return FindShaderBlobEntry(m_DecompressedBlob.data(), m_DecompressedBlob.size(), index, data, size);
}

void Shader::SetStoredProgramsForWriting(const StoredShaderPrograms& programs)
{
    // The programs are copied into an object of the shader's own, which later calls overwrite and
    // the destructor frees.
    if (m_ProgramsForWriting == nullptr)
        m_ProgramsForWriting = TEVRA_NEW(StoredShaderPrograms, kMemShader)();
    *m_ProgramsForWriting = programs;
}

void Shader::ReadStoredPrograms(StoredShaderPrograms& programs)
{
    // A shader stored without programs is not an error, and leaving here avoids the
    // missing-platform message.
    if (programs.platforms.empty())
        return;
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    const uint32_t part = SelectShaderBlobPart(programs.platforms, CurrentRenderer());
    DecompressShaderBlobPart(*decompressor, programs, part, m_DecompressedBlob);
    DestroyDecompressor(decompressor, kMemTempAlloc);
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping visits references only, so it works after the build, when the parsed form is gone.
    // Dependencies are kept as bare IDs and are wrapped in a PPtr so that the transfer sees them
    // as references.
    if constexpr (TransferFunction::IsRemapping())
    {
        for (int32_t& id : m_Dependencies)
        {
            PPtr<Shader> reference = PPtr<Shader>::FromInstanceID(id);
            transfer.Transfer(reference, "data");
            if (transfer.WritesBackReferences())
                id = reference.GetInstanceID();
        }
        for (auto& entry : m_NonModifiableTextures)
            transfer.Transfer(entry.second, "second");
        return;
    }
    else
    {
        if constexpr (TransferFunction::IsWriting())
        {
            // The form is freed by the build, so writing a built shader finds none. An empty one
            // takes its place so that the steps below have something to write.
            if (m_ParsedForm == nullptr)
            {
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                       "Trying to clone shader (%s) at runtime.\nAs we unload shader source data after "
                                       "loading it, we cannot create a copy, so error shader will be used instead.",
                                       GetShaderName());
                m_ParsedForm = TEVRA_NEW(SerializedShader, kMemShader)();
            }
            // The stored tables must be filled in before the form is transferred. Reading does the
            // reverse, after the transfer.
            for (SerializedSubShader& subShader : m_ParsedForm->m_SubShaders)
            {
                for (SerializedPass& pass : subShader.m_Passes)
                    WriteStoredKeywordAndNameTables(pass, m_KeywordSpace);
            }
        }
        if constexpr (TransferFunction::IsReading())
        {
            if (m_ParsedForm == nullptr)
                m_ParsedForm = TEVRA_NEW(SerializedShader, kMemShader)();
        }
        // Stands in when a transfer that neither reads nor writes finds the form already freed.
        SerializedShader scratch;
        SerializedShader& form = m_ParsedForm != nullptr ? *m_ParsedForm : scratch;
        transfer.Transfer(form, "m_ParsedForm");
        if constexpr (TransferFunction::IsReading())
        {
            for (SerializedSubShader& subShader : form.m_SubShaders)
            {
                for (SerializedPass& pass : subShader.m_Passes)
                    ReadStoredKeywordAndNameTables(pass, m_KeywordSpace);
            }
        }

        // Local on purpose: the compressed programs of all platforms go when Transfer ends, and
        // only the decompressed part stays in the shader.
        StoredShaderPrograms programs;
        if constexpr (TransferFunction::IsWriting())
        {
            if (m_ProgramsForWriting != nullptr)
                programs = *m_ProgramsForWriting;
        }
        // The order of these transfers and the Align after each array are the stored layout.
        // Reading and writing share them, so a change here makes existing data unreadable.
        transfer.Transfer(programs.platforms, "platforms");
        transfer.Align();
        transfer.Transfer(programs.offsets, "offsets");
        transfer.Align();
        transfer.Transfer(programs.compressedLengths, "compressedLengths");
        transfer.Align();
        transfer.Transfer(programs.decompressedLengths, "decompressedLengths");
        transfer.Align();
        transfer.Transfer(programs.compressedBlob, "compressedBlob");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // After a read error the arrays may be incomplete, so nothing is decompressed from
            // them.
            if (!transfer.HasError())
                ReadStoredPrograms(programs);
        }

        StoredDependencies dependencies;
        if constexpr (TransferFunction::IsWriting())
        {
            for (int32_t id : m_Dependencies)
                dependencies.push_back(PPtr<Shader>::FromInstanceID(id));
        }
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // Reading into a shader that already has dependencies replaces them instead of adding
            // to them.
            m_Dependencies.clear();
            for (const PPtr<Shader>& reference : dependencies)
                m_Dependencies.push_back(reference.GetInstanceID());
        }

        StoredTextures textures;
        if constexpr (TransferFunction::IsWriting())
            textures.assign(m_NonModifiableTextures.begin(), m_NonModifiableTextures.end());
        TransferTextureMap(transfer, textures);
        if constexpr (TransferFunction::IsReading())
        {
            // A repeated name keeps its first texture.
            m_NonModifiableTextures.clear();
            for (const auto& pair : textures)
                m_NonModifiableTextures.emplace(pair.first, pair.second);
        }

        // A copy, so that writing can store true without changing the shader being written.
        bool baked = m_ShaderIsBaked;
        // A written shader names its shaders through its dependencies only.
        if constexpr (TransferFunction::IsWriting())
            baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            m_ShaderIsBaked = baked;
    }
}

Shader* Shader::GetDefault()
{
    // A failed lookup leaves the static null, so the next call tries again.
    if (s_ErrorShader == nullptr)
    {
        s_ErrorShader = FindBuiltinShader(kErrorShaderName);
        if (s_ErrorShader != nullptr)
            ReplaceDefaultRuntimeShader(s_ErrorShader->m_Shader);
    }
    return s_ErrorShader;
}

Shader* Shader::GetDefaultCached()
{
    // Never starts a lookup, so it is null until GetDefault has succeeded.
    return s_ErrorShader;
}

Shader* Shader::LoadDefault()
{
    return GetDefault();
}

Shader* Shader::GetClearShader()
{
    if (s_ClearShader == nullptr)
        s_ClearShader = FindBuiltinShader(kClearShaderName);
    return s_ClearShader;
}

void Shader::UnloadDefault()
{
    if (s_DefaultRuntimeShader != nullptr)
        TEVRA_DELETE(s_DefaultRuntimeShader, kMemShader);
    // The error shader pointed at the object just deleted. With a null m_Shader, its cleanup will
    // not delete it a second time.
    if (s_ErrorShader != nullptr)
        s_ErrorShader->m_Shader = nullptr;
    // Looked up again (the same loaded object) by the next start-up's GetDefault.
    s_ErrorShader = nullptr;
    s_DefaultRuntimeShader = nullptr;
    s_GlobalMaximumLODSet = false;
    s_ClearShader = nullptr;
}

ShaderImpl* Shader::GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader;
}

void Shader::QueueForPruning(const Shader* shader)
{
    // A null shader queues 0. The queue is then not empty, so PruneQueued still reaches its final
    // call to the materials.
    if (s_PruningQueue != nullptr)
        s_PruningQueue->push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::PruneQueued()
{
    // Runs after every camera: nothing queued, nothing to tell the materials.
    if (s_PruningQueue == nullptr || s_PruningQueue->empty())
        return;
    for (int32_t id : *s_PruningQueue)
    {
        // The type is checked when the ID is resolved, and IDs that no longer give a shader are
        // skipped. A shader queued twice is harmless: if the first turn put it on the default, the
        // second skips it.
        Shader* shader = DynamicObjectCast<Shader>(static_cast<Object*>(PPtr<Object>::FromInstanceID(id)));
        if (shader == nullptr || shader->m_Shader == nullptr || shader->m_Shader == s_DefaultRuntimeShader)
            continue;
        shader->m_Shader->RemoveUnsupportedSubShaders();
        shader->m_Shader->DestroyRemovedSubShaders();
        // The remembered pass may have gone with its sub-shader, so it is looked up again. A null
        // one stays null, since removing sub-shaders cannot add a pass.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->m_ShadowCasterPass = FindShadowCasterPass(shader->m_Shader, shader->m_ShadowCasterPassIndex);
        if (shader->m_Shader->GetSubShaderCount() == 0)
        {
            // Its materials keep it: it now draws with the error shader's runtime shader.
            TEVRA_DELETE(shader->m_Shader, kMemShader);
            shader->m_Shader = s_DefaultRuntimeShader;
            shader->m_ShadowCasterPass = nullptr;
            shader->m_ShadowCasterPassIndex = 0;
        }
    }
    s_PruningQueue->clear();
    // The materials drop what they built from the sub-shaders that are gone.
    Material::OnShaderUnloaded(nullptr);
}

int32_t Shader::GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD;
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Shader, 48, kTypeNoFlags, &InitializeShaderClass, nullptr, &CleanupShaderClass)
IMPLEMENT_OBJECT_SERIALIZE(Shader)

