#pragma once
// The shader asset: read from its stored form (the parsed form and the compressed programs of
// every compiler platform, of which only the running device's are decompressed), then built into
// its runtime shader when it is awakened, after which the stored form is gone. Every shader that
// was not built, could not be built or lost all its sub-shaders draws with the error shader's
// runtime shader ("Internal-ErrorShader.shader" of the built-in resources).
//
//   Shader* shader = FindShaderByName("Tevra/Unlit");    // null when the script mapper lacks it
//   ShaderImpl* runtime = shader->GetRuntimeShader();    // the error shader's when unsupported
//   const uint8_t* entry; uint32_t size;
//   if (shader->GetBinaryData(blobIndex, entry, size))   // a program entry, before the build
//       ...
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"

class ShaderImpl;
class ShaderPass;
class Texture;
struct SerializedShader;
class IDecompressor;

// The compressed programs as stored: part i holds the programs of compiler platform platforms[i],
// compressedLengths[i] bytes of compressedBlob from offsets[i], decompressedLengths[i] bytes once
// decompressed.
struct StoredShaderPrograms
{
    typedef std::vector<uint32_t, stl_allocator<uint32_t, kMemShaderId>> Numbers;
    Numbers platforms;
    Numbers offsets;
    Numbers compressedLengths;
    Numbers decompressedLengths;
    std::vector<uint8_t, stl_allocator<uint8_t, kMemShaderId>> compressedBlob;
};

class Shader : public NamedObject
{
    DECLARE_OBJECT_CLASS(Shader, NamedObject)

    typedef std::vector<int32_t, stl_allocator<int32_t, kMemShaderId>> DependencyIDs;
    typedef std::map<core::string, PPtr<Texture>, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, PPtr<Texture>>, kMemShaderId>>
        TextureMap;
    typedef std::vector<uint8_t, stl_allocator<uint8_t, kMemShaderId>> Blob;

    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    // Destroys the runtime shader (unless it is the error shader's) and the parsed form; a
    // remembered built-in shader is forgotten.
    void CleanupBeforeDestroy() override;
    // Loading thread: a shader that still has the error shader's runtime shader waits for its
    // build.
    void AwakeOnLoadingThread() override;
    // Main thread: builds a shader whose build is pending (or that never got a runtime shader).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The parsed form's name when it has one, else the name set on the shader.
    const char* GetShaderName() const;
    const char* GetName() const override { return GetShaderName(); }
    void SetName(const char* name) override;

    // Builds the runtime shader from the parsed form, then frees the parsed form and the program
    // blob. A build that yields nothing leaves the shader on the error shader's runtime shader.
    void BuildFromParsedForm();
    // Main-thread analysis after a build; gives the shader-wide shadow-caster pass (or null).
    ShaderPass* PostBuild();
    bool IsBuildPending() const { return m_BuildPending; }

    ShaderImpl* GetRuntimeShader() const { return m_Shader; }
    // Hands the shader a runtime shader it owns from now on (the build, and tests).
    void SetRuntimeShader(ShaderImpl* runtime);
    bool IsSupported() const;
    int GetActiveSubShaderIndex() const;
    // The pass to draw that sub-shader's shadows with (its own, or the shader-wide one), or null.
    ShaderPass* GetShadowCasterPassToUse(int subShader, uint32_t& passIndex) const;
    // The first sub-shader whose tag has exactly that value, or -1.
    int GetSubShaderWithTagValue(int32_t tag, int32_t value) const;

    // Program entry index of the decompressed programs: false when there are none, the index is
    // out of range, or the directory or the entry reach past the end.
    bool GetBinaryData(uint32_t index, const uint8_t*& data, uint32_t& size) const;
    const Blob& GetDecompressedBlob() const { return m_DecompressedBlob; }

    // Null once the runtime shader was built.
    SerializedShader* GetParsedForm() const { return m_ParsedForm; }
    ShaderLocalKeywordSpace& GetKeywordSpace() { return m_KeywordSpace; }
    DependencyIDs& GetDependencies() { return m_Dependencies; }
    const TextureMap& GetNonModifiableTextures() const { return m_NonModifiableTextures; }
    TextureMap& GetNonModifiableTextures() { return m_NonModifiableTextures; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    // For tools that write shaders: the compressed programs the next write stores. The player
    // never writes programs (they are not kept after reading).
    void SetStoredProgramsForWriting(const StoredShaderPrograms& programs);

    // The error shader (looked up on the first call, remembered), or null when the built-in
    // resources cannot give it. Its runtime shader becomes the default one.
    static Shader* GetDefault();
    static Shader* GetDefaultCached();
    static Shader* LoadDefault();
    // "Internal-Clear.shader", found the same way without touching the default runtime shader.
    static Shader* GetClearShader();
    // Graphics shutdown: the default runtime shader is destroyed and the built-ins forgotten.
    static void UnloadDefault();
    static ShaderImpl* GetDefaultRuntimeShader();
    // A shader one of whose passes failed for good at draw time: after the camera's rendering
    // PruneQueued drops the sub-shaders it cannot run, and one left with none draws with the error
    // shader's runtime shader. Main thread.
    static void QueueForPruning(const Shader* shader);
    static void PruneQueued();
    static int32_t GetGlobalMaximumLOD();

private:
    // Makes runtime the default runtime shader. An earlier default that outlived its error shader
    // is destroyed, and every shader that drew with it draws with the new one.
    static void ReplaceDefaultRuntimeShader(ShaderImpl* runtime);
    void ReadStoredPrograms(StoredShaderPrograms& programs);
    void FreeParsedForm();

    ShaderImpl* m_Shader = nullptr;
    ShaderPass* m_ShadowCasterPass = nullptr;
    uint32_t m_ShadowCasterPassIndex = 0;
    core::string m_ShaderName;
    Blob m_DecompressedBlob;
    DependencyIDs m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_BuildPending = false;
    SerializedShader* m_ParsedForm = nullptr;
    TextureMap m_NonModifiableTextures;
    ShaderLocalKeywordSpace m_KeywordSpace;
    StoredShaderPrograms* m_ProgramsForWriting = nullptr;
};

// The part of a shader's stored programs to decompress for the renderer: the Null renderer (4)
// takes part 0; any other takes the first part of its compiler platform, or part 0 after the
// error "Desired shader compiler platform %u is not available in shader blob".
uint32_t SelectShaderBlobPart(const StoredShaderPrograms::Numbers& platforms, int renderer);
// Decompresses part index into blob. The part must be listed in all four directory arrays, lie
// inside the compressed blob and decompress to exactly its stated length; otherwise the blob
// stays empty and the error says why. Zero lengths leave the blob untouched.
void DecompressShaderBlobPart(IDecompressor& decompressor, const StoredShaderPrograms& programs, uint32_t index,
                              Shader::Blob& blob);

// Entry index of a decompressed program part (entry count, then offset and size of each entry):
// false when the part is too short, the index is not below the count, or the directory or the
// entry reach past the part's end.
bool FindShaderBlobEntry(const uint8_t* part, size_t partSize, uint32_t index, const uint8_t*& data, uint32_t& size);

