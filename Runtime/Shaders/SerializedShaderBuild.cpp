/*
 * Turns a stored SerializedShader into the runtime ShaderImpl that draws use. Control goes
 * downwards: the shader builds its sub-shaders, these their passes, a pass its render state and
 * one program per stage, and a program its variants. Passes, programs and variants that the
 * current renderer or its capabilities rule out come back as null or are dropped on the way, while
 * a use-pass that finds nothing discards its whole sub-shader. One sorted set of property names
 * per pass is handed down through the state and all stages, so that it gathers what they use.
 * Fallback sub-shaders join after the shader's own ones.
 */
#include "Runtime/Shaders/SerializedShaderBuild.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramEntry.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TextureBinding.h"

// A warning naming the shader, carrying its instance ID.
#define SHADER_BUILD_WARNING(instanceID, ...) \
    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, (instanceID), __VA_ARGS__)

namespace
{
const char* const kUnknownShaderName = "<unknown shader>";
// Use-pass entries keep at most this much of the other shader's name.
constexpr size_t kMaxUsedShaderName = 255;
// The lowest vertex input that Metal programs bind their channels to.
constexpr int kMetalLowestVertexInput = 13;
// The largest constant-buffer size that rounds up to a multiple of 16 within 32 bits.
constexpr int32_t kMaxConstantBufferSize = 0x7FFFFFF0;
// Slots past the lowest input that a channel can take.
constexpr int kVertexInputSlotRange = 16;

// Property default flags: a colour is marked as authored in gamma space unless flagged linear; a
// value flagged gamma is marked whatever its kind.
constexpr uint32_t kPropertyFlagLinear = 0x10;
constexpr uint32_t kPropertyFlagGamma = 0x20;

// A constant buffer the engine knows by name, with the size it must have. The warning is a printf
// format that takes the expected size, the found size and the shader's name in that order, so a
// new row must keep those three conversions.
struct EngineConstantBuffer
{
    const char* name;
    int32_t expectedSize;
    const char* warning;
};
const EngineConstantBuffer kEngineConstantBuffers[] = {
    {"TevraStereoGlobals", 1088,
     "Expected size of TevraStereoGlobals constant buffer is %i, but found %i in shader '%s'. Stereo rendering may "
     "not work."},
    {"TevraStereoEyeIndex", 16,
     "Expected size of TevraStereoEyeIndex constant buffer is %i, but found %i in shader '%s'. Stereo rendering may "
     "not work."},
    {"TevraStereoEyeIndices", 32,
     "Expected size of TevraStereoEyeIndices constant buffer is %i, but found %i in shader '%s'. Stereo rendering "
     "may not work."},
    {"TevraDrawCallInfo", 16,
     "Expected size of TevraDrawCallInfo constant buffer is %i, but found %i in shader '%s'. Stereo rendering may "
     "not work."},
};

// Without a graphics device the null renderer stands in, so shaders can be built before a device
// exists or with none at all.
int CurrentRenderer()
{
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
}

// Log helper: the builders accept a null shader, and their messages then carry a placeholder name
// and, through InstanceIDOf, instance ID 0.
const char* NameOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetShaderName() : kUnknownShaderName;
}

int32_t InstanceIDOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// Carries both halves of the stored number over: the constant and the property name index. An
// index of -1 marks the value as a constant.
ShaderStateValue StateValue(const SerializedShaderFloatValue& value)
{
    return MakeShaderStateValue(value.val, value.name.index);
}

// True just for a literal constant. A value driven by a material property fails even if its stored
// val equals the constant, since the material decides the number at draw time.
bool IsConstant(const SerializedShaderFloatValue& value, float constant)
{
    return value.name.index == FastPropertyName::kNotInitialized && value.val == constant;
}

// Inserts a name into the pass's set, which must stay ascending and free of duplicates because the
// position is found by binary search. With {3, 8}, adding 5 gives {3, 5, 8} and adding 8 changes
// nothing. Unset names and indices from kBuiltinVectorTag upwards are left out; the unsigned cast
// also drops other negative values.
void AddUsedProperty(ShaderPropertyNameSet& names, int32_t name)
{
    if (name == FastPropertyName::kNotInitialized || uint32_t(name) >= FastPropertyName::kBuiltinVectorTag)
        return;
    int32_t* at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}

