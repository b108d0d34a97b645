#pragma once
// What shader compiler extension plug-ins configure: the global keywords they reserve and two
// masks of their own. The shader code asks whether a variant's keywords include reserved ones,
// and whether some plug-in handles a GPU program type or a sub-program kind.
//
//   GetShaderCompilerExtPluginConfigure().ReserveKeyword("MY_PLUGIN_PATH");
//   ShaderKeywordsReservedByPlugins(variantKeywords);
#include <cstdint>
#include "Runtime/Shaders/ShaderKeywordSet.h"

class ITevraShaderCompilerExtPluginConfigure
{
public:
    virtual ~ITevraShaderCompilerExtPluginConfigure() = default;
    virtual void ReserveKeyword(const char* name) = 0;
    virtual void SetMask1(uint32_t mask) = 0;
    virtual void SetMask2(uint32_t mask) = 0;
};

class TevraShaderCompilerExtPluginConfigure : public ITevraShaderCompilerExtPluginConfigure
{
public:
    // Creates or finds the global keyword and reserves it. A null name does nothing; a keyword
    // the global map refuses (it is full) is reported with an error and not reserved.
    void ReserveKeyword(const char* name) override;
    void SetMask1(uint32_t mask) override { m_Mask1 |= mask; }
    void SetMask2(uint32_t mask) override { m_Mask2 |= mask; }

    const ShaderKeywordSet& GetReservedKeywords() const { return m_Reserved; }
    uint32_t GetMask1() const { return m_Mask1; }
    uint32_t GetMask2() const { return m_Mask2; }

private:
    ShaderKeywordSet m_Reserved;
    uint32_t m_Mask1 = 0;
    uint32_t m_Mask2 = 0;
};

// The process's configuration, created on first use.
TevraShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure();

// True when any keyword of the set is reserved by a plug-in.
bool ShaderKeywordsReservedByPlugins(const ShaderKeywordSet& keywords);

// A shader compiler extension plug-in's record: bit n of programTypes says it handles GPU
// program type n, bit n of subProgramKinds sub-program kind n.
struct ShaderCompilerExtPluginRecord
{
    uint32_t programTypes = 0;
    uint32_t subProgramKinds = 0;
};

// Nothing in the engine files records yet, so both queries answer false; types or kinds outside
// the masks' 32 bits are handled by no plug-in.
bool AnyPluginHandlesGpuProgram(int32_t programType);
bool AnyPluginHandlesSubProgramKind(int32_t kind);
