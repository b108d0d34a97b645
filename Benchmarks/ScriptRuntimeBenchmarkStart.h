#pragma once
// The scripting runtime of a benchmark program: its metadata file written to a fresh folder in
// /tmp named after the program, the runtime's root domain started from it, and the folder
// removed again (the runtime has read what it needs by then). The collector must be running.
//
//   if (!StartBenchmarkScriptRuntime("ScriptingBenchmarks"))
//       return 1;
//   ...
//   osk::Shutdown();
#include <string>
#include <unistd.h>
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

inline bool StartBenchmarkScriptRuntime(const char* programName)
{
    std::string folder = std::string("/tmp/") + programName + "XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || !osk::WriteMetadataFile(folder.c_str()))
        return false;
    osk::SetDirectories(folder.c_str(), folder.c_str());
    const bool started = osk::Initialize("OSKREL Root Domain") != nullptr;
    unlink((folder + "/" + osk::kMetadataFileName).c_str());
    rmdir(folder.c_str());
    return started;
}
