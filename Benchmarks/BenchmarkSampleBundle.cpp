#include "Benchmarks/BenchmarkSampleBundle.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include "Benchmarks/BenchmarkChildRun.h"
#include "Runtime/Misc/BuiltinResourceTable.h"

SampleBundleFolder::~SampleBundleFolder()
{
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

const SampleBundleFolder& WrittenSampleBundle()
{
    static SampleBundleFolder s_Bundle;
    static bool s_Written = false;
    if (s_Written)
        return s_Bundle;
    s_Written = true;
    char pattern[] = "/tmp/tevra-bench-bundle-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        s_Bundle.error = std::string("could not make a folder for the bundle: ") + strerror(errno);
        return s_Bundle;
    }
    s_Bundle.folder = pattern;
    const std::string bundle = s_Bundle.folder + "/bundle";
    const ChildRun written = RunChild({TEVRA_DATABUILDER_PATH, "bundle", bundle});
    if (!written.error.empty())
    {
        s_Bundle.error = "DataBuilder did not write the bundle: " + written.error;
        return s_Bundle;
    }
    std::error_code copied;
    std::filesystem::copy(TEVRA_CONTENT_FOLDER, bundle + "/Data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          copied);
    if (copied)
        s_Bundle.error = "could not copy the content into the bundle: " + copied.message();
    return s_Bundle;
}

bool UseSampleBundleBuiltinResources(const char* program)
{
    const SampleBundleFolder& bundle = WrittenSampleBundle();
    if (!bundle.error.empty())
    {
        fprintf(stderr, "%s: %s\n", program, bundle.error.c_str());
        return false;
    }
    SetBuiltinResourcePathRedirects((bundle.folder + "/bundle").c_str());
    return true;
}
