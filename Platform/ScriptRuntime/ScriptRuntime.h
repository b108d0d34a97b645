#pragma once
// Start-up and shut-down of the runtime, its root domain and its assemblies.
//
// The runtime starts on a `Managed` folder that holds the scripting metadata file
// (kMetadataFileName, MetadataFile.h); the file names the assemblies of the build, which must
// match the images compiled into the program. Without the folder or the file, or with a file
// that does not match, Initialize logs why and fails.
//
//   osk::SetDirectories(managed, managed);
//   osk::Domain* domain = osk::Initialize("OSKREL Root Domain");
//   osk::Image* image = osk::OpenAssembly(domain, "TevraEngine.dll");
#include <cstddef>
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace osk
{
struct Domain
{
    std::string name;
    // The delegate that the domain's unhandled-exception event calls, by strong handle.
    uint32_t unhandledExceptionHandler = 0;
};

void SetUnhandledExceptionPolicy(int32_t policy);
void SetCommandLineArguments(int32_t argc, const char* const* argv);
void SetDirectories(const char* assemblyFolder, const char* configurationFolder);
void SetDebuggerAgentOptions(const char* options);
void SetConfigurationData(const char* configuration);

// Starts the runtime: reads and checks the metadata file, defines the compiled images and makes
// the root domain. Null (with a log entry) on failure; the collector must be running.
Domain* Initialize(const char* domainName);
// Ends the runtime: the static fields of the loaded images let go of their objects, which are
// collected and finalised (the calling thread is attached) before the images are unloaded; then
// every object still registered for finalisation is finalised too, reachable or not.
void Shutdown();
bool IsInitialized();
Domain* GetRootDomain();

// An assembly of the metadata file by file name ("TevraEngine.dll"; "TevraEngine" also finds it);
// null when the metadata does not list it.
Image* OpenAssembly(Domain* domain, const char* name);
// The class library's image; null before Initialize.
Image* GetCorlibImage();
// Byte offset of the per-class user-data word in a class record.
size_t GetClassUserDataOffset();

// The domain's unhandled-exception event: calls the handler delegate when one is set (its
// parameters: sender object and exception), else logs the exception.
void SetUnhandledExceptionHandler(Domain* domain, Object* handler);
void HandleUnhandledException(Object* exception);
} // namespace osk