// Fills the sheet with the declared default of each property. Properties of an unknown type are
// skipped, so a damaged type value costs one default and not the whole shader.
void AddPropertyDefaults(const SerializedProperties& properties, ShaderPropertySheet& sheet)
{
    for (const SerializedProperty& property : properties.m_Props)
    {
        const int32_t name = FastPropertyName::FromName(property.m_Name.c_str()).index;
        const bool gamma = (property.m_Flags & kPropertyFlagGamma) != 0;
        switch (property.m_Type)
        {
            case SerializedProperty::kColor:
            {
                // Colours count as gamma unless flagged linear, and the gamma flag wins over the
                // linear one: flags 0 give gamma, 0x10 gives linear, 0x30 gives gamma again.
                // Vectors, floats and ranges work the other way round and need the gamma flag to
                // be marked.
                const bool colorGamma = (property.m_Flags & kPropertyFlagLinear) == 0 || gamma;
                sheet.SetVector(name, property.m_DefValue, colorGamma ? ShaderPropertySheet::kFlagGamma : 0);
                break;
            }
            case SerializedProperty::kVector:
                sheet.SetVector(name, property.m_DefValue, gamma ? ShaderPropertySheet::kFlagGamma : 0);
                break;
            case SerializedProperty::kFloat:
            case SerializedProperty::kRange:
                // Floats and ranges keep their default in the first of the four stored numbers;
                // the other three are not read here.
                sheet.SetFloat(name, gamma ? ShaderPropertySheet::kFlagGamma : 0, property.m_DefValue[0]);
                break;
            case SerializedProperty::kTexture:
            {
                // No texture yet: draws bind the built-in texture the property names as its default.
                ShaderTextureBindingSnapshot binding;
                // The snapshot carries no texture, only the dimension. Setting it first makes the
                // sheet create the property's entry, whose companion indices are needed below.
                binding.dimension = property.m_DefTexture.m_TexDim;
                sheet.SetTextureFromBinding(TexturePropertyKey(name), &binding);
                const int index = sheet.FindPropertyIndex(name, kShaderPropTexture);
                if (index < 0)
                    break;
                // This is a copy, taken before SetTextureValue replaces the entry. The new value
                // starts from the declared dimension and default name, so the scale-offset,
                // texel-size and HDR-decode indices must be carried across, or the entry would
                // lose its link to those companion values.
                const ShaderTextureValue made = *sheet.GetTextureAt(index);
                ShaderTextureValue value;
                InitDeclaredTextureValue(value, property.m_DefTexture.m_TexDim,
                                         property.m_DefTexture.m_DefaultName.c_str());
                value.scaleOffsetIndex = made.scaleOffsetIndex;
                value.texelSizeIndex = made.texelSizeIndex;
                value.hdrDecodeIndex = made.hdrDecodeIndex;
                sheet.SetTextureValue(TexturePropertyKey(name), value);
                break;
            }
            default: break;
        }
    }
}

// Appends the passes of the shader and pass a use-pass entry names ("<shader>/<pass>"); false when
// it names none.
bool AddUsedPasses(const core::string& useName, SubShader& subShader, Shader::DependencyIDs& dependencies, bool baked)
{
    // The split is at the last slash because shader names may contain slashes themselves:
    // "Custom/Glass/BASE" gives shader "Custom/Glass" and pass "BASE". An entry with no slash, or
    // with nothing before it, names no shader and fails.
    const size_t slash = useName.rfind('/');
    if (slash == core::string::npos || slash == 0)
        return false;
    const core::string shaderName(useName.c_str(), std::min(slash, kMaxUsedShaderName));
    const core::string passName(useName.c_str() + slash + 1);
    // The lookup goes through the dependency list, so the used shader is found the same way as
    // fallbacks and named dependencies. It must already have a runtime form with at least one
    // sub-shader.
    Shader* other = FindDependencyShader(shaderName.c_str(), dependencies, baked);
    if (other == nullptr || other->GetRuntimeShader() == nullptr || other->GetRuntimeShader()->GetSubShaderCount() == 0)
        return false;
    std::vector<ShaderPass*> found;
    // Passes are taken from the other shader's first sub-shader alone, and every pass of that name
    // is added. The sub-shader receives the same pass objects, not copies, so changing one here
    // would change the other shader too.
    other->GetRuntimeShader()->GetSubShader(0).FindPassesByName(passName.c_str(), found);
    for (ShaderPass* pass : found)
        subShader.AddPass(pass);
    return !found.empty();
}

