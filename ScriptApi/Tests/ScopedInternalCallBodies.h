#pragma once
// Stand-in bodies registered under the engine's internal-call names for the life of a scope:
// the names' earlier bodies come back when it ends, and every script-side slot is emptied at
// both ends, so that neither the stand-ins nor the build's bodies stay cached in a slot that a
// later test of the same process calls through.
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/InternalCalls.h"

class ScopedInternalCallBodies
{
public:
    ScopedInternalCallBodies() = default;
    ~ScopedInternalCallBodies();
    ScopedInternalCallBodies(const ScopedInternalCallBodies&) = delete;
    ScopedInternalCallBodies& operator=(const ScopedInternalCallBodies&) = delete;

    template <class Function>
    void Register(const char* name, Function* body)
    {
        static_assert(std::is_function_v<Function>, "register the body itself, with its own type");
        Register(name, reinterpret_cast<const void*>(body), osk::InternalCallTypeOf<Function>());
    }

private:
    void Register(const char* name, const void* body, osk::InternalCallType type);

    struct Replaced
    {
        std::string name;
        const void* body;
        osk::InternalCallType type;
    };
    std::vector<Replaced> m_Replaced;
};
