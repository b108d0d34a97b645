#pragma once
// The runtime form of a shader: its sub-shaders in priority order, which of them is active and
// which serves each render path, the render queue, and the flags read from tags. A Shader owns
// one; shaders that have none draw with the error shader's.
//
//   impl->PostLoad(shader);                       // after building and after loading
//   int32_t queue = impl->GetSubShaderRenderQueue(impl->GetActiveSubShaderIndex());
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Shaders/ShaderImpl/BatchingBindings.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

class Shader;
class ShaderPropertySheet;

class ShaderImpl
{
public:
    typedef std::vector<SubShader*, stl_allocator<SubShader*, kMemShaderId>> SubShaders;
    typedef std::vector<int32_t, stl_allocator<int32_t, kMemShaderId>> DependencyIDs;

    ShaderImpl();
    ShaderImpl(const ShaderImpl&) = delete;
    ShaderImpl& operator=(const ShaderImpl&) = delete;
    ~ShaderImpl();

    // Appends a sub-shader the runtime shader owns from now on.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[size_t(index)]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    // The sub-shader serving render path i (0 vertex-lit ... 5 motion vectors), or -1.
    int GetRenderPathSubShader(int path) const { return m_RenderPathSubShader[path]; }
    int32_t GetRenderQueue() const { return m_RenderQueue; }
    // That sub-shader's queue, or the shader's when it has none of its own.
    int32_t GetSubShaderRenderQueue(int index) const;
    // The value ID of a sub-shader tag: the active sub-shader's, or the first sub-shader's that
    // has it; 0 when none has.
    int32_t GetTag(int32_t tag, bool activeOnly) const;
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    int32_t GetDisableBatching() const { return m_DisableBatching; }
    bool IsAnyLit() const { return m_AnyLit; }

    // The analysis after building and loading.
    void PostLoad(const Shader& shader);
    // The end of a build, in this order: the fallback's sub-shaders appended (as copies that
    // share its passes), then the dependencies checked and the unsupported sub-shaders dropped.
    // Shaders are found by name among dependencies (and, unless baked, through the shaders the
    // engine knows, whose IDs are added to dependencies); messages name the shader being built.
    void AddFallbackSubShaders(const char* shaderName, DependencyIDs& dependencies, bool baked);
    void ResolveDependencies(const char* shaderName, DependencyIDs& dependencies, bool baked);
    // The shader's declared property defaults (one reference held by the runtime shader), or null.
    ShaderPropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    // Takes over the caller's reference.
    void SetDefaultProperties(ShaderPropertySheet* sheet);
    // The property names that some pass state reads, each once, ascending.
    const ShaderPropertyNameSet& GetStatePropertyNames() const { return m_StatePropertyNames; }

    // Makes sure every normal pass of every sub-shader has its device state objects for the
    // material state key (resolved against the two sheets).
    void PrepareDeviceStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
    // Moves the sub-shaders the device cannot run to the removed list, last to first.
    void RemoveUnsupportedSubShaders();
    // Destroys the removed sub-shaders.
    void DestroyRemovedSubShaders();

    // -1: the engine-wide maximum shader LOD.
    int32_t m_LOD = -1;
    core::string m_Name{kMemString};
    core::string m_CustomEditorName{kMemString};
    // Empty when it names the shader itself.
    core::string m_FallbackName{kMemString};
    // Pairs of a dependency's name and the name of the shader that fills it.
    std::vector<std::pair<core::string, core::string>, stl_allocator<std::pair<core::string, core::string>, kMemShaderId>>
        m_Dependencies;

    // From the batching analysis: the "TevraPerMaterial" size (-1 none) and members (sorted by
    // offset), the per-material textures the variants bind, the OR of the variants' instancing
    // masks and whether any sub-shader can be batched.
    int32_t m_PerMaterialSize = -1;
    std::vector<PerMaterialMember, stl_allocator<PerMaterialMember, kMemShaderId>> m_PerMaterialMembers;
    std::vector<PerMaterialTexture, stl_allocator<PerMaterialTexture, kMemShaderId>> m_PerMaterialTextures;
    uint32_t m_InstancingMask = 0;
    bool m_AnyBatchingCompatible = false;

private:
    bool IsUsable(const SubShader& subShader, int32_t lodLimit) const;

    SubShaders m_SubShaders;
    SubShaders m_RemovedSubShaders;
    ShaderPropertySheet* m_DefaultProperties = nullptr;
    ShaderPropertyNameSet m_StatePropertyNames{MemLabelId{kMemShaderId}};
    int32_t m_RenderPathSubShader[kRenderPathCount];
    int32_t m_ActiveSubShader = 0;
    int32_t m_RenderQueue = 2000;
    bool m_IgnoreProjector = false;
    int32_t m_DisableBatching = 0;
    bool m_AnyLit = false;
};