// Parameter names and positions as they are stored, handed to the variant's layout.
void AddValueParameters(GpuProgramParameters& parameters, const SerializedSubProgram::VectorParameter* vectors,
                        size_t vectorCount, const SerializedSubProgram::MatrixParameter* matrices, size_t matrixCount,
                        int cbIndex, int structIndex, ShaderPropertyNameSet& used)
{
    // A cbIndex of -1 places the parameters outside any constant buffer, and a structIndex of -1
    // outside any structure. All names also go into the used-property set.
    for (size_t i = 0; i < vectorCount; ++i)
    {
        const SerializedSubProgram::VectorParameter& p = vectors[i];
        parameters.AddVectorParam(p.m_NameText.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_Dim, cbIndex,
                                  structIndex, &used);
    }
    for (size_t i = 0; i < matrixCount; ++i)
    {
        const SerializedSubProgram::MatrixParameter& p = matrices[i];
        parameters.AddMatrixParam(p.m_NameText.c_str(), p.m_Index, p.m_ArraySize, p.m_Type, p.m_RowCount, 4, cbIndex,
                                  structIndex, 1, &used);
    }
}

// Copies the stored constant buffers into the variant's layout, with their loose members first and
// their structures after them. The indices returned by the layout tie members to their buffer and
// structure, so a buffer or structure has to be added before its members.
void AddConstantBuffers(const SerializedSubProgram& stored, ShaderSubProgram& variant, int renderer,
                        const Shader* shader, ShaderPropertyNameSet& used)
{
    GpuProgramParameters& parameters = variant.m_Parameters;
    const bool engineBuffers =
        renderer == kGfxRendererD3D11 || renderer == kGfxRendererPS4 || renderer == kGfxRendererMetal;
    for (size_t i = 0; i < stored.m_ConstantBuffers.size(); ++i)
    {
        const SerializedSubProgram::ConstantBuffer& buffer = stored.m_ConstantBuffers[i];
        // The bind slot is stored in a separate list and matched by name; the first match wins. A
        // buffer without a binding keeps -1.
        int32_t bindIndex = -1;
        for (const SerializedSubProgram::BufferBinding& binding : stored.m_ConstantBufferBindings)
        {
            if (binding.m_NameText == buffer.m_NameText)
            {
                bindIndex = binding.m_Index;
                break;
            }
        }
        const int index = parameters.AddConstantBuffer(buffer.m_NameText.c_str(), buffer.m_Size, bindIndex, &used);
        // The reference is fetched anew on each turn from the index, since adding another buffer
        // may change the list it points into.
        ConstantBufferParameter& added = parameters.GetConstantBuffers()[size_t(index)];
        if (added.m_Kind == kConstantBufferOrdinary && engineBuffers)
        {
            for (const EngineConstantBuffer& engine : kEngineConstantBuffers)
            {
                if (buffer.m_NameText != engine.name)
                    continue;
                // A known name alone is not enough: TevraStereoGlobals becomes an engine buffer at
                // 1088 bytes, but at 1072 it draws the warning and stays an ordinary buffer. The
                // size compared is the one held by the layout.
                if (added.m_Size == engine.expectedSize)
                    added.m_Kind = kConstantBufferEngine;
                else
                    SHADER_BUILD_WARNING(InstanceIDOf(shader), engine.warning, engine.expectedSize, added.m_Size,
                                         NameOf(shader));
                break;
            }
        }
        // The device identifies the buffer by a 64-bit key with the size in the upper half and the
        // name index in the lower: size 16 and name 5 give 0x1000000005. Both go through uint32_t
        // first, because a negative name index would otherwise be sign-extended over the size. The
        // call passes no contents.
        if (IsGfxDevice())
            GetGfxDevice().UpdateConstantBuffer((uint64_t(uint32_t(added.m_Size)) << 32) | uint32_t(added.m_NameIndex),
                                                nullptr, 0);
        AddValueParameters(parameters, buffer.m_VectorParams.data(), buffer.m_VectorParams.size(),
                           buffer.m_MatrixParams.data(), buffer.m_MatrixParams.size(), index, -1, used);
        for (const SerializedSubProgram::StructParameter& structure : buffer.m_StructParams)
        {
            const int structIndex =
                parameters.AddStructParam(structure.m_NameText.c_str(), structure.m_Index, structure.m_StructSize,
                                          structure.m_ArraySize, index, &used);
            AddValueParameters(parameters, structure.m_VectorMembers.data(), structure.m_VectorMembers.size(),
                               structure.m_MatrixMembers.data(), structure.m_MatrixMembers.size(), index, structIndex,
                               used);
        }
    }
}

