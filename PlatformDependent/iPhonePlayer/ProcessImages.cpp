/*
 * Reads the executable's path from /proc and lists the loaded images by walking the dynamic
 * loader's entries, using that path to leave the executable out.
 */
#include "PlatformDependent/iPhonePlayer/ProcessImages.h"
#include <climits>
#include <cstring>
#include <link.h>
#include <unistd.h>

core::string GetMainExecutablePath()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length; -1 means
    // failure.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return core::string(kMemString);
    return core::string(path, static_cast<size_t>(length), kMemString);
}

namespace
{
struct ImageWalk
{
    dynamic_array<core::string>* names;
    const core::string* mainPath;
};

int AddImage(dl_phdr_info* info, size_t, void* userData)
{
    ImageWalk* walk = static_cast<ImageWalk*>(userData);
    const char* name = info->dlpi_name;
    if (name == nullptr || name[0] == '\0' || strcmp(name, walk->mainPath->c_str()) == 0)
        return 0;
    walk->names->push_back(core::string(name, kMemString));
    // Zero keeps dl_iterate_phdr going; any other value would end the walk here.
    return 0;
}
} // namespace

dynamic_array<core::string> GetLoadedImageNames()
{
    dynamic_array<core::string> names(kMemDefault);
    const core::string mainPath = GetMainExecutablePath();
    ImageWalk walk{&names, &mainPath};
    dl_iterate_phdr(AddImage, &walk);
    return names;
}
