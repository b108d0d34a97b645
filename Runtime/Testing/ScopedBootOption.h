#pragma once
// Test helper: sets one boot option for a block, then puts every boot option back as it was
// (keys, their order and their values; a key the block added is gone again).
//
//   ScopedBootOption stackSize("preload-manager-thread-stack-size", "1048576");
//
// The boot options are filled before any engine thread starts and read without locks afterwards
// (job workers read theirs as they start, and text values are handed out by pointer), so a test
// changes them only while no engine thread reads them: the process-wide job system, when there
// is one, is taken down for each change and brought back after it with as many workers. Threads
// the test starts itself must be gone when the scope begins and when it ends.
#include <string>
#include <vector>
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

class ScopedBootOption
{
public:
    ScopedBootOption(const char* key, const char* value)
    {
        BootConfigData& data = BootConfig::GetBootConfigData();
        for (size_t i = 0; i < data.GetKeyCount(); ++i)
        {
            SavedKey saved{data.GetKeyAt(i), {}};
            const size_t count = data.GetValueCount(saved.key.c_str());
            for (size_t v = 0; v < count; ++v)
                saved.values.push_back(data.GetValue(saved.key.c_str(), v));
            m_Saved.push_back(std::move(saved));
        }
        WithoutJobWorkers([&] { data.Set(key, value); });
    }
    ~ScopedBootOption()
    {
        BootConfigData& data = BootConfig::GetBootConfigData();
        WithoutJobWorkers([&] {
            data.Clear();
            for (const SavedKey& saved : m_Saved)
            {
                data.Append(saved.key.c_str(), nullptr);
                for (const std::string& value : saved.values)
                    data.Append(saved.key.c_str(), value.c_str());
            }
        });
    }
    ScopedBootOption(const ScopedBootOption&) = delete;
    ScopedBootOption& operator=(const ScopedBootOption&) = delete;

private:
    struct SavedKey
    {
        std::string key;
        std::vector<std::string> values;
    };

    template <class Change>
    static void WithoutJobWorkers(const Change& change)
    {
        const bool had = IsJobSystemCreated();
        const int workers = had ? GetJobQueueThreadCount() : 0;
        if (had)
            DestroyJobSystem();
        change();
        if (had)
            CreateJobSystem(workers);
    }

    std::vector<SavedKey> m_Saved;
};
