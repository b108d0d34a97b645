#pragma once
// The registry through which natively compiled script jobs find engine functions by name.
//
// The registry's own table holds the engine's functions (the abort routine among them) and
// lives as long as the engine; the process-wide table holds functions registered on behalf of
// the loaded script code and is emptied before the scripting domain unloads.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"

class NativeJobFunctionRegistry
{
public:
    // The name under which the abort routine of compiled jobs is registered.
    static constexpr const char* kAbortFunctionName = "NativeJobs.AbortCompiledJob";

    NativeJobFunctionRegistry();
    ~NativeJobFunctionRegistry();
    NativeJobFunctionRegistry(const NativeJobFunctionRegistry&) = delete;
    NativeJobFunctionRegistry& operator=(const NativeJobFunctionRegistry&) = delete;

    // A later registration of the same name replaces the earlier one.
    void RegisterFunction(const char* name, void* function);
    void* FindFunction(const char* name) const;

    // The process-wide table.
    static void RegisterSharedFunction(const char* name, void* function);
    static void* FindSharedFunction(const char* name);
    static size_t GetSharedFunctionCount();
    static void ClearSharedFunctions();

    struct NameHash
    {
        uint32_t operator()(const core::string& name) const;
    };
    typedef core::hash_map<core::string, void*, NameHash> FunctionTable;

private:
    FunctionTable m_Functions;
};

// Created on first use.
NativeJobFunctionRegistry& GetNativeJobFunctionRegistry();
