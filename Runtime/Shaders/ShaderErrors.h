#pragma once
// Shader errors: the list a shader's preparation collects (each error once, in a stable order),
// and the per-frame report of problems found while shaders were prepared on any thread, logged
// once on the main thread by "PostLateUpdate/ShaderHandleErrors". This build compiles no shader,
// so the per-frame report finds nothing; the shader subsystem takes its place with the same entry
// point.
//
//   ShaderErrors errors;
//   errors.AddError("Invalid channel binding (3 to 9)", 0, false);
//   HandleShaderErrors();   // once per frame
#include <cstdint>
#include <set>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"

class ShaderErrors
{
public:
    struct Record
    {
        core::string message{kMemString};
        core::string messageDetails{kMemString};
        core::string file{kMemString};
        int32_t line = -1;
        int32_t platform = 0;
        bool warning = false;
        bool programError = false;
    };
    // By the warning flag, the file, the platform value, the line, then the message (records equal
    // in all of them are one record, whatever their details).
    struct Less
    {
        bool operator()(const Record& a, const Record& b) const;
    };
    typedef std::set<Record, Less, stl_allocator<Record, kMemShaderId>> Records;

    // The message with no details or file and line -1; false when the same error is there already.
    bool AddError(const char* message, int32_t platform, bool warning);
    const Records& GetErrors() const { return m_Errors; }
    bool IsEmpty() const { return m_Errors.empty(); }
    void Clear() { m_Errors.clear(); }

private:
    Records m_Errors;
};

void HandleShaderErrors();
