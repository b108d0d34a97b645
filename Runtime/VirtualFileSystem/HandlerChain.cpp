/*
 * Presents a stack of file-system handlers as one by passing each question down the stack. Path
 * questions and changes stop at the first handler that answers true, while questions about an
 * existing file first look up the handler that has it through FindExisting. The transfer
 * operations are stubs, because a successful Open leaves the entry bound to the handler that
 * opened it and later reads and writes go there directly. The order of Add calls is the only
 * configuration, and it decides which handler wins when several know the same path.
 */
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include <cstring>
#include "Runtime/VirtualFileSystem/FileEntry.h"

// Every question walks the handlers from the last added to the first.
#define FOR_EACH_HANDLER_NEWEST_FIRST(handler) \
    for (size_t index_ = m_Handlers.size(); index_ > 0; --index_) \
        if (FileSystemHandler* handler = m_Handlers[index_ - 1]; handler != nullptr)

HandlerChain::HandlerChain() : m_Handlers(kMemDynamicArray) {}

HandlerChain::~HandlerChain() = default;

void HandlerChain::Add(FileSystemHandler* handler)
{
    // A null handler is stored and counted but skipped by every walk. The pointer is borrowed, so
    // the handler must outlive the chain's use of it.
    m_Handlers.push_back(handler);
}

FileSystemHandler* HandlerChain::FindExisting(FileEntry& entry)
{
    // With A added before B, a file present in both is found in B. The test runs anew on each
    // call, so the answer can change as files come and go.
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->Exists(entry))
            return handler;
    }
    return nullptr;
}

// --- Open files: the handler that opens the entry re-binds it to itself --------------------------

bool HandlerChain::Open(FileEntry& entry, FileOpenMode mode, uint32_t flags)
{
    // With no handlers the entry is left as it was and the answer is false.
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->Open(entry, mode, flags))
            return true;
        // A failed open may leave per-open state behind (a descriptor slot); release it before
        // the next handler is asked, then give the entry back to the chain.
        handler->Close(entry);
        // The failed handler may have bound the entry to itself, as the local handler does even
        // when its open fails. Without this reset an open that fails everywhere would leave the
        // entry with the last handler asked instead of the chain.
        entry.SetHandler(this, this);
    }
    return false;
}

bool HandlerChain::ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t* count)
{
    // An entry still bound to the chain was never opened, so there is nothing to transfer.
    return NothingTransferred(count);
}

bool HandlerChain::Read(FileEntry&, uint64_t, void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool HandlerChain::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool HandlerChain::Write(FileEntry&, uint64_t, const void*, uint64_t* count)
{
    return NothingTransferred(count);
}

bool HandlerChain::Close(FileEntry&)
{
    // Closing an entry that no handler opened counts as success, since the chain keeps no state
    // for it.
    return true;
}

bool HandlerChain::Seek(FileEntry&, int64_t, FileOrigin)
{
    return false;
}

uint64_t HandlerChain::Position(FileEntry&)
{
    return 0;
}

bool HandlerChain::SetLength(FileEntry&, uint64_t)
{
    return false;
}

uint64_t HandlerChain::Size(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    // A path nobody has gives 0, the same as an empty file; callers that need the difference must
    // ask Exists.
    return handler != nullptr ? handler->Size(entry) : 0;
}

// --- Paths --------------------------------------------------------------------------------------

bool HandlerChain::CanHandle(const char* path)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->CanHandle(path))
            return true;
    }
    return false;
}

core::string HandlerChain::ToAbsolutePath(const char* path)
{
    // A null path is compared as the empty string, though the handlers still receive the null
    // itself.
    const char* given = path != nullptr ? path : "";
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        core::string answer = handler->ToAbsolutePath(path);
        // An answer equal to the input means the handler had nothing to resolve, so the next one
        // is asked. An absolute path that all handlers return unchanged therefore falls through to
        // the copy of the input at the end.
        if (strcmp(answer.c_str(), given) != 0)
            return answer;
    }
    return core::string(given);
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (handler->IsAbsolutePath(path))
            return true;
    }
    return false;
}

void HandlerChain::Attach(FileEntry& entry)
{
    entry.SetHandler(this, this);
}

// Attach binds nothing that needs releasing. After a successful Open the entry belongs to another
// handler, whose own Detach does the work.
void HandlerChain::Detach(FileEntry&) {}

const char* HandlerChain::GetName() const
{
    return "Chain";
}

