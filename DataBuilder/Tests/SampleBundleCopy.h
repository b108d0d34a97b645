#pragma once
// The sample bundle for tests that only read it: written once a process and copied for each test
// after that. Writing it takes seconds in a sanitizer build, and dozens of tests start from it;
// each still gets a fresh copy of its own, so a test that deletes or changes files of its bundle
// changes nothing for the next. Tests of the writer itself call WriteSampleBundle.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include "DataBuilder/SampleBundle.h"
#include "Runtime/Misc/EngineInitialization.h"

namespace sample_bundle_copy
{
// Where the writing process tells the processes it starts (a death test's child runs the
// fixture's set-up again) that the bundle is written: they copy it too, and leave it to the writer.
constexpr const char* kFolderVariable = "TEVRA_TEST_SAMPLE_BUNDLE";

// The folder the first write went into, removed when the process that wrote it exits.
struct Written
{
    std::string folder;
    bool owned = false;
    ~Written()
    {
        if (owned)
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

inline Written& Cache()
{
    static Written written;
    if (written.folder.empty())
    {
        const char* inherited = std::getenv(kFolderVariable);
        std::error_code ignored;
        if (inherited != nullptr && std::filesystem::is_directory(std::string(inherited) + "/bundle", ignored))
            written.folder = inherited;
    }
    return written;
}
} // namespace sample_bundle_copy

// Makes `folder` a copy of the sample bundle. The first call in a process writes it through
// `write(folder, error)` (which brings up what the writer needs, as the fixture would for a write
// of its own) into a folder of its own; a failed write is not kept, and the next call tries again.
inline bool CopySampleBundle(const std::string& folder, std::string& error,
                             const std::function<bool(const std::string&, std::string&)>& write)
{
    sample_bundle_copy::Written& cache = sample_bundle_copy::Cache();
    if (cache.folder.empty())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tevra-sample-bundle-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            error = "cannot make a folder for the sample bundle under " + std::filesystem::temp_directory_path().string();
            return false;
        }
        const std::string written = pattern + "/bundle";
        if (!write(written, error))
        {
            std::error_code ignored;
            std::filesystem::remove_all(pattern, ignored);
            return false;
        }
        cache.folder = pattern;
        cache.owned = true;
        setenv(sample_bundle_copy::kFolderVariable, pattern.c_str(), 1);
    }
    std::error_code failure;
    std::filesystem::copy(cache.folder + "/bundle", folder, std::filesystem::copy_options::recursive, failure);
    if (failure)
    {
        error = "cannot copy the sample bundle to " + folder + ": " + failure.message();
        return false;
    }
    return true;
}

// The sample bundle written as the DataBuilder command writes it, by an engine brought up and down
// again for it, before the test brings up its own.
inline bool CopySampleBundleWrittenByItsOwnEngine(const std::string& folder, std::string& error)
{
    return CopySampleBundle(folder, error, [](const std::string& written, std::string& failure) {
        if (!InitializeEngineNoGraphics())
        {
            failure = "the engine did not start to write the sample bundle";
            return false;
        }
        const bool ok = WriteSampleBundle(written, failure);
        CleanupEngine();
        return ok;
    });
}
