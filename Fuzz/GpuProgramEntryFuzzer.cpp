// Program entries of a shader's program blob from arbitrary input, read into sub-program records.
// Cut, altered or foreign bytes must be refused with a report; nothing may crash, hang or
// allocate by a bad count or length. An accepted record's code must lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramEntry.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = []
    {
        FuzzStartRuntime();
        return true;
    }();
    (void)s_Started;
    // Keywords of every run go to one global map (it refuses names past its range); each entry
    // gets a local space of its own, as each shader has.
    static ShaderGlobalKeywordMap s_Global;
    ShaderLocalKeywordSpace space;
    CreateLocalKeywordSpace(space, s_Global);
    uint32_t codeOffset = 0;
    SerializedSubProgram* program = CreateSubProgramFromEntry(data, size, &codeOffset, space);
    if (program == nullptr)
        return 0;
    if (static_cast<uint64_t>(codeOffset) + program->m_ProgramCode.size() > size)
        abort();
    TEVRA_DELETE(program, kMemShader);
    return 0;
}
