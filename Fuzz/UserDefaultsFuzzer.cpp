// The player's preferences file (the user-defaults store under PlayerPrefs) from arbitrary bytes,
// opened as the player opens it: a file that is not a store is renamed aside and the store starts
// empty; a store that is read keeps every value it read through a change written after it (a new
// value set, the file written again and read back by a second store).
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzSetup.h"
#include "Platform/Foundation/NSPropertyList.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
std::string s_UserDefaultsFuzzFolder;

bool UserDefaultsFuzzExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    s_UserDefaultsFuzzFolder = FuzzInspectFolder("user-defaults");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DeleteFileOrDirectory(s_UserDefaultsFuzzFolder.c_str(), true);
    CreateDirectoryRecursive(s_UserDefaultsFuzzFolder.c_str());
    const std::string path = s_UserDefaultsFuzzFolder + "/com.tevra.fuzz.json";
    FuzzInspectWriteFile(path, data, size);
    // Keys a store of the game holds, and the empty key.
    static const char* const kKeys[] = {"volume", "name", "level", "", "a_b"};
    constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
    NSPropertyListValue first[kKeyCount];
    bool found[kKeyCount] = {};
    {
        NSUserDefaults store(path.c_str());
        const bool accepted = !UserDefaultsFuzzExists(path + ".corrupt");
        for (size_t i = 0; i < kKeyCount; ++i)
        {
            found[i] = store.valueForKey(kKeys[i], first[i]);
            if (found[i] && !accepted)
                __builtin_trap(); // a refused file's values are gone
        }
        if (!store.setInteger(7, "fuzz-written"))
            __builtin_trap();
    }
    NSUserDefaults back(path.c_str());
    if (UserDefaultsFuzzExists(path + ".corrupt-1"))
        __builtin_trap(); // the store's own file is always read back
    NSPropertyListValue written;
    if (!back.valueForKey("fuzz-written", written) || !(written == NSPropertyListValue::Integer(7)))
        __builtin_trap();
    for (size_t i = 0; i < kKeyCount; ++i)
    {
        // A value unequal to itself (a NaN) cannot be compared.
        NSPropertyListValue again;
        if (back.valueForKey(kKeys[i], again) != found[i] || (found[i] && !(again == first[i]) && first[i] == first[i]))
            __builtin_trap();
    }
    return 0;
}
