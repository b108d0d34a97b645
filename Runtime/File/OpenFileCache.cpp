#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Logging/LogAssert.h"

OpenFileCache::OpenFileCache(MemLabelId label) : m_Label(label), m_Counter(0)
{
    for (int i = 0; i < kCacheSize; ++i)
        m_Stamps[i] = 0;
}

OpenFileCache::~OpenFileCache()
{
    CloseAll();
}

int OpenFileCache::FindSlot(const core::string& path) const
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_Stamps[i] != 0 && m_Paths[i] == path)
            return i;
    }
    return -1;
}

void OpenFileCache::ClearSlot(int slot)
{
    if (m_Files[slot].IsOpen())
        m_Files[slot].Close();
    m_Paths[slot].clear();
    m_Stamps[slot] = 0;
}

File* OpenFileCache::OpenFile(const core::string& path)
{
    // 0 marks a free slot, so the stamp skips it when the counter wraps.
    if (++m_Counter == 0)
        m_Counter = 1;

    const int cached = FindSlot(path);
    if (cached >= 0)
    {
        m_Stamps[cached] = m_Counter;
        return &m_Files[cached];
    }

    // The least recently used slot; free slots (stamp 0) first, the lowest index among equals.
    int slot = 0;
    for (int i = 1; i < kCacheSize; ++i)
    {
        if (m_Stamps[i] < m_Stamps[slot])
            slot = i;
    }
    ClearSlot(slot);

    // A failed open leaves the File closed and the slot free (stamp 0, no path).
    if (!m_Files[slot].Open(path, kFileOpenRead, File::kOpenFlagsNone))
    {
        TEVRA_LOG_ERROR("Could not open file %s for read", path.c_str());
        return nullptr;
    }
    m_Stamps[slot] = m_Counter;
    m_Paths[slot] = path;
    return &m_Files[slot];
}

void OpenFileCache::CloseFile(const core::string& path)
{
    const int slot = FindSlot(path);
    if (slot >= 0)
        ClearSlot(slot);
}

void OpenFileCache::CloseFilesOf(const FileSystemHandler* handler)
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_Files[i].UsesHandler(handler))
            ClearSlot(i);
    }
}

void OpenFileCache::CloseAll()
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_Stamps[i] != 0 || m_Files[i].IsOpen())
            ClearSlot(i);
    }
}

bool OpenFileCache::IsCached(const core::string& path) const
{
    return FindSlot(path) >= 0;
}