// Metal programs bind vertex channels from input 13 on; bindings of older data start lower and
// are renumbered from their lowest input.
void BindVertexInputs(const SerializedSubProgram& stored, ShaderSubProgram& variant, const Shader* shader)
{
    // Starting at 13 means that targets of 13 and above are renumbered from 13 even when none uses
    // 13 itself: 13 and 15 become slots 0 and 2. Older data with 10 and 12 lowers the base to 10
    // and also gets 0 and 2.
    int lowest = kMetalLowestVertexInput;
    for (const ShaderBindChannel& binding : stored.m_Channels.m_Channels)
    {
        // The warning is given each time the base drops, so targets 12 then 10 report twice. The
        // whole list must be scanned before any slot is assigned, since a later binding can still
        // move the base.
        if (binding.target < lowest)
        {
            SHADER_BUILD_WARNING(InstanceIDOf(shader),
                                 "Encountered vertex attr %d (expecting minimum to be %d). Assuming old AssetBundle "
                                 "and renumbering shader input bindings.",
                                 int(binding.target), kMetalLowestVertexInput);
            lowest = binding.target;
        }
    }
    for (const ShaderBindChannel& binding : stored.m_Channels.m_Channels)
    {
        // The source indexes m_InputSlots, so a value outside the array is skipped instead of
        // written.
        if (binding.source < 0 || binding.source >= ShaderSubProgram::kInputSlotCount)
            continue;
        // The difference can't be negative, because the base is at most the lowest target. Slots
        // from 16 up are left unset: with base 13, target 28 gives slot 15, while target 29 is
        // ignored.
        if (binding.target - lowest < kVertexInputSlotRange)
            variant.m_InputSlots[binding.source] = binding.target - lowest;
    }
}
} // namespace

bool IsProgramTypeUsable(int programType, const Shader*)
{
    return !IsGpuProgramTypeUnusable(CurrentRenderer(), GetGraphicsCaps(), programType);
}

