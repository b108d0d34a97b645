/*
 * Gives tests unique file paths in a folder created on first use, and writes objects into
 * serialized files there or elsewhere.
 */
#include "Runtime/Testing/PersistentTestFiles.h"
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace
{
std::string& TestFolder()
{
    static std::string folder;
    return folder;
}

void RemoveTestFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(TestFolder(), ignored);
}

const std::string& GetTestFolder()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       char pattern[] = "/tmp/tevra-persistent-tests-XXXXXX";
                       if (mkdtemp(pattern) != nullptr)
                       {
                           // The string exists before atexit is called, so the removal runs before
                           // the string is destroyed. The fallback "/tmp" registers no removal and
                           // so is never deleted.
                           TestFolder() = pattern;
                           atexit(RemoveTestFolder);
                       }
                       else
                           TestFolder() = "/tmp";
                   });
    return TestFolder();
}
} // namespace

std::string MakeTestFilePath(const std::string& name)
{
    // The count goes up before use: the first call for "level.assets" ends in "/1-level.assets".
    static std::atomic<int> s_Counter{0};
    return GetTestFolder() + "/" + std::to_string(++s_Counter) + "-" + name;
}

bool WriteTestFile(const std::string& path, const std::vector<TestFileObject>& objects,
                   const std::vector<TestFileExternal>& externals, const SerializedFileWriter::Settings& settings)
{
    SerializedFileWriter writer(settings);
    for (const TestFileExternal& external : externals)
        writer.MapExternalObject(external.instanceID, external.path, external.localID);
    for (const TestFileObject& entry : objects)
    {
        // A null object or a refused one ends the call before WriteToFile is reached.
        if (entry.object == nullptr || !writer.AddObject(*entry.object, entry.localID))
            return false;
    }
    return writer.WriteToFile(path);
}
