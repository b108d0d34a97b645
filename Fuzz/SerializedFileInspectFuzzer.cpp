// `DataBuilder inspect` over arbitrary bytes: the input is written to a memory file and
// inspected as a serialized file, as text and as JSON. Every refusal must be clean, nothing may
// crash, hang or allocate by a bad count, and an accepted file must give one well-formed JSON
// document.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include "DataBuilder/SerializedFileInspector.h"
#include "Fuzz/FuzzSetup.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/ClassIDRemapTable.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char kPath[] = "mem:/fuzz.assets";

// The object model as the DataBuilder command brings it up: inspect makes objects of stored
// classes to learn their current layouts.
bool Start()
{
    FuzzStartRuntime();
    if (!InitializeEngineNoGraphics())
        return false;
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = Start();
    (void)s_Started;

    {
        FileAccessor file;
        if (!file.Open(kPath, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        if (size != 0)
            file.Write(size, data, &written);
        file.Close();
    }
    std::ostringstream text;
    const int textResult = InspectSerializedFile(kPath, "fuzz", false, text);
    std::ostringstream json;
    const int jsonResult = InspectSerializedFile(kPath, "fuzz", true, json);
    if (textResult != jsonResult)
        __builtin_trap();
    if (jsonResult == 0)
    {
        const std::string document = json.str();
        rapidjson::StringStream stream(document.c_str());
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::Reader reader;
        if (reader.Parse(stream, handler).IsError() || document.empty() || document[0] != '{')
            __builtin_trap();
    }
    // Trees generated for objects without stored trees stay cached otherwise.
    FlushTypeTreeCaches();
    return 0;
}
