/*
 * Keeps folders and files as Nodes in one ordered map keyed by lower-case path, with no links
 * between parent and child: a folder's contents are found by scanning the keys that follow its
 * own. Paths go through MakeKey first, then to a lookup under m_Mutex. Open ties the entry to a
 * NodeFile and raises the node's reader or writer count; Close lowers it, so the two must pair up.
 * A node whose data is null is a folder. Nodes leave the tree through DiscardNode, which spares
 * the record while files are open on it.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include <cstring>
#include <map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystemData.h"
#include "Runtime/VirtualFileSystem/FileLabelAllocator.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystemFile.h"

namespace
{
// Byte-wise order; a key sorts before its extensions, so a folder's contents follow it.
struct KeyLess
{
    // Bytes compare as unsigned values, and on a tie the shorter key comes first. "dir" precedes
    // "dir-2", which precedes "dir/a" because '-' is below '/'. The scans in Delete, Move and
    // Enumerate stop at the first key without the folder's key as its beginning, so they depend on
    // such keys being neighbours.
    bool operator()(const core::string& a, const core::string& b) const
    {
        const size_t common = a.size() < b.size() ? a.size() : b.size();
        const int order = common != 0 ? memcmp(a.data(), b.data(), common) : 0;
        return order != 0 ? order < 0 : a.size() < b.size();
    }
};

bool StartsWith(const core::string& text, const core::string& prefix)
{
    return text.size() >= prefix.size() && (prefix.empty() || memcmp(text.data(), prefix.data(), prefix.size()) == 0);
}

// The key lies strictly under the folder key: it continues with '/' after it (every key lies
// under the root's empty key).
bool LiesUnder(const core::string& key, const core::string& folder)
{
    if (folder.empty())
        return !key.empty();
    // Equal keys are refused here, so a folder never counts as its own content and the index
    // key[folder.size()] below stays in range.
    if (!StartsWith(key, folder) || key.size() == folder.size())
        return false;
    return folder[folder.size() - 1] == '/' || key[folder.size()] == '/';
}

// Replaces characters one for one, so the result has the length of the input. Move relies on that
// when it cuts a spelled path at an offset measured on the key.
core::string LowerCase(core::string_ref text)
{
    core::string lower(text, kMemString);
    char* characters = lower.data();
    for (size_t i = 0; i < lower.size(); ++i)
        characters[i] = ToLowerAscii(characters[i]);
    return lower;
}

// A backslash separates only when the path has no '/' at all: "a\b" gives "b", but "x/a\b" gives
// "a\b". A path ending in '/' gives an empty string. The result points into path.
const char* LastComponent(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}
} // namespace

// The node holds one reference to its data. The counts keep the record itself alive after it
// leaves the tree, because each NodeFile points back to it.
struct MemoryFileSystem::Node
{
    MemoryFileData* data; // null for a folder
    int64_t modified;
    int32_t state; // NodeState, from the counts below
    int32_t attributes;
    bool copyOnWrite; // data shared with another node: clone before the first write
    bool removed;     // out of the tree; freed when its last open file closes
    int32_t readers;  // open files on this node
    int32_t writers;
    core::string spelledPath; // the path as created, when it differs from the key
};

struct MemoryFileSystem::NodeMap
{
    typedef std::map<core::string, Node*, KeyLess, FileLabelAllocator<std::pair<const core::string, Node*>>> Map;
    Map nodes;
};

// An open file of this handler: remembers its node so that closing it updates the node's state
// even after the node left the tree.
class MemoryFileSystem::NodeFile : public MemoryFile
{
public:
    NodeFile(MemoryFileData* data, FileOpenMode mode, Node* node, bool writer)
        : MemoryFile(kMemFile, data, mode), m_Node(node), m_Writer(writer)
    {
    }

    Node* m_Node;
    bool m_Writer;
};

MemoryFileSystem::MemoryFileSystem(const char* prefix)
    : m_Nodes(nullptr), m_Prefix(prefix != nullptr ? prefix : "", kMemFile)
{
    if (!m_Prefix.empty() && m_Prefix[m_Prefix.size() - 1] == '/')
        m_Prefix.resize(m_Prefix.size() - 1);
    m_Nodes = TEVRA_NEW(NodeMap, kMemFile)();
    // The root is an ordinary folder node under the empty key. Without it Inspect, Enumerate and
    // GetParentDirectory would report the top folder as missing. It stays for good, since Delete
    // and Move refuse an empty source key.
    FindOrCreateNode(core::string(), core::string(), true);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& item : m_Nodes->nodes)
    {
        Node* node = item.second;
        WARN_IF(node->readers + node->writers != 0, "Memory file system destroyed while '%s' is open",
                item.first.c_str());
        if (node->data != nullptr)
            node->data->Release();
        TEVRA_DELETE(node, kMemFile);
    }
    TEVRA_DELETE(m_Nodes, kMemFile);
}

// --- Keys and nodes ---------------------------------------------------------------------------

core::string MemoryFileSystem::MakeKey(const char* path, core::string* spelled) const
{
    // Whatever stands before the prefix is dropped with it. With the prefix "mem:", "mem:/Dir//A/"
    // becomes "/Dir//A/", then "Dir/A" for spelled and "dir/a" as the key. A null path or the bare
    // prefix gives the empty key, which is the root.
    core::string_ref text(path != nullptr ? path : "");
    if (!m_Prefix.empty())
    {
        const char* found = StrNStr(text.data(), m_Prefix.c_str(), text.size());
        if (found != nullptr)
            text = text.substr(static_cast<size_t>(found - text.data()) + m_Prefix.size());
    }
    // One form for every spelling of a path: no leading or trailing '/', no empty components
    // ("a//b" is "a/b"). What a listing reports then leads back to the same node.
    core::string normalised(kMemString);
    normalised.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '/' && (normalised.empty() || normalised[normalised.size() - 1] == '/'))
            continue;
        normalised.push_back(text[i]);
    }
    if (!normalised.empty() && normalised[normalised.size() - 1] == '/')
        normalised.resize(normalised.size() - 1);
    if (spelled != nullptr)
        spelled->assign(normalised.data(), normalised.size());
    return LowerCase(normalised);
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const core::string& key)
{
    auto found = m_Nodes->nodes.find(key);
    return found != m_Nodes->nodes.end() ? found->second : nullptr;
}

MemoryFileSystem::Node* MemoryFileSystem::FindOrCreateNode(const core::string& key, const core::string& spelled,
                                                           bool folder)
{
    // One lookup serves both cases: emplace either finds the key or adds a null slot that is
    // filled below. An existing node comes back unchanged, even if it is a folder and a file was
    // asked for, so a caller must look at data before using it.
    auto inserted = m_Nodes->nodes.emplace(key, nullptr);
    if (!inserted.second)
        return inserted.first->second;
    Node* node = TEVRA_NEW(Node, kMemFile)();
    node->data = folder ? nullptr
                        : TEVRA_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, kMemFile,
                                                                         MultiBlocksMemoryFileData::kDefaultBlockSize);
    node->modified = 0;
    node->state = kNodeClosed;
    node->attributes = 0;
    node->copyOnWrite = false;
    node->removed = false;
    node->readers = 0;
    node->writers = 0;
    // An empty spelledPath means that the key is already the right spelling; Move and Enumerate
    // test for that.
    if (!(spelled == key))
        node->spelledPath = spelled;
    inserted.first->second = node;
    return node;
}

// The node must already be out of the map, or a dangling pointer would stay there. Its reference
// to the bytes goes at once, but the record waits for open files: with two readers, the first
// Close leaves it in place and the second deletes it.
void MemoryFileSystem::DiscardNode(Node* node)
{
    if (node->data != nullptr)
        node->data->Release();
    node->data = nullptr;
    if (node->readers + node->writers != 0)
        node->removed = true;
    else
        TEVRA_DELETE(node, kMemFile);
}

void MemoryFileSystem::RemoveNode(const core::string& key)
{
    auto found = m_Nodes->nodes.find(key);
    if (found == m_Nodes->nodes.end())
        return;
    Node* node = found->second;
    m_Nodes->nodes.erase(found);
    DiscardNode(node);
}

// A writer outranks readers, since Open lets a writer in beside them: two readers and one writer
// give kNodeOpenForWrite, and the state falls back to kNodeOpenForRead when the writer closes.
// Must follow each change of a count.
void MemoryFileSystem::UpdateState(Node* node)
{
    node->state = node->writers > 0 ? kNodeOpenForWrite : node->readers > 0 ? kNodeOpenForRead : kNodeClosed;
}

MemoryFileSystem::NodeFile* MemoryFileSystem::OpenFileOf(FileEntry& entry)
{
    // Open stores the pointer as MemoryFile*, so it is read back as that type before the step down
    // to NodeFile. Null stays null through both casts and means that the entry has no open file.
    return static_cast<NodeFile*>(static_cast<MemoryFile*>(entry.GetHandlerData()));
}

MemoryFileSystem::NodeState MemoryFileSystem::GetNodeState(const char* path)
{
    return Inspect(path).state;
}

// --- Open files -------------------------------------------------------------------------------

bool MemoryFileSystem::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    // An entry opened again without a Close would otherwise keep its node open for good.
    if (OpenFileOf(entry) != nullptr)
        Close(entry);

    core::string spelled;
    const core::string key = MakeKey(entry.GetPath(), &spelled);
    NodeFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (mode == kFileOpenWrite || mode == kFileOpenReadWrite || mode == kFileOpenAppend)
        {
            Node* node = FindOrCreateNode(key, spelled, false);
            if (node->data != nullptr && node->writers == 0)
            {
                // Copy left these bytes shared with another node. The clone is made while the node
                // still holds its reference, and before the NodeFile is built, so the writer gets
                // the node's own bytes. Clearing the flag spares later writers another clone.
                if (node->copyOnWrite)
                {
                    MemoryFileData* own = node->data->Clone();
                    node->data->Release();
                    node->data = own;
                    node->copyOnWrite = false;
                }
                file = TEVRA_NEW(NodeFile, kMemFile)(node->data, mode, node, true);
                ++node->writers;
                UpdateState(node);
                bool usable = true;
                if (mode == kFileOpenWrite)
                    usable = file->SetLength(0);
                else if (mode == kFileOpenAppend)
                    usable = file->Seek(0, kFileOriginEnd);
                if (!usable)
                {
                    TEVRA_DELETE(file, kMemFile);
                    file = nullptr;
                    --node->writers;
                    UpdateState(node);
                }
            }
        }
        else if (mode == kFileOpenRead)
        {
            Node* node = FindNode(key);
            if (node != nullptr && (node->data == nullptr || node->writers == 0))
            {
                // A folder has no data: the file gets an empty data object of its own.
                file = TEVRA_NEW(NodeFile, kMemFile)(node->data, mode, node, false);
                ++node->readers;
                UpdateState(node);
            }
        }
    }
    if (file == nullptr)
        return false;
    // Runs without m_Mutex. The count raised above keeps the node from being freed meanwhile,
    // because DiscardNode only marks a node that has open files.
    if (!file->Open())
    {
        Mutex::AutoLock lock(m_Mutex);
        Node* node = file->m_Node;
        if (file->m_Writer)
            --node->writers;
        else
            --node->readers;
        UpdateState(node);
        TEVRA_DELETE(file, kMemFile);
        entry.SetError(kFileSystemErrorFailed);
        return false;
    }
    entry.SetHandler(this, this);
    entry.SetHandlerData(static_cast<MemoryFile*>(file));
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool MemoryFileSystem::Close(FileEntry& entry)
{
    NodeFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return true;
    Node* node = file->m_Node;
    const bool writer = file->m_Writer;
    TEVRA_DELETE(file, kMemFile);
    entry.SetError(kFileSystemErrorNone);
    entry.SetHandlerData(nullptr);

    Mutex::AutoLock lock(m_Mutex);
    if (writer)
        --node->writers;
    else
        --node->readers;
    // DiscardNode left this record for its last file to delete. The path may already name a newer
    // node, so the saved pointer is used and not a lookup by key.
    if (node->removed && node->readers + node->writers == 0)
        TEVRA_DELETE(node, kMemFile);
    else
        UpdateState(node);
    return true;
}

// Works on the entry's own NodeFile and leaves m_Mutex alone, so a long transfer does not hold up
// work on the tree. Read, WriteAt and Write below do the same.
bool MemoryFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count)
{
    NodeFile* file = OpenFileOf(entry);
    return file != nullptr ? file->ReadAt(position, size, buffer, count) : NothingTransferred(count);
}

bool MemoryFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count)
{
    NodeFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Read(size, buffer, count) : NothingTransferred(count);
}

bool MemoryFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count)
{
    NodeFile* file = OpenFileOf(entry);
    return file != nullptr ? file->WriteAt(position, size, data, count) : NothingTransferred(count);
}

bool MemoryFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* count)
{
    NodeFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Write(size, data, count) : NothingTransferred(count);
}

bool MemoryFileSystem::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    NodeFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntry& entry)
{
    NodeFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::SetLength(FileEntry& entry, uint64_t length)
{
    NodeFile* file = OpenFileOf(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(FileEntry& entry)
{
    NodeFile* file = OpenFileOf(entry);
    // The open file is asked first because its node may have left the tree, and its path may by
    // now name another node.
    if (file != nullptr)
        return file->Size();
    const core::string key = MakeKey(entry.GetPath(), nullptr);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(key);
    return node != nullptr && node->data != nullptr ? node->data->Size() : 0;
}

// --- Paths ------------------------------------------------------------------------------------

bool MemoryFileSystem::CanHandle(const char* path)
{
    // An empty prefix is excluded because strstr finds an empty string in any path, and this
    // handler would then claim them all.
    return path != nullptr && !m_Prefix.empty() && strstr(path, m_Prefix.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return core::string(path);
    return AppendPathName(m_Prefix, core::string_ref(path != nullptr ? path : ""));
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return path != nullptr && !m_Prefix.empty() && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void MemoryFileSystem::Attach(FileEntry& entry)
{
    entry.SetHandler(this, this);
}

void MemoryFileSystem::Detach(FileEntry&) {}

const char* MemoryFileSystem::GetName() const
{
    return "Memory";
}

bool MemoryFileSystem::GetParentDirectory(FileEntry& entry, core::string& parent)
{
    core::string path(entry.GetPath(), kMemTempAlloc);
    // Trailing slashes go first, or "mem:/dir/" would have "mem:/dir" as its parent. For
    // "mem:/dir" the parent is "mem:", whose empty key finds the root; a path without '/' gives an
    // empty parent, which finds the root too.
    while (path.size() > 1 && path[path.size() - 1] == '/')
        path.resize(path.size() - 1);
    const size_t slash = path.rfind('/');
    parent = slash != core::string::npos ? path.substr(0, slash) : core::string();
    const core::string key = MakeKey(parent.c_str(), nullptr);
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(key) != nullptr;
}

const char* MemoryFileSystem::LastPathComponent(const char* path)
{
    return path != nullptr ? LastComponent(path) : nullptr;
}

// --- Queries ----------------------------------------------------------------------------------

MemoryFileSystem::NodeFacts MemoryFileSystem::Inspect(const char* path)
{
    // Takes m_Mutex itself, unlike FindNode, and returns copies, so the queries built on it never
    // touch a Node outside the lock.
    const core::string key = MakeKey(path, nullptr);
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(key);
    NodeFacts facts = {};
    facts.state = kNodeClosed;
    if (node != nullptr)
    {
        facts.exists = true;
        facts.isFolder = node->data == nullptr;
        facts.modified = node->modified;
        facts.attributes = node->attributes;
        facts.state = static_cast<NodeState>(node->state);
    }
    return facts;
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    const NodeFacts facts = Inspect(entry.GetPath());
    return facts.exists && facts.isFolder;
}

bool MemoryFileSystem::QueryAttribute(FileEntry& entry)
{
    return (Inspect(entry.GetPath()).attributes & kQueriedAttribute) != 0;
}

bool MemoryFileSystem::IsSymLink(FileEntry&)
{
    return false;
}

int64_t MemoryFileSystem::GetLastModified(FileEntry& entry)
{
    return Inspect(entry.GetPath()).modified;
}

bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    const NodeFacts facts = Inspect(entry.GetPath());
    return facts.exists && !facts.isFolder && facts.state == kNodeOpenForWrite;
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    return Inspect(entry.GetPath()).exists;
}

// --- Changes ----------------------------------------------------------------------------------

bool MemoryFileSystem::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value)
{
    const core::string key = MakeKey(entry.GetPath(), nullptr);
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(key);
    if (node == nullptr)
        return false;
    // Bits in mask are cleared before value is added: attributes 5 with mask 4 and value 0 become
    // 1.
    node->attributes = static_cast<int32_t>(value | (static_cast<uint32_t>(node->attributes) & ~mask));
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileEntry& entry)
{
    core::string spelled;
    const core::string key = MakeKey(entry.GetPath(), &spelled);
    Mutex::AutoLock lock(m_Mutex);
    // The check and the creation share one lock, so two callers cannot both succeed for one path.
    // FindOrCreateNode alone would not tell that the node was already there.
    if (FindNode(key) != nullptr)
        return false;
    FindOrCreateNode(key, spelled, false);
    return true;
}

bool MemoryFileSystem::CreateDirectory(FileEntry& entry)
{
    core::string spelled;
    const core::string key = MakeKey(entry.GetPath(), &spelled);
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
    {
        entry.SetError(kFileSystemErrorAlreadyExists);
        return false;
    }
    FindOrCreateNode(key, spelled, true);
    entry.SetError(kFileSystemErrorNone);
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    const core::string key = MakeKey(entry.GetPath(), nullptr);
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes->nodes.find(key);
    if (found == m_Nodes->nodes.end())
        return false;
    // A file's key may have nodes under it as well, since parents need not be folders. Deleting
    // the file leaves those in place.
    if (found->second->data == nullptr)
    {
        // Contents follow the folder in key order, mixed with siblings that only share the
        // name's beginning ("dir-2" after "dir"); those are passed over.
        auto item = std::next(found);
        while (item != m_Nodes->nodes.end() && StartsWith(item->first, key))
        {
            if (!LiesUnder(item->first, key))
            {
                ++item;
                continue;
            }
            // The first content found ends a non-recursive delete before anything is erased, so a
            // refusal changes nothing.
            if (!recursive)
                return false;
            Node* node = item->second;
            item = m_Nodes->nodes.erase(item);
            DiscardNode(node);
        }
    }
    RemoveNode(key);
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileEntry&)
{
    return false;
}

bool MemoryFileSystem::GetRealPath(FileEntry&, FileEntry&)
{
    return false;
}

bool MemoryFileSystem::Lock(FileEntry&, FileLockOperation)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Touch(FileEntry&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::IsAvailable(FileEntry&, uint32_t)
{
    return false;
}

bool MemoryFileSystem::GetFileLocation(FileEntry&, core::string&, uint64_t&, uint64_t&)
{
    return false;
}

bool MemoryFileSystem::Copy(FileEntry& source, FileEntry& target)
{
    const core::string sourceKey = MakeKey(source.GetPath(), nullptr);
    core::string targetSpelled;
    const core::string targetKey = MakeKey(target.GetPath(), &targetSpelled);
    Mutex::AutoLock lock(m_Mutex);
    Node* from = FindNode(sourceKey);
    if (from == nullptr || from->data == nullptr || from->writers > 0)
        return false;
    Node* to = FindNode(targetKey);
    // Both paths name one node, as "mem:/A" and "mem:/a" do, so the target already has the content
    // and needs no copyOnWrite mark.
    if (to == from)
        return true;
    // A folder does not turn into a file, and a writer's file does not lose its bytes under it.
    if (to != nullptr && (to->data == nullptr || to->writers > 0))
        return false;
    if (to == nullptr)
        to = FindOrCreateNode(targetKey, targetSpelled, false);
    // The target node takes its own reference to the source's bytes and gives up the one to its
    // former bytes, which live on while a reader has them open. Its date and attributes stay as
    // they were.
    from->data->AddRef();
    to->data->Release();
    to->data = from->data;
    to->copyOnWrite = true;
    return true;
}

bool MemoryFileSystem::Move(FileEntry& source, FileEntry& target)
{
    const core::string sourceKey = MakeKey(source.GetPath(), nullptr);
    if (sourceKey.empty())
        return false;
    core::string targetSpelled;
    const core::string targetKey = MakeKey(target.GetPath(), &targetSpelled);

    Mutex::AutoLock lock(m_Mutex);
    Node* from = FindNode(sourceKey);
    Node* to = FindNode(targetKey);
    // An existing target folder is refused even when empty, which also rules out the root. An
    // existing target file is replaced, unless a writer has it open.
    if ((to != nullptr && to->data == nullptr) || from == nullptr)
        return false;
    if (to == from || (to != nullptr && to->writers > 0))
        return false;
    // Nothing moves inside itself: a file's key may have nodes under it too, and they would be
    // overwritten by what moves there.
    if (LiesUnder(targetKey, sourceKey))
        return false;

    // What moves: the source and, for a folder, everything under it, with the paths it goes to.
    // Nodes under a file's key are not the file's: they stay.
    const bool folder = from->data == nullptr;
    // The plan for one node. The whole plan is made before the map changes, so a refusal inside
    // the loop leaves the tree untouched.
    struct Moved
    {
        core::string oldKey;
        core::string newKey;
        core::string newSpelled;
        Node* node;
    };
    dynamic_array<Moved> moves(kMemTempAlloc);
    for (auto item = m_Nodes->nodes.find(sourceKey); item != m_Nodes->nodes.end() && StartsWith(item->first, sourceKey);
         ++item)
    {
        // The source itself is always taken, other keys only when the source is a folder and they
        // lie under it: moving "dir" passes over "dir-2".
        if (item->first.size() != sourceKey.size() && (!folder || !LiesUnder(item->first, sourceKey)))
            continue;
        const Node* node = item->second;
        if (node->data != nullptr && node->writers > 0)
            return false;
        // Key and spelled path have the same length: the rest after the source keeps its case.
        const core::string& spelled = node->spelledPath.empty() ? item->first : node->spelledPath;
        Moved& move = moves.emplace_back();
        move.oldKey = item->first;
        move.newSpelled = targetSpelled;
        // Moving "Dir" to "New" takes "/A/b" from the spelled path "Dir/A/b" and makes "New/A/b",
        // whose key is "new/a/b".
        move.newSpelled.append(spelled.c_str() + sourceKey.size(), spelled.size() - sourceKey.size());
        move.newKey = LowerCase(move.newSpelled);
        move.node = item->second;
        const Node* existing = FindNode(move.newKey);
        if (existing != nullptr && existing->data != nullptr && existing->writers > 0)
            return false;
    }

    // Every old key leaves the map before any new one is filled: a new key may be the old key
    // of a node that has yet to move (moving "a/x" to "a" turns "a/x/x" into "a/x").
    for (const Moved& move : moves)
        m_Nodes->nodes.erase(move.oldKey);
    for (const Moved& move : moves)
    {
        Node* old = move.node;
        // Asking for a folder gives a new node without data, so no data object is made just to be
        // replaced. The old node's pointer goes in below, and a null one makes this a folder.
        Node* moved = FindOrCreateNode(move.newKey, move.newSpelled, true);
        if (moved->data != nullptr)
            moved->data->Release();
        moved->data = old->data;
        moved->modified = old->modified;
        moved->attributes = old->attributes;
        moved->copyOnWrite = old->copyOnWrite;
        // The reference now belongs to the new node; clearing the pointer keeps DiscardNode from
        // releasing it. Readers that had the file open stay on the old record, which their last
        // Close deletes.
        old->data = nullptr;
        DiscardNode(old);
    }
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t&, uint32_t flags)
{
    // Listed paths follow the form of the request: "mem:/dir" yields "mem:/dir/a", and "dir"
    // yields "dir/a".
    const bool withPrefix = IsAbsolutePath(entry.GetPath());
    const core::string startKey = MakeKey(entry.GetPath(), nullptr);

    Mutex::AutoLock lock(m_Mutex);
    auto item = m_Nodes->nodes.find(startKey);
    if (item == m_Nodes->nodes.end())
        return false;

    bool result = true;
    core::string listed(kMemTempAlloc);
    for (++item; item != m_Nodes->nodes.end() && StartsWith(item->first, startKey); ++item)
    {
        const core::string& key = item->first;
        if (!LiesUnder(key, startKey))
            continue;
        // Points past the folder's key and its '/'. For "dir" the search starts at 4, so "dir/a"
        // counts as a direct child, while "dir/a/b" has a '/' at 5 and is left out. The root's
        // empty key has no '/' to skip.
        const size_t restStart = startKey.empty() ? 0 : startKey.size() + 1;
        if (!recursive && key.find('/', restStart) != core::string::npos)
            continue;

        const Node* node = item->second;
        const bool isFolder = node->data == nullptr;
        const core::string& name = node->spelledPath.empty() ? key : node->spelledPath;
        // The filters judge each entry alone: in a recursive listing the contents of a skipped
        // folder are still tested and may be listed.
        if (flags != 0)
        {
            if ((flags & kEnumerateSkipVisibleFolders) != 0 && isFolder)
                continue;
            if ((flags & kEnumerateSkipVisibleFiles) != 0 && !isFolder)
                continue;
            const char* last = LastComponent(name.c_str());
            if ((flags & kEnumerateSkipIgnoredNames) != 0 && IsIgnoredFileName(last))
                continue;
            if ((flags & kEnumerateSkipTempFiles) != 0 && !isFolder && IsTempFileName(name.c_str()))
                continue;
        }

        listed.clear();
        if (withPrefix)
        {
            listed.append(m_Prefix);
            listed.append("/");
        }
        listed.append(name);
        FileSystemEntry record;
        // A path that does not fit costs only its own entry. The listing goes on and returns false
        // at the end, so false can come with a partly filled list, not only with a missing folder.
        if (!record.Set(listed.c_str(), node->modified, isFolder, false, false))
        {
            TEVRA_LOG_ERROR("Path is too long to list (%zu characters): %.128s...", listed.size(), listed.c_str());
            result = false;
            continue;
        }
        list.push_back(record);
    }
    return result;
}
