/*
 * Keeps a process-wide table from call names to native functions and their types, and resolves
 * script signatures against it. Registration takes the lock exclusively and lookups share it.
 * ResolveInternalCall builds on the same lookup but raises instead of returning null, and also
 * compares function types.
 */
#include "Platform/ScriptRuntime/InternalCalls.h"
#include <cxxabi.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include "Platform/ScriptRuntime/ScriptException.h"

namespace osk
{
namespace
{
struct InternalCallBody
{
    const void* function;
    InternalCallType type;
};

struct InternalCallTable
{
    std::shared_mutex mutex;
    std::unordered_map<std::string, InternalCallBody> bodies;
};

// Registration may run before anything else of the runtime, so the table is built on first use.
InternalCallTable& GetTable()
{
    // The table is not destroyed at exit, so calls made during static destruction still find it.
    static InternalCallTable* table = new InternalCallTable();
    return *table;
}

// The full signature is tried first, so one overload can have its own body while the others share
// the entry under the bare name. "A.B::Get(int)" falls back to "A.B::Get". The result points into
// the table and is used with the lock held.
const InternalCallBody* FindBody(InternalCallTable& table, const char* signature)
{
    auto found = table.bodies.find(signature);
    if (found != table.bodies.end())
        return &found->second;
    const char* open = strchr(signature, '(');
    if (open == nullptr)
        return nullptr;
    found = table.bodies.find(std::string(signature, static_cast<size_t>(open - signature)));
    return found != table.bodies.end() ? &found->second : nullptr;
}

// Returns a copy, because a later registration may overwrite the entry once the lock is released.
InternalCallBody FindBody(const char* signature)
{
    if (signature == nullptr)
        return {nullptr, nullptr};
    InternalCallTable& table = GetTable();
    std::shared_lock<std::shared_mutex> lock(table.mutex);
    const InternalCallBody* body = FindBody(table, signature);
    return body != nullptr ? *body : InternalCallBody{nullptr, nullptr};
}

bool SameType(InternalCallType a, InternalCallType b)
{
    // Compares the type_info objects by value, since equal types may have distinct type_info
    // objects in different shared libraries. A body registered without a type matches nothing.
    return a != nullptr && b != nullptr && *a == *b;
}
} // namespace

void RegisterInternalCall(const char* name, const void* function, InternalCallType type)
{
    if (name == nullptr)
        return;
    InternalCallTable& table = GetTable();
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    // A second registration under the same name replaces the first, but slots filled by
    // ResolveInternalCallCached keep the earlier function.
    table.bodies[name] = {function, type};
}

const void* FindInternalCall(const char* signature)
{
    return FindBody(signature).function;
}

InternalCallType FindInternalCallType(const char* signature)
{
    return FindBody(signature).type;
}

const void* ResolveInternalCall(const char* signature, InternalCallType type)
{
    const InternalCallBody body = FindBody(signature);
    // A null signature also ends here, so the code below can use the signature without testing it.
    if (body.function == nullptr)
        Raise(CreateMissingMethodException(signature != nullptr ? signature : ""));
    if (!SameType(body.type, type))
    {
        // Calling the body through the declared type would be undefined behaviour: the build's
        // declaration is wrong, and no call is made.
        const std::string message = std::string(signature) + " is declared as " + DescribeInternalCallType(type) +
                                    " but its body is " + DescribeInternalCallType(body.type);
        Raise(CreateMissingMethodException(message.c_str()));
    }
    return body.function;
}

std::string DescribeInternalCallType(InternalCallType type)
{
    if (type == nullptr)
        return "(no type)";
    int status = 0;
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string text = status == 0 && readable != nullptr ? readable : type->name();
    // __cxa_demangle returns a malloc'd buffer, which is released after its text is copied; free
    // accepts null when demangling failed.
    free(readable);
    return text;
}
} // namespace osk
