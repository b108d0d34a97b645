#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Runtime/Logging/LogAssert.h"

namespace osk
{
namespace
{
// Larger than any metadata file of ours; a bigger file is refused rather than read.
constexpr long kMaxMetadataSize = 16 * 1024 * 1024;

struct RuntimeState
{
    std::mutex mutex;
    bool initialized = false;
    int32_t unhandledPolicy = 0;
    std::vector<std::string> arguments;
    std::string assemblyFolder;
    std::string configurationFolder;
    std::string debuggerOptions;
    std::string configuration;
    Domain* domain = nullptr;
    Image* corlib = nullptr;
};

RuntimeState& GetState()
{
    static RuntimeState* state = new RuntimeState();
    return *state;
}

bool ReadMetadataFile(const std::string& folder, std::vector<MetadataAssembly>& assemblies)
{
    struct stat info;
    FAIL_IF_V(folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode), false,
              "The scripting runtime cannot start: the folder '%s' does not exist", folder.c_str());
    const std::string path = folder + "/" + kMetadataFileName;
    FILE* file = fopen(path.c_str(), "rb");
    FAIL_IF_V(file == nullptr, false, "The scripting runtime cannot start: '%s' is missing", path.c_str());
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    if (size < 0 || size > kMaxMetadataSize || fseek(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        TEVRA_LOG_ERROR("The scripting runtime cannot start: '%s' cannot be read (%ld bytes)", path.c_str(), size);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const size_t read = bytes.empty() ? 0 : fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    FAIL_IF_V(read != bytes.size(), false, "The scripting runtime cannot start: '%s' could not be read whole",
              path.c_str());
    return ReadMetadata(bytes.data(), bytes.size(), assemblies);
}

// Every assembly the metadata lists must be compiled in, with the same classes.
bool MatchCompiledImages(const std::vector<MetadataAssembly>& assemblies)
{
    bool corlibListed = false;
    for (const MetadataAssembly& assembly : assemblies)
    {
        const Image* image = FindImage(assembly.name.c_str());
        FAIL_IF_V(image == nullptr, false, "The scripting metadata lists '%s', which this program does not hold",
                  assembly.name.c_str());
        const MetadataAssembly compiled = DescribeImage(*image);
        FAIL_IF_V(compiled.classCount != assembly.classCount || compiled.classNameHash != assembly.classNameHash, false,
                  "The scripting metadata of '%s' (%u classes) does not match the compiled code (%u classes)",
                  assembly.name.c_str(), assembly.classCount, compiled.classCount);
        corlibListed = corlibListed || assembly.name == kCorlibImageName;
    }
    FAIL_IF_V(!corlibListed, false, "The scripting metadata does not list the class library '%s'", kCorlibImageName);
    return true;
}

// Clears the references held in value data at base, laid out as klass's instance fields are
// (valueBias subtracted from their offsets for unboxed values). Slots already null are not
// written: constant statics may live in read-only memory.
void ClearReferences(const Class* klass, char* base, int32_t valueBias)
{
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        for (const Field* field : current->fields)
        {
            if (field->IsStatic() || field->type->byRef)
                continue;
            const Class* type = field->type->klass;
            char* address = base + field->offset - valueBias;
            if (!type->valueType)
            {
                if (*reinterpret_cast<Object**>(address) != nullptr)
                    *reinterpret_cast<Object**>(address) = nullptr;
            }
            else if (!type->pointerFree)
                ClearReferences(type, address, static_cast<int32_t>(kObjectHeaderSize));
        }
    }
}

// Static fields are roots of the collector: what the loaded images' statics hold would outlive
// the runtime, finalisers never run and the engine memory those objects own never given back.
// Their class constructors run again when a later start first uses the classes, so that the
// statics hold what they are made to hold and not the nulls left here.
void ReleaseStaticReferences()
{
    for (Image* image : GetDefinedImages())
    {
        if (!image->loaded)
            continue;
        for (Class* klass : image->classes)
        {
            klass->constructorState.store(0);
            for (const Field* field : klass->fields)
            {
                if (!field->IsStatic() || field->staticAddress == nullptr || field->type->byRef)
                    continue;
                const Class* type = field->type->klass;
                if (!type->valueType)
                {
                    Object** slot = static_cast<Object**>(field->staticAddress);
                    if (*slot != nullptr)
                        *slot = nullptr;
                }
                else if (!type->pointerFree)
                    ClearReferences(type, static_cast<char*>(field->staticAddress),
                                    static_cast<int32_t>(kObjectHeaderSize));
            }
        }
    }
}
} // namespace

void SetUnhandledExceptionPolicy(int32_t policy)
{
    GetState().unhandledPolicy = policy;
}

void SetCommandLineArguments(int32_t argc, const char* const* argv)
{
    RuntimeState& state = GetState();
    state.arguments.clear();
    for (int32_t i = 0; i < argc && argv != nullptr; ++i)
        state.arguments.push_back(argv[i] != nullptr ? argv[i] : "");
}

void SetDirectories(const char* assemblyFolder, const char* configurationFolder)
{
    RuntimeState& state = GetState();
    state.assemblyFolder = assemblyFolder != nullptr ? assemblyFolder : "";
    state.configurationFolder = configurationFolder != nullptr ? configurationFolder : "";
}

void SetDebuggerAgentOptions(const char* options)
{
    GetState().debuggerOptions = options != nullptr ? options : "";
}

void SetConfigurationData(const char* configuration)
{
    GetState().configuration = configuration != nullptr ? configuration : "";
}

Domain* Initialize(const char* domainName)
{
    RuntimeState& state = GetState();
    FAIL_IF_V(!IsCollectorStarted(), nullptr, "The scripting runtime cannot start before the collector");
    std::vector<MetadataAssembly> assemblies;
    if (!ReadMetadataFile(state.assemblyFolder, assemblies))
        return nullptr;
    DefineImages();
    if (!MatchCompiledImages(assemblies))
        return nullptr;
    std::lock_guard<std::mutex> lock(state.mutex);
    FAIL_IF_V(state.initialized, nullptr, "The scripting runtime is running already");
    for (const MetadataAssembly& assembly : assemblies)
        FindImage(assembly.name.c_str())->loaded = true;
    state.corlib = FindImage(kCorlibImageName);
    state.domain = new Domain();
    state.domain->name = domainName != nullptr ? domainName : "";
    if (CurrentThread() != nullptr)
        CurrentThread()->domain = state.domain;
    state.initialized = true;
    return state.domain;
}

void Shutdown()
{
    RuntimeState& state = GetState();
    if (!IsInitialized())
        return;
    // The loaded images' statics let go of their objects, which are collected and finalised
    // while their classes are still loaded. What a collection cannot prove dead (the collector
    // takes any word of a stack or a register that looks like an address for a reference) is
    // finalised as well: no script object may keep what its finaliser releases past the end.
    ReleaseStaticReferences();
    if (IsCollectorStarted())
    {
        Collect();
        WaitForPendingFinalizers();
        FinalizeAll();
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.initialized)
        return;
    for (Image* image : GetDefinedImages())
        image->loaded = false;
    FreeHandle(state.domain->unhandledExceptionHandler);
    delete state.domain;
    state.domain = nullptr;
    state.corlib = nullptr;
    state.initialized = false;
}

bool IsInitialized()
{
    return GetState().initialized;
}

Domain* GetRootDomain()
{
    return GetState().domain;
}

Image* OpenAssembly(Domain* domain, const char* name)
{
    if (domain == nullptr || name == nullptr)
        return nullptr;
    for (Image* image : GetDefinedImages())
    {
        if (image->loaded && (image->name == name || image->assemblyName == name))
            return image;
    }
    return nullptr;
}

Image* GetCorlibImage()
{
    return GetState().corlib;
}

size_t GetClassUserDataOffset()
{
    static const size_t offset = []
    {
        static Class probe;
        return static_cast<size_t>(reinterpret_cast<const char*>(&probe.userData) -
                                   reinterpret_cast<const char*>(&probe));
    }();
    return offset;
}

void SetUnhandledExceptionHandler(Domain* domain, Object* handler)
{
    if (domain == nullptr)
        return;
    FreeHandle(domain->unhandledExceptionHandler);
    domain->unhandledExceptionHandler = handler != nullptr ? NewStrongHandle(handler) : kNoHandle;
}

void HandleUnhandledException(Object* exception)
{
    Domain* domain = GetRootDomain();
    Object* handler = domain != nullptr ? GetHandleTarget(domain->unhandledExceptionHandler) : nullptr;
    if (handler != nullptr)
    {
        void* args[2] = {nullptr, exception};
        Object* raised = nullptr;
        InvokeDelegate(static_cast<Delegate*>(handler), args, &raised);
        if (raised == nullptr)
            return;
        exception = raised;
    }
    TEVRA_LOG_ERROR("Unhandled script exception: %s\n%s", GetExceptionMessage(exception).c_str(),
                    GetExceptionStackTrace(exception).c_str());
}
} // namespace osk