const char* HandlerChain::LastPathComponent(const char* path)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        if (const char* component = handler->LastPathComponent(path))
            return component;
    }
    return nullptr;
}

bool HandlerChain::ResolvesRelativePaths(const char*)
{
    // Fixed answer: the handlers are not asked, although ToAbsolutePath does pass relative paths
    // on to them.
    return false;
}

// --- Questions answered by the handler that has the path ------------------------------------------

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::QueryAttribute(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->QueryAttribute(entry);
}

bool HandlerChain::IsSymLink(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

int64_t HandlerChain::GetLastModified(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    // 0 is the cleared date-time, so a missing file and one without a date look alike.
    return handler != nullptr ? handler->GetLastModified(entry) : 0;
}

// --- The first handler that answers true wins -------------------------------------------------------

#define FIRST_TRUE(call) \
    FOR_EACH_HANDLER_NEWEST_FIRST(handler) \
    { \
        if (handler->call) \
            return true; \
    } \
    return false

bool HandlerChain::GetParentDirectory(FileEntry& entry, core::string& parent)
{
    // FIRST_TRUE supplies the whole body, including the final return false, so nothing can follow
    // it in a method.
    FIRST_TRUE(GetParentDirectory(entry, parent));
}

bool HandlerChain::IsLocked(FileEntry& entry)
{
    FIRST_TRUE(IsLocked(entry));
}

bool HandlerChain::ReservedQuery(FileEntry& entry, uint32_t argument)
{
    FIRST_TRUE(ReservedQuery(entry, argument));
}

bool HandlerChain::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value)
{
    // A handler that answers true without doing anything ends the walk too. The local handler does
    // so here, which keeps handlers added before it from being asked.
    FIRST_TRUE(SetAttributes(entry, mask, value));
}

bool HandlerChain::CreateAsFile(FileEntry& entry)
{
    FIRST_TRUE(CreateAsFile(entry));
}

bool HandlerChain::CreateDirectory(FileEntry& entry)
{
    FIRST_TRUE(CreateDirectory(entry));
}

bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    // Only one copy goes: when two handlers hold the path, the older one's file remains and
    // becomes visible through Exists.
    FIRST_TRUE(Delete(entry, recursive));
}

bool HandlerChain::GetRealPath(FileEntry& entry, FileEntry& realPath)
{
    FIRST_TRUE(GetRealPath(entry, realPath));
}

bool HandlerChain::Lock(FileEntry& entry, FileLockOperation operation)
{
    FIRST_TRUE(Lock(entry, operation));
}

bool HandlerChain::Copy(FileEntry& source, FileEntry& target)
{
    FIRST_TRUE(Copy(source, target));
}

bool HandlerChain::Move(FileEntry& source, FileEntry& target)
{
    FIRST_TRUE(Move(source, target));
}

bool HandlerChain::IsAvailable(FileEntry& entry, uint32_t flags)
{
    FIRST_TRUE(IsAvailable(entry, flags));
}

bool HandlerChain::GetFileLocation(FileEntry& entry, core::string& physicalPath, uint64_t& offset, uint64_t& size)
{
    FIRST_TRUE(GetFileLocation(entry, physicalPath, offset, size));
}

bool HandlerChain::Exists(FileEntry& entry)
{
    FIRST_TRUE(Exists(entry));
}

#undef FIRST_TRUE

FileSystemReservedValue HandlerChain::ReservedValue(FileEntry& entry)
{
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        const FileSystemReservedValue value = handler->ReservedValue(entry);
        // OR-ing the words gives zero only when all four are zero, so {0, 0, 5, 0} counts as an
        // answer and the all-zero default does not.
        if ((value.words[0] | value.words[1] | value.words[2] | value.words[3]) != 0)
            return value;
    }
    return FileSystemReservedValue{{0, 0, 0, 0}};
}

bool HandlerChain::Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                             uint32_t flags)
{
    bool any = false;
    FOR_EACH_HANDLER_NEWEST_FIRST(handler)
    {
        // No early return: each handler adds to the same list and total. A path held by two
        // handlers is listed twice, and one success is enough for true even when others fail.
        if (handler->Enumerate(entry, list, recursive, totalSize, flags))
            any = true;
    }
    return any;
}

bool HandlerChain::Touch(FileEntry&)
{
    // Refused without asking the handlers.
    return false;
}

#undef FOR_EACH_HANDLER_NEWEST_FIRST
