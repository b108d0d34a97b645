#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"

ShaderSubProgram::ShaderSubProgram(const char* shaderName, int32_t programType, const uint8_t* code, size_t codeSize,
                                   ShaderPropertyNameSet* usedProperties, const ShaderKeywordSet& keywords)
    : parameters(&m_Parameters), m_KeywordSet(keywords), m_ProgramType(programType), m_UsedProperties(usedProperties)
{
    ResetInputSlots();
    if (code != nullptr && codeSize != 0)
        m_Code.assign(code, code + codeSize);
    m_ShaderName = shaderName != nullptr ? shaderName : "";
}
