#pragma once
// Files in /tmp for the file-reading benchmarks: one file per size, written once per program,
// read back once so that it sits in the page cache (the figures then show the layers' cost, not
// the disk's), and removed when the program ends.
//
//   const BenchmarkTemporaryFile& file = BenchmarkFileOfSize(1 << 20);
//   if (!file.Ok())
//       return state.SkipWithError("could not write the file");
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

class BenchmarkTemporaryFile
{
public:
    explicit BenchmarkTemporaryFile(size_t size)
    {
        char pattern[] = "/tmp/tevra-bench-XXXXXX";
        const int descriptor = mkstemp(pattern);
        if (descriptor < 0)
            return;
        std::vector<char> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        const bool ready = write(descriptor, bytes.data(), size) == static_cast<ssize_t>(size) &&
                           pread(descriptor, bytes.data(), size, 0) == static_cast<ssize_t>(size);
        close(descriptor);
        if (ready)
            m_Path = pattern;
        else
            unlink(pattern);
    }
    ~BenchmarkTemporaryFile()
    {
        if (!m_Path.empty())
            unlink(m_Path.c_str());
    }
    BenchmarkTemporaryFile(const BenchmarkTemporaryFile&) = delete;
    BenchmarkTemporaryFile& operator=(const BenchmarkTemporaryFile&) = delete;

    const std::string& Path() const { return m_Path; }
    bool Ok() const { return !m_Path.empty(); }

private:
    std::string m_Path;
};

// The file of that size, made on first use and kept until the program ends.
inline const BenchmarkTemporaryFile& BenchmarkFileOfSize(size_t size)
{
    static std::vector<std::pair<size_t, std::unique_ptr<BenchmarkTemporaryFile>>> s_Files;
    for (const auto& file : s_Files)
    {
        if (file.first == size)
            return *file.second;
    }
    s_Files.emplace_back(size, std::make_unique<BenchmarkTemporaryFile>(size));
    return *s_Files.back().second;
}