// Returns null when neither the shader's own sub-shaders nor its fallbacks gave anything usable,
// so callers must check the result. The form can switch off the message but not the null.
ShaderImpl* BuildShaderImpl(const SerializedShader& form, Shader::DependencyIDs& dependencies, bool baked,
                            Shader* shader)
{
    ShaderImpl* impl = CreateShaderImplFromParsedForm(form, dependencies, baked, shader);
    if (impl->GetSubShaderCount() > 0)
        return impl;
    if (!form.m_DisableNoSubshadersMessage)
    {
        ConsolePrintf("ERROR: Shader ");
        ConsolePrintf("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
    }
    TEVRA_DELETE(impl, kMemShader);
    return nullptr;
}

ShaderImpl* CreateShaderImplFromParsedForm(const SerializedShader& form, Shader::DependencyIDs& dependencies,
                                           bool baked, Shader* shader)
{
    // An unbaked build collects its dependencies afresh, and this has to happen before any
    // sub-shader is built, as use-passes already look shaders up through the list. A baked build
    // works from the list as the caller gives it.
    if (!baked)
        dependencies.clear();
    ShaderImpl* impl = TEVRA_NEW(ShaderImpl, kMemShader)();
    // A shader never falls back to itself.
    if (form.m_FallbackName != form.m_Name)
        impl->m_FallbackName = form.m_FallbackName;
    impl->m_Name = form.m_Name;
    impl->m_CustomEditorName = form.m_CustomEditorName;
    for (const SerializedShaderDependency& dependency : form.m_Dependencies)
        impl->m_Dependencies.emplace_back(dependency.from, dependency.to);

    ShaderPropertySheet* defaults = ShaderPropertySheet::Create(kMemShader);
    AddPropertyDefaults(form.m_PropInfo, *defaults);
    impl->SetDefaultProperties(defaults);

    // Stored order is kept. A sub-shader that could not be built is passed over, so indices in the
    // result need not match those of the stored form.
    for (const SerializedSubShader& stored : form.m_SubShaders)
    {
        if (SubShader* subShader = BuildSubShader(stored, dependencies, baked, shader))
            impl->AddSubShader(subShader);
    }
    const char* name = NameOf(shader);
    // Needs the fallback name and the shader's own sub-shaders in place. It runs before the caller
    // counts sub-shaders, which lets a shader with none of its own survive on its fallback.
    impl->AddFallbackSubShaders(name, dependencies, baked);
    impl->ResolveDependencies(name, dependencies, baked);
    return impl;
}

// Builds the passes in stored order and copies tags and LOD. A normal pass that yields null is
// just left out, but a use-pass that finds no pass makes the whole sub-shader null, so that
// another sub-shader or the fallback can serve in its place.
SubShader* BuildSubShader(const SerializedSubShader& stored, Shader::DependencyIDs& dependencies, bool baked,
                          Shader* shader)
{
    SubShader* subShader = TEVRA_NEW(SubShader, kMemShader)();
    for (const SerializedPass& pass : stored.m_Passes)
    {
        switch (pass.m_Type)
        {
            case kSerializedPassNormal:
                if (ShaderPass* built = BuildPass(pass, shader))
                    subShader->AddPass(built);
                break;
            case kSerializedPassGrab: subShader->AddPass(BuildGrabPass(pass)); break;
            case kSerializedPassUse:
                if (!AddUsedPasses(pass.m_UseName, *subShader, dependencies, baked))
                {
                    TEVRA_DELETE(subShader, kMemShader);
                    return nullptr;
                }
                break;
            default: break;
        }
    }
    subShader->m_Tags = stored.m_Tags.tags;
    subShader->m_LOD = stored.m_LOD;
    // The light-mode index is derived from the passes, so it is rebuilt once all of them have been
    // added.
    subShader->RebuildPassIndexByLightMode();
    return subShader;
}

namespace
{
// A missing program counts as having no such variant, so a pass without a vertex program loses its
// procedural-instancing flag in BuildPass.
bool HasVariantWithKeyword(const ShaderProgram* program, int keyword)
{
    if (program == nullptr)
        return false;
    for (int i = 0; i < program->GetVariantCount(); ++i)
        if (program->GetVariantKeywords(i).IsEnabled(keyword))
            return true;
    return false;
}
} // namespace

ShaderPass* BuildPass(const SerializedPass& stored, Shader* shader)
{
    // A deferred pass is dropped before anything is allocated when the device has no deferred
    // path. BuildSubShader takes the null as a pass to leave out.
    if (!GetGraphicsCaps().hasDeferredShadingPath &&
        FindShaderTag(stored.m_Tags.tags, kTagLightMode) == kPassTypeTagIDs[kPassDeferred])
        return nullptr;
    ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
    BuildShaderState(stored.m_State, pass->m_State, pass->m_UsedProperties);
    pass->m_Tags = stored.m_Tags.tags;
    // A pass with fixed lighting but no LightMode tag is treated as a vertex-lit pass; an explicit
    // tag is left as it is.
    if (stored.m_State.lighting && pass->m_Tags.find(kTagLightMode) == pass->m_Tags.end())
        pass->m_Tags[kTagLightMode] = kTagVertex;
    pass->m_HasInstancingVariant = stored.m_HasInstancingVariant;
    pass->m_HasProceduralInstancingVariant = stored.m_HasProceduralInstancingVariant;
    // Normal passes take their name from the stored render state, while grab passes take it from
    // the pass record. Use-pass lookups search by these names.
    pass->m_Name = stored.m_State.m_Name;
    // The stage number serves both as bit in the program mask and as index into m_Programs, so the
    // runtime stage values must agree with SerializedProgramSlot. A mask of 6 has bits 1 and 2 set
    // and builds the vertex and fragment programs.
    for (int stage = kShaderStageVertex; stage < kShaderStageSlotCount; ++stage)
    {
        if ((stored.m_ProgramMask & (1u << stage)) == 0)
            continue;
        ShaderProgram* program = BuildShaderProgram(stored.m_Programs[stage], stage, stored.m_State.gpuProgramID,
                                                    pass->m_UsedProperties, shader);
        // The state holds its own reference after SetProgram, so the one from creation is released
        // here; without that the program would outlive its pass.
        pass->m_State.SetProgram(stage, program);
        program->Release();
    }
    // Must follow the stage loop, once all programs are attached, and precede the keyword check
    // below, which should see just the variants that remain.
    pass->m_State.RemoveInvalidVariants();
    // The pass has its procedural-instancing variant only where this renderer has a program of it
    // (the compiler writes it for some platforms only); a draw asking for it elsewhere would get
    // a program that places no instances.
    if (pass->m_HasProceduralInstancingVariant)
        pass->m_HasProceduralInstancingVariant = HasVariantWithKeyword(pass->m_State.GetProgram(kShaderStageVertex),
                                                                       kProceduralInstancingOnKeyword);
    // The state objects of the global values alone, the set every draw falls back on.
    if (IsGfxDevice())
    {
        const ShaderPassContext* context = GetGlobalShaderPassContextPtr();
        // The global property sheet may not exist yet; null is passed in that case.
        pass->m_State.AddDeviceStates(0, nullptr, context != nullptr ? &context->properties : nullptr);
    }
    return pass;
}

// A grab pass has no programs or render state. With an empty texture name m_GrabTextureName stays
// uninitialised, which stands for the default grab texture.
ShaderPass* BuildGrabPass(const SerializedPass& stored)
{
    ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassGrab);
    pass->m_Name = stored.m_Name;
    pass->m_Tags = stored.m_Tags.tags;
    if (!stored.m_TextureName.empty())
        pass->m_GrabTextureName.Init(stored.m_TextureName.c_str());
    return pass;
}

