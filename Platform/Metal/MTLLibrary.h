#pragma once
// Libraries made from Metal shading-language source. Nothing is compiled: the source is scanned
// for its entry points ("vertex", "fragment" and "kernel" functions, with a [[patch(kind, n)]]
// attribute before a post-tessellation vertex function) so that functions can be looked up by
// name and report their kind. Comment directives in the source let tests fake what a compiler
// would say:
//   // mtl-error: <text>             the compile fails with the text (no library)
//   // mtl-warning: <text>           the library is made, the error out parameter carries the text
//   // mtl-patch: <name> <triangle|quad> <control points>
//                                    the named function reports that tessellation reflection
//   // mtl-stage-input: <name> <attribute index> <float|float2|...|half4|int|...|uint4> <control|patch>
//                                    the named function has that stage-input attribute (control-point
//                                    or per-patch data), in the order of the directives
//   // mtl-texture-quad: <vertex name> <fragment name>
//                                    the pair draws a textured quad the layer fills on the CPU
//                                    (MTLTextureQuad.h)
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLVertexFormat.h"

class MTLDevice;
class NSError;

enum MTLFunctionType : uint32_t
{
    MTLFunctionTypeVertex = 1,
    MTLFunctionTypeFragment = 2,
    MTLFunctionTypeKernel = 3,
};

enum MTLPatchType : uint32_t
{
    MTLPatchTypeNone = 0,
    MTLPatchTypeTriangle = 1,
    MTLPatchTypeQuad = 2,
};

enum MTLLanguageVersion : uint32_t
{
    MTLLanguageVersion1_0 = 0x10000,
    MTLLanguageVersion1_1 = 0x10001,
    MTLLanguageVersion1_2 = 0x10002,
    MTLLanguageVersion2_0 = 0x20000,
    MTLLanguageVersion2_1 = 0x20001,
};

class MTLCompileOptions : public MTLObject
{
public:
    const char* className() const override { return "MTLCompileOptions"; }
    bool fastMathEnabled = true;
    MTLLanguageVersion languageVersion = MTLLanguageVersion2_0;
    std::vector<std::pair<std::string, std::string>> preprocessorMacros;
};

// One attribute of a function's stage input (a post-tessellation vertex function's control-point
// or per-patch data).
struct MTLStageInputAttribute
{
    std::string name;
    uint64_t attributeIndex = 0;
    MTLDataType attributeType = MTLDataTypeNone;
    bool isPatchData = false;
    bool isPatchControlPointData = false;
};

class MTLFunction : public MTLObject
{
public:
    MTLFunction(MTLDevice* device, std::string name, MTLFunctionType type, MTLPatchType patchType,
                int64_t patchControlPointCount, std::vector<MTLStageInputAttribute> stageInputAttributes = {})
        : m_Device(device), m_Name(std::move(name)), m_Type(type), m_PatchType(patchType),
          m_PatchControlPointCount(patchControlPointCount), m_StageInputAttributes(std::move(stageInputAttributes))
    {
    }
    const char* className() const override { return "MTLFunction"; }
    const char* protocolName() const override { return "MTLFunction"; }

    MTLDevice* device() const { return m_Device; }
    const std::string& name() const { return m_Name; }
    MTLFunctionType functionType() const { return m_Type; }
    MTLPatchType patchType() const { return m_PatchType; }
    // -1 without tessellation.
    int64_t patchControlPointCount() const { return m_PatchControlPointCount; }
    // Nothing is compiled: the source declares them with "// mtl-stage-input:" directives.
    const std::vector<MTLStageInputAttribute>& stageInputAttributes() const { return m_StageInputAttributes; }
    // Declared by a "// mtl-texture-quad:" directive: draws of a pipeline whose vertex and
    // fragment functions both have it run on the CPU.
    bool drawsTextureQuad() const { return m_DrawsTextureQuad; }
    void setDrawsTextureQuad(bool value) { m_DrawsTextureQuad = value; }

private:
    MTLDevice* m_Device;
    std::string m_Name;
    MTLFunctionType m_Type;
    MTLPatchType m_PatchType;
    int64_t m_PatchControlPointCount;
    std::vector<MTLStageInputAttribute> m_StageInputAttributes;
    bool m_DrawsTextureQuad = false;
};

class MTLLibrary : public MTLObject
{
public:
    // Scans the source; null with an error (autoreleased, through error when given) when the
    // source asks for one.
    static MTLLibrary* Compile(MTLDevice* device, const char* source, const MTLCompileOptions* options, NSError** error);

    const char* className() const override { return "MTLLibrary"; }
    const char* protocolName() const override { return "MTLLibrary"; }
    MTLDevice* device() const { return m_Device; }

    // A new function (caller owns it), or null when the source has no such entry point.
    MTLFunction* newFunctionWithName(const char* name) const;
    std::vector<std::string> functionNames() const;

    struct EntryPoint
    {
        std::string name;
        MTLFunctionType type;
        MTLPatchType patchType;
        int64_t patchControlPointCount;
        std::vector<MTLStageInputAttribute> stageInputAttributes;
        bool drawsTextureQuad = false;
    };

private:
    explicit MTLLibrary(MTLDevice* device) : m_Device(device) {}

    MTLDevice* m_Device;
    std::vector<EntryPoint> m_EntryPoints;
};
