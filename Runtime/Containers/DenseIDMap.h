#pragma once
// core::dense_id_map: a map from 32-bit keys handed out in sequence (instance IDs: even, counting
// up from 2 for loaded objects and down from -12 for objects made at run time) to small values,
// kept directly by key in pages of 512 bytes of slots instead of hashed. A load registers and
// looks up thousands of neighbouring keys: they fill one page after another, eight or more slots
// to a cache line, where a hash table scatters them over its whole width in runs; no look-up
// probes, and erasing leaves nothing behind for later look-ups to walk.
//
// Any key works: each sign and parity has pages of its own, so the even keys of a sequence lie
// side by side. A key's place is found in four indexed steps: a directory (per sign and parity,
// grown with the largest key, at most 2048 entries, 4096 for 8-byte values) of groups of 64
// blocks, each block of 64 pages. Pages, blocks and groups are allocated with their first key
// and given back with their last, so memory follows the live keys: a slot for a key among
// neighbours, about 1.5 KiB for a key far from any other, and at most 32 KiB of directory for
// each sign and parity whatever the keys.
//
// T is trivially copyable and compared with ==; T() is the empty value and is never stored.
// Not locked.
//
//   core::dense_id_map<Object*> objects(kMemBaseObject);
//   objects.insert(id, object);
//   Object* found = objects.get(id); // null when absent
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace core
{
template <class T>
class dense_id_map
{
    static_assert(std::is_trivially_copyable<T>::value, "values are copied as bytes");

public:
    // A key's magnitude within its sign and parity has 30 bits: 7 for the slot in its page (6
    // for values of 8 bytes), 6 for the page in its block, 6 for the block in its group and the
    // rest for the group. A page holds 512 bytes of values: with its count it is a block of the
    // small-block heap, which a load that makes thousands of pages takes and gives back cheaply.
    static constexpr uint32_t kPageBits = sizeof(T) > 4 ? 6 : 7;
    static constexpr uint32_t kPageSlots = 1u << kPageBits;
    static constexpr uint32_t kNodeBits = 6;
    static constexpr uint32_t kNodeEntries = 1u << kNodeBits;
    static constexpr uint32_t kMaxGroups = 1u << (30 - kPageBits - 2 * kNodeBits);
    static_assert(kMaxGroups * sizeof(void*) <= 32768, "a directory stays within 32 KiB");
    // No 32-bit key: what a hint holds when no key follows on.
    static constexpr int64_t kNoKey = INT64_MIN;

    explicit dense_id_map(MemLabelId label) : m_Label(label) {}
    ~dense_id_map()
    {
        clear();
        for (Node*& spare : m_Spares)
        {
            if (spare != nullptr)
                TEVRA_FREE(m_Label, spare);
        }
        if (m_SparePage != nullptr)
            TEVRA_FREE(m_Label, m_SparePage);
        for (Directory& directory : m_Directories)
        {
            if (directory.groups != nullptr)
                TEVRA_FREE(m_Label, directory.groups);
        }
    }
    dense_id_map(const dense_id_map&) = delete;
    dense_id_map& operator=(const dense_id_map&) = delete;

    // The value stored under the key, T() when there is none.
    T get(int32_t key) const
    {
        const T* slot = find(key);
        return slot != nullptr ? *slot : T();
    }

    // The stored value, null when there is none. Good until the key is erased.
    T* find(int32_t key) { return const_cast<T*>(static_cast<const dense_id_map&>(*this).find(key)); }
    const T* find(int32_t key) const
    {
        const Place place = PlaceOf(key);
        const Page* page = FindPage(place);
        if (page == nullptr || page->slots[place.slot] == T())
            return nullptr;
        return &page->slots[place.slot];
    }

    bool contains(int32_t key) const { return find(key) != nullptr; }

    // The page a run of finds last walked to (or found absent), held by the caller: the map is
    // not written, so finds beside one another stay free of writes. Good while no key is added
    // or erased.
    struct find_hint
    {
        const void* page = nullptr;
        uint32_t identity = ~0u; // no page's identity: nothing walked to yet
        uint32_t slot = 0;
        // The key of the slot after the last one found, on the same page; no key when there is
        // none (the last key was negative, or in its page's last slot).
        int64_t nextKey = kNoKey;
    };
    // find, through a hint: a key on the page of the last one (a run of neighbouring IDs) takes
    // no walk, and a key two above it (a load's even instance IDs, in order) not even its place.
    const T* find(int32_t key, find_hint& hint) const
    {
        uint32_t slot;
        if (int64_t(key) == hint.nextKey)
            slot = hint.slot + 1;
        else
        {
            const Short at = ShortOf(key);
            if (at.pageIdentity != hint.identity)
            {
                hint.page = FindPage(PlaceOf(key));
                hint.identity = at.pageIdentity;
            }
            slot = at.slot;
        }
        // Non-negative keys of one parity: two above is the next magnitude, the next slot.
        hint.nextKey = key >= 0 && slot + 1 < kPageSlots ? int64_t(key) + 2 : kNoKey;
        hint.slot = slot;
        const Page* page = static_cast<const Page*>(hint.page);
        if (page == nullptr || page->slots[slot] == T())
            return nullptr;
        return &page->slots[slot];
    }

    // find, for a map that one thread uses at a time (no look-up beside it): it starts from the
    // page the last insert or locate found, and remembers the page it finds. Runs of
    // neighbouring keys then walk the tree once per page.
    T* locate(int32_t key)
    {
        const Short at = ShortOf(key);
        Page* page = RememberedPage(at);
        if (page == nullptr)
        {
            page = FindPage(PlaceOf(key));
            if (page == nullptr)
                return nullptr;
            Remember(at, *page);
        }
        T& slot = page->slots[at.slot];
        return slot == T() ? nullptr : &slot;
    }

    // Stores the value under the key unless the key has one already: the stored value and
    // whether it was this call's. T() is refused: (null, false).
    std::pair<T*, bool> insert(int32_t key, const T& value)
    {
        if (value == T())
            return std::pair<T*, bool>(nullptr, false);
        const Short at = ShortOf(key);
        Page& page = PageFor(key, at);
        T& slot = page.slots[at.slot];
        if (!(slot == T()))
            return std::pair<T*, bool>(&slot, false);
        slot = value;
        ++page.live;
        ++m_Size;
        return std::pair<T*, bool>(&slot, true);
    }

    // Stores valueAt(i) under key + 2 * i for i = 0, 1, ... up to count (a run of a load's even
    // instance IDs, in order), stopping at the first key that has a value already and at the
    // first T(): the number stored, the keys before that stop. A page is looked up once for all
    // of its keys. Runs are of positive keys: none is stored for key <= 0, nor past INT32_MAX.
    template <class ValueAt>
    size_t insert_run(int32_t key, size_t count, ValueAt&& valueAt)
    {
        if (key <= 0)
            return 0;
        const size_t room = (size_t(INT32_MAX) - size_t(key)) / 2 + 1;
        if (count > room)
            count = room;
        size_t stored = 0;
        while (stored < count)
        {
            // A page is made only for a value that goes into it.
            if (valueAt(stored) == T())
                break;
            const int32_t first = static_cast<int32_t>(size_t(key) + 2 * stored);
            const Short at = ShortOf(first);
            Page& page = PageFor(first, at);
            const size_t end = count - stored < kPageSlots - at.slot ? count - stored : kPageSlots - at.slot;
            size_t i = 0;
            for (; i < end; ++i)
            {
                const T value = valueAt(stored + i);
                T& slot = page.slots[at.slot + i];
                if (value == T() || !(slot == T()))
                    break;
                slot = value;
            }
            page.live += static_cast<uint32_t>(i);
            m_Size += i;
            stored += i;
            if (i < end)
                break;
        }
        return stored;
    }

    // Stores the value under the key, replacing any; T() erases the key.
    void assign(int32_t key, const T& value)
    {
        if (value == T())
        {
            erase(key);
            return;
        }
        std::pair<T*, bool> inserted = insert(key, value);
        if (!inserted.second)
            *inserted.first = value;
    }

    // False when the key had no value.
    bool erase(int32_t key)
    {
        const Place place = PlaceOf(key);
        Directory& directory = m_Directories[place.directory];
        if (place.group >= directory.capacity)
            return false;
        Node*& group = directory.groups[place.group];
        if (group == nullptr)
            return false;
        void*& block = group->children[place.block];
        if (block == nullptr)
            return false;
        void*& page = static_cast<Node*>(block)->children[place.page];
        if (page == nullptr || static_cast<Page*>(page)->slots[place.slot] == T())
            return false;
        static_cast<Page*>(page)->slots[place.slot] = T();
        --m_Size;
        if (--static_cast<Page*>(page)->live != 0)
            return true;
        // The page held its last key: it goes back, and so do the block and group it emptied.
        ReleasePage(page);
        if (--static_cast<Node*>(block)->live == 0)
        {
            ReleaseNode(block);
            if (--group->live == 0)
            {
                void* emptied = group;
                ReleaseNode(emptied);
                group = nullptr;
            }
        }
        return true;
    }

    // Calls visit(key, value) for every key, in ascending order within each parity: the
    // negative even keys, the negative odd ones, the non-negative even ones, the non-negative odd
    // ones. Keys of one parity (instance IDs are even) come out sorted. visit must not add or
    // erase keys.
    template <class Visit>
    void for_each(Visit&& visit) const
    {
        // A negative key's magnitude grows as the key falls: those directories are walked from
        // their far end.
        const uint32_t order[4] = {2, 3, 0, 1};
        for (uint32_t d : order)
        {
            const Directory& directory = m_Directories[d];
            const bool descending = d >= 2;
            for (uint32_t gi = 0; gi < directory.capacity; ++gi)
            {
                const uint32_t g = descending ? directory.capacity - 1 - gi : gi;
                const Node* group = directory.groups[g];
                for (uint32_t bi = 0; group != nullptr && bi < kNodeEntries; ++bi)
                {
                    const uint32_t b = descending ? kNodeEntries - 1 - bi : bi;
                    const Node* block = static_cast<const Node*>(group->children[b]);
                    for (uint32_t pi = 0; block != nullptr && pi < kNodeEntries; ++pi)
                    {
                        const uint32_t p = descending ? kNodeEntries - 1 - pi : pi;
                        const Page* page = static_cast<const Page*>(block->children[p]);
                        if (page == nullptr)
                            continue;
                        const uint32_t first = (((g << kNodeBits | b) << kNodeBits) | p) << kPageBits;
                        for (uint32_t si = 0; si < kPageSlots; ++si)
                        {
                            const uint32_t slot = descending ? kPageSlots - 1 - si : si;
                            if (!(page->slots[slot] == T()))
                                visit(KeyOf(d, first | slot), page->slots[slot]);
                        }
                    }
                }
            }
        }
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    MemLabelId get_memory_label() const { return m_Label; }

    // Erases every key. Pages, blocks and groups go back; the directories stay for the next keys.
    void clear()
    {
        for (Directory& directory : m_Directories)
        {
            for (uint32_t g = 0; g < directory.capacity; ++g)
            {
                Node* group = directory.groups[g];
                for (uint32_t b = 0; group != nullptr && b < kNodeEntries; ++b)
                {
                    void*& block = group->children[b];
                    for (uint32_t p = 0; block != nullptr && p < kNodeEntries; ++p)
                    {
                        void*& page = static_cast<Node*>(block)->children[p];
                        if (page != nullptr)
                            ReleasePage(page);
                    }
                    if (block != nullptr)
                        ReleaseNode(block);
                }
                if (group != nullptr)
                {
                    void* emptied = group;
                    ReleaseNode(emptied);
                    directory.groups[g] = nullptr;
                }
            }
        }
        m_Size = 0;
    }

    // The memory the map holds, spares included.
    size_t allocated_bytes() const
    {
        size_t bytes = m_SparePage != nullptr ? sizeof(Page) : 0;
        for (const Node* spare : m_Spares)
            bytes += spare != nullptr ? sizeof(Node) : 0;
        for (const Directory& directory : m_Directories)
        {
            bytes += sizeof(Node*) * directory.capacity;
            for (uint32_t g = 0; g < directory.capacity; ++g)
            {
                const Node* group = directory.groups[g];
                for (uint32_t b = 0; group != nullptr && b < kNodeEntries; ++b)
                {
                    if (const Node* block = static_cast<const Node*>(group->children[b]))
                        bytes += sizeof(Node) + block->live * sizeof(Page);
                }
                bytes += group != nullptr ? sizeof(Node) : 0;
            }
        }
        return bytes;
    }

private:
    struct Page
    {
        uint32_t live;
        T slots[kPageSlots];
    };
    // A block (children: pages) or a group (children: blocks); live counts the children.
    struct Node
    {
        uint32_t live;
        void* children[kNodeEntries];
    };
    struct Directory
    {
        Node** groups = nullptr;
        uint32_t capacity = 0;
    };
    // What the remembered pages need of a key: its directory, its slot and its page's identity
    // (the page among all of the map's pages: its magnitude bits above the slot, then the
    // directory). Runs of neighbouring keys find their page from these alone.
    struct Short
    {
        uint32_t directory;
        uint32_t slot;
        uint32_t pageIdentity;
    };
    struct Place
    {
        uint32_t directory;
        uint32_t group;
        uint32_t block;
        uint32_t page;
        uint32_t slot;
    };

    static uint32_t MagnitudeOf(int32_t key)
    {
        const uint32_t bits = static_cast<uint32_t>(key);
        // A negative key's complement is not negative: its magnitude counts from -1 downwards.
        return (key >= 0 ? bits : ~bits) >> 1;
    }
    static Short ShortOf(int32_t key)
    {
        const uint32_t magnitude = MagnitudeOf(key);
        const uint32_t directory = (key < 0 ? 2u : 0u) | (static_cast<uint32_t>(key) & 1u);
        return Short{directory, magnitude & (kPageSlots - 1), ((magnitude >> kPageBits) << 2) | directory};
    }
    static Place PlaceOf(int32_t key)
    {
        const uint32_t magnitude = MagnitudeOf(key);
        Place place;
        place.directory = (key < 0 ? 2u : 0u) | (static_cast<uint32_t>(key) & 1u);
        place.group = magnitude >> (kPageBits + 2 * kNodeBits);
        place.block = (magnitude >> (kPageBits + kNodeBits)) & (kNodeEntries - 1);
        place.page = (magnitude >> kPageBits) & (kNodeEntries - 1);
        place.slot = magnitude & (kPageSlots - 1);
        return place;
    }

    // The key of a magnitude in a directory: PlaceOf undone.
    static int32_t KeyOf(uint32_t directory, uint32_t magnitude)
    {
        const uint32_t bits = (magnitude << 1) | (directory & 1u);
        return static_cast<int32_t>(directory < 2 ? bits : ~(bits ^ 1u));
    }

    // The page of a place, null when it has none.
    Page* FindPage(const Place& place) const
    {
        const Directory& directory = m_Directories[place.directory];
        if (place.group >= directory.capacity)
            return nullptr;
        const Node* group = directory.groups[place.group];
        if (group == nullptr)
            return nullptr;
        const Node* block = static_cast<const Node*>(group->children[place.block]);
        if (block == nullptr)
            return nullptr;
        return static_cast<Page*>(block->children[place.page]);
    }

    // The page its directory remembers when it is the place's, else null.
    Page* RememberedPage(const Short& at) const
    {
        const Remembered& last = m_LastPages[at.directory];
        return last.page != nullptr && last.identity == at.pageIdentity ? last.page : nullptr;
    }
    void Remember(const Short& at, Page& page) { m_LastPages[at.directory] = Remembered{&page, at.pageIdentity}; }

    Page& PageFor(int32_t key, const Short& at)
    {
        // Keys are added in runs (a load registers its objects in ID order): most land on the
        // page the last one did, which the short form of the key finds.
        if (Page* page = RememberedPage(at))
            return *page;
        Page& page = WalkToPage(PlaceOf(key));
        Remember(at, page);
        return page;
    }

    Page& WalkToPage(const Place& place)
    {
        Directory& directory = m_Directories[place.directory];
        if (place.group >= directory.capacity)
            Grow(directory, place.group + 1);
        Node*& group = directory.groups[place.group];
        if (group == nullptr)
            group = TakeNode();
        void*& block = group->children[place.block];
        if (block == nullptr)
        {
            block = TakeNode();
            ++group->live;
        }
        void*& page = static_cast<Node*>(block)->children[place.page];
        if (page == nullptr)
        {
            page = TakePage();
            ++static_cast<Node*>(block)->live;
        }
        return *static_cast<Page*>(page);
    }

    // Doubles the directory until it has room for `needed` groups.
    void Grow(Directory& directory, uint32_t needed)
    {
        uint32_t capacity = directory.capacity != 0 ? directory.capacity : 4;
        while (capacity < needed)
            capacity *= 2;
        Node** groups = static_cast<Node**>(TEVRA_MALLOC(m_Label, sizeof(Node*) * capacity));
        if (directory.capacity != 0)
            memcpy(groups, directory.groups, sizeof(Node*) * directory.capacity);
        memset(groups + directory.capacity, 0, sizeof(Node*) * (capacity - directory.capacity));
        if (directory.groups != nullptr)
            TEVRA_FREE(m_Label, directory.groups);
        directory.groups = groups;
        directory.capacity = capacity;
    }

    // One page and two nodes are kept when given back: a key added and erased again and again
    // at a page's edge (one object loaded at a time) would otherwise allocate and clear all
    // three every time.
    Page* TakePage()
    {
        Page* page = m_SparePage != nullptr ? m_SparePage : static_cast<Page*>(TEVRA_MALLOC(m_Label, sizeof(Page)));
        m_SparePage = nullptr;
        page->live = 0;
        for (T& slot : page->slots)
            slot = T();
        return page;
    }

    Node* TakeNode()
    {
        Node* node = nullptr;
        for (Node*& spare : m_Spares)
        {
            if (node == nullptr && spare != nullptr)
            {
                node = spare;
                spare = nullptr;
            }
        }
        if (node == nullptr)
            node = static_cast<Node*>(TEVRA_MALLOC(m_Label, sizeof(Node)));
        memset(node, 0, sizeof(Node));
        return node;
    }

    void ReleasePage(void*& page)
    {
        for (Remembered& last : m_LastPages)
        {
            if (last.page == page)
                last.page = nullptr;
        }
        if (m_SparePage == nullptr)
            m_SparePage = static_cast<Page*>(page);
        else
            TEVRA_FREE(m_Label, page);
        page = nullptr;
    }

    void ReleaseNode(void*& node)
    {
        Node*& spare = m_Spares[0] == nullptr ? m_Spares[0] : m_Spares[1];
        if (spare == nullptr)
            spare = static_cast<Node*>(node);
        else
            TEVRA_FREE(m_Label, node);
        node = nullptr;
    }

    MemLabelId m_Label;
    size_t m_Size = 0;
    // The page the last insert or locate found, and its identity (find neither reads nor
    // writes them, so finds beside one another stay free of writes). One for each directory: a
    // run of keys of both parities (1, 2, 3...) alternates between the odd and the even keys'
    // pages.
    struct Remembered
    {
        Page* page = nullptr;
        uint32_t identity = 0;
    };
    Remembered m_LastPages[4];
    // By sign and parity: [0] even keys from 0, [1] odd ones, [2] and [3] the negative ones.
    Directory m_Directories[4];
    Page* m_SparePage = nullptr;
    Node* m_Spares[2] = {nullptr, nullptr};
};
} // namespace core
