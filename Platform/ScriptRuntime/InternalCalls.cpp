#include "Platform/ScriptRuntime/InternalCalls.h"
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
struct InternalCallTable
{
    std::shared_mutex mutex;
    std::unordered_map<std::string, const void*> functions;
};

// Registration may run before anything else of the runtime, so the table is built on first use.
InternalCallTable& GetTable()
{
    static InternalCallTable* table = new InternalCallTable();
    return *table;
}
} // namespace

void RegisterInternalCall(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    InternalCallTable& table = GetTable();
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    table.functions[name] = function;
}

const void* FindInternalCall(const char* signature)
{
    if (signature == nullptr)
        return nullptr;
    InternalCallTable& table = GetTable();
    std::shared_lock<std::shared_mutex> lock(table.mutex);
    auto found = table.functions.find(signature);
    if (found != table.functions.end())
        return found->second;
    const char* open = strchr(signature, '(');
    if (open == nullptr)
        return nullptr;
    found = table.functions.find(std::string(signature, static_cast<size_t>(open - signature)));
    return found != table.functions.end() ? found->second : nullptr;
}

const void* ResolveInternalCall(const char* signature)
{
    const void* function = FindInternalCall(signature);
    if (function == nullptr)
        Raise(CreateMissingMethodException(signature != nullptr ? signature : ""));
    return function;
}
} // namespace osk