// Copies the stored state value by value, keeping property references as references, so materials
// can still drive them at draw time.
void BuildShaderState(const SerializedShaderState& stored, ShaderState& state, ShaderPropertyNameSet& usedProperties)
{
    state.culling = StateValue(stored.culling);
    state.offsetUnits = StateValue(stored.offsetUnits);
    state.offsetFactor = StateValue(stored.offsetFactor);
    state.zClip = StateValue(stored.zClip);
    // Shadow casters offset their depth through the shadow bias settings instead.
    if (IsConstant(stored.offsetUnits, 1.0f) && IsConstant(stored.offsetFactor, 1.0f) &&
        FindShaderTag(stored.m_Tags.tags, kTagLightMode) == kTagShadowCaster)
    {
        state.offsetUnits = MakeShaderStateValue(0);
        state.offsetFactor = MakeShaderStateValue(0);
    }
    state.rtSeparateBlend = stored.rtSeparateBlend;
    // Without separate blending just target 0 is filled; the remaining entries keep the defaults
    // of ShaderState and must not be read as stored data.
    const int targets = stored.rtSeparateBlend ? ShaderState::kRenderTargetCount : 1;
    for (int target = 0; target < targets; ++target)
    {
        const SerializedShaderRTBlendState& from = stored.rtBlend[target];
        ShaderStateBlend& to = state.rtBlend[target];
        to.srcBlend = StateValue(from.srcBlend);
        to.destBlend = StateValue(from.destBlend);
        to.srcBlendAlpha = StateValue(from.srcBlendAlpha);
        to.destBlendAlpha = StateValue(from.destBlendAlpha);
        to.blendOp = StateValue(from.blendOp);
        to.blendOpAlpha = StateValue(from.blendOpAlpha);
        to.colMask = StateValue(from.colMask);
    }
    state.alphaToMask = StateValue(stored.alphaToMask);
    state.zTest = StateValue(stored.zTest);
    state.zWrite = StateValue(stored.zWrite);
    state.stencilRef = StateValue(stored.stencilRef);
    AddUsedProperty(usedProperties, stored.stencilRef.name.index);
    state.stencilReadMask = StateValue(stored.stencilReadMask);
    state.stencilWriteMask = StateValue(stored.stencilWriteMask);
    // The two arrays are walked in step, so both must list the general, front and back operations
    // in the same order.
    const SerializedStencilOp* const from[] = {&stored.stencilOp, &stored.stencilOpFront, &stored.stencilOpBack};
    ShaderStateStencilOp* const to[] = {&state.stencilOp, &state.stencilOpFront, &state.stencilOpBack};
    for (int i = 0; i < 3; ++i)
    {
        to[i]->comp = StateValue(from[i]->comp);
        to[i]->pass = StateValue(from[i]->pass);
        to[i]->fail = StateValue(from[i]->fail);
        to[i]->zFail = StateValue(from[i]->zFail);
    }
    state.gpuProgramID = stored.gpuProgramID;
}

