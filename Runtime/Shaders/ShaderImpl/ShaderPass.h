#pragma once
// One pass of a runtime shader: a normal pass that draws with its state and stage programs, or a
// grab pass that copies the screen into a texture. Passes are shared by reference count between a
// shader's sub-shaders, the sub-shaders copied from it as a fallback and the use-pass entries of
// other shaders; the last Release destroys the pass.
//
//   ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);   // count 1
//   subShader.AddPass(pass);                                                          // takes it
#include <cstdint>
#include <map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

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
    // reported with the shader's and the pass's names); use-pass entries never are.
    static bool IsSupported(const ShaderPass& pass, const char* shaderName);

    core::string m_Name{kMemString};
    ShaderTagMap m_Tags;
    // The texture a grab pass fills; -1 is the default "_GrabTexture".
    FastPropertyName m_GrabTextureName;
    // Bit s set for every stage s that has a program.
    uint32_t m_ProgramStages = 0;
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;

private:
    Kind m_Kind;
    int32_t m_PassType = kPassAlways;
    uint32_t m_Flags = 0;
    int32_t m_RefCount = 1;
};