// The returned program carries a reference that the caller has to release, as BuildPass does.
// Rejected variants arrive at AddVariant as null; BuildPass clears out invalid variants after all
// stages are built.
ShaderProgram* BuildShaderProgram(const SerializedProgram& stored, int stage, int32_t gpuProgramID,
                                  ShaderPropertyNameSet& usedProperties, Shader* shader)
{
    ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, gpuProgramID, stored.m_SubPrograms.size());
    for (const SerializedSubProgram& subProgram : stored.m_SubPrograms)
        program->AddVariant(BuildSubProgram(subProgram, usedProperties, shader));
    return program;
}

// Builds one variant, or returns null when this device can't use it. A record that names a blob
// entry is decoded into a second record, on which the function calls itself; a record without an
// entry is built directly. The tier and requirement tests therefore run on both records.
ShaderSubProgram* BuildSubProgram(const SerializedSubProgram& stored, ShaderPropertyNameSet& usedProperties,
                                  Shader* shader)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int renderer = CurrentRenderer();
    // A tier above 2 serves every tier.
    if (stored.m_ShaderHardwareTier <= 2 && stored.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;
    // Every required bit must be among the device's capabilities: requirements 0x5 against
    // capabilities 0x4 leave bit 0x1 and reject the variant.
    if ((uint32_t(stored.m_ShaderRequirements) & ~caps.shaderCapsFlags) != 0)
        return nullptr;
    if (stored.m_BlobIndex != SerializedSubProgram::kNoBlobIndex)
    {
        // An early test that saves decoding the entry. A stored type of 0 says nothing, so the
        // decision is then left to the type inside the entry.
        if (stored.m_GpuProgramType != 0 && !IsProgramTypeUsable(stored.m_GpuProgramType, shader))
            return nullptr;
        const uint8_t* entry = nullptr;
        uint32_t size = 0;
        if (shader != nullptr && shader->GetBinaryData(stored.m_BlobIndex, entry, size))
        {
            uint32_t version = 0, entryType = 0;
            // An entry begins with two 32-bit words, version and program type. They are copied out
            // bytewise since the entry may lie at any alignment. An entry shorter than 8 bytes
            // keeps type 0 and is rejected below.
            if (size >= 8)
            {
                std::memcpy(&version, entry, 4);
                std::memcpy(&entryType, entry + 4, 4);
            }
            if (version < kShaderEntryOldestVersion)
                entryType = 0;
            // Types above 0x7FFFFFFF are refused before the cast, which would turn them into
            // negative numbers.
            if (entryType == 0 || entryType > 0x7FFFFFFFu || !IsProgramTypeUsable(int(entryType), shader))
                return nullptr;
            SerializedSubProgram* parsed = CreateSubProgramFromEntry(entry, size, nullptr, shader->GetKeywordSpace());
            if (parsed != nullptr)
            {
                // Bindings renumbered while reading older data win over the entry's.
                if (stored.m_OverrideBlobChannels)
                    parsed->m_Channels = stored.m_Channels;
                // The recursion ends because a parsed record has kNoBlobIndex by default; one that
                // named an entry again would come back through this block. The record is deleted
                // right after, so the variant must not keep pointers into it.
                ShaderSubProgram* built = BuildSubProgram(*parsed, usedProperties, shader);
                TEVRA_DELETE(parsed, kMemShader);
                return built;
            }
            SHADER_BUILD_WARNING(InstanceIDOf(shader), "Failed to load GpuProgram from binary shader data in '%s'.",
                                 NameOf(shader));
        }
        else if (renderer != kGfxRendererNull)
            SHADER_BUILD_WARNING(InstanceIDOf(shader), "Failed to find expected binary shader data in '%s'.",
                                 NameOf(shader));
    }
    // Reached by records without a blob entry and by those whose entry was not found or could not
    // be parsed. They are built from the code and lists they hold themselves, under their own
    // program type.
    if (!IsProgramTypeUsable(stored.m_GpuProgramType, shader))
        return nullptr;
    // Sizes come from files; one that cannot be rounded up to a multiple of 16 is damaged data.
    for (const SerializedSubProgram::ConstantBuffer& buffer : stored.m_ConstantBuffers)
    {
        // The limit is 0x7FFFFFF0, as 0x7FFFFFF1 would round up to 0x80000000 and no longer fit in
        // a signed 32-bit size. The test runs before the variant is allocated, so this exit has
        // nothing to free.
        if (buffer.m_Size < 0 || buffer.m_Size > kMaxConstantBufferSize)
        {
            SHADER_BUILD_WARNING(InstanceIDOf(shader),
                                 "Shader '%s' has constant buffer '%s' of %d bytes; the variant is skipped.",
                                 NameOf(shader), buffer.m_NameText.c_str(), int(buffer.m_Size));
            return nullptr;
        }
    }

    ShaderSubProgram* variant =
        TEVRA_NEW(ShaderSubProgram, kMemShader)(NameOf(shader), stored.m_GpuProgramType, stored.m_ProgramCode.data(),
                                                stored.m_ProgramCode.size(), &usedProperties, stored.m_KeywordSet);
    if ((stored.m_GpuProgramType == kGpuProgramMetalVertex || stored.m_GpuProgramType == kGpuProgramMetalFragment ||
         stored.m_GpuProgramType == 25) &&
        !stored.m_Channels.m_Channels.empty())
        BindVertexInputs(stored, *variant, shader);
    // A mask of -1 means that creating the variant did not settle its channels, so the stored
    // bindings decide. The listed Direct3D renderers take the mask of the sources actually used;
    // the others take the stored source map.
    if (variant->m_ChannelMask == -1)
    {
        if (renderer == kGfxRendererD3D11 || renderer == kGfxRendererXboxOne || renderer == kGfxRendererD3D12 ||
            renderer == kGfxRendererXboxOneD3D12)
            variant->m_ChannelMask = int32_t(stored.m_Channels.GetUsedSourceMask());
        else
            variant->m_ChannelMask = int32_t(stored.m_Channels.m_SourceMap);
    }

    GpuProgramParameters& parameters = variant->m_Parameters;
    // These are the parameters outside any constant buffer, hence -1 for both buffer and
    // structure.
    AddValueParameters(parameters, stored.m_VectorParams.data(), stored.m_VectorParams.size(),
                       stored.m_MatrixParams.data(), stored.m_MatrixParams.size(), -1, -1, usedProperties);
    AddConstantBuffers(stored, *variant, renderer, shader, usedProperties);
    for (const SerializedSubProgram::TextureParameter& texture : stored.m_TextureParams)
        parameters.AddTextureParam(texture.m_NameText.c_str(), texture.m_Index, texture.m_SamplerIndex,
                                   texture.m_MultiSampled, texture.m_Dim, &usedProperties);
    // Counted from the finished layout, not from the stored list, and compared with the device's
    // limit. From here on a rejection has to delete the variant, which BuildSubProgram still owns.
    const int textureCount = int(parameters.GetTextureParams().size());
    if (textureCount > caps.maxTextureUnits)
    {
        SHADER_BUILD_WARNING(InstanceIDOf(shader),
                             "Shader '%s' uses %d texture parameters, more than the %d supported by the current "
                             "graphics device.",
                             NameOf(shader), textureCount, caps.maxTextureUnits);
        TEVRA_DELETE(variant, kMemShader);
        return nullptr;
    }
    for (const SerializedSubProgram::UAVParameter& uav : stored.m_UAVParams)
        parameters.AddUAVParam(uav.m_NameText.c_str(), uav.m_Index, &usedProperties, uav.m_OriginalIndex, 0);
    const int uavCount = int(parameters.GetUAVParams().size());
    if (uavCount > caps.maxRandomWriteTargets)
    {
        SHADER_BUILD_WARNING(InstanceIDOf(shader),
                             "Shader '%s' uses %d random write textures, more than the %d supported by the current "
                             "graphics device.",
                             NameOf(shader), uavCount, caps.maxRandomWriteTargets);
        TEVRA_DELETE(variant, kMemShader);
        return nullptr;
    }
    for (const SerializedSubProgram::SamplerParameter& sampler : stored.m_Samplers)
        parameters.AddSampler(sampler.sampler, uint32_t(sampler.bindPoint));
    for (const SerializedSubProgram::BufferBinding& buffer : stored.m_BufferParams)
        parameters.AddBufferParam(buffer.m_NameText.c_str(), buffer.m_Index, -1, &usedProperties);
    // Comes last, after every kind of parameter has been added, because it completes the layout
    // for use.
    parameters.MakeReady();
    return variant;
}
