/*
 * Checks how dynamic_array and its untyped core, dynamic_array_data, choose capacities, tell owned
 * buffers from borrowed ones, keep memory labels with their blocks and relocate elements. Iota
 * builds a filled array, Items and Values copy one into a std::vector for comparison, and Raw
 * reads the object's bytes directly. Tracked counts live objects in a static that its test resets
 * first. The last label tests run their arrays in an inner scope while the recording allocators
 * sit outside it, so block counts can still be checked once the arrays are destroyed.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Testing/RecordingAllocator.h"

namespace
{
// Two labels that must differ: the swap, move and relabelling checks could not tell which array's
// label survived if both were the same.
const MemLabelId kLabelA{kMemDefaultId};
const MemLabelId kLabelB{kMemPermanentId};

// Raw members as they sit in memory: pointer, label, size, capacity << 1 | borrowed.
struct RawArray
{
    const void* ptr;
    int32_t label;
    uint64_t size;
    uint64_t capacityWord;
};

template <typename T>
RawArray Raw(const dynamic_array<T>& a)
{
    // The fields are copied from fixed offsets 0, 8, 16 and 24, which assumes 8-byte pointers.
    // Bytes 12 to 15, between the label and the size, are padding and are not read. A change to
    // the member order or widths in dynamic_array must be mirrored here.
    RawArray r;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&a);
    memcpy(&r.ptr, bytes + 0, 8);
    memcpy(&r.label, bytes + 8, 4);
    memcpy(&r.size, bytes + 16, 8);
    memcpy(&r.capacityWord, bytes + 24, 8);
    return r;
}

// Compares by content alone: capacity, label and ownership are lost in the copy, so tests check
// those separately.
template <typename T>
std::vector<T> Items(const dynamic_array<T>& a)
{
    return std::vector<T>(a.begin(), a.end());
}

// Fills by push_back, so the capacity is the next power of two and not n: Iota(3) has capacity 4
// and Iota(5) has capacity 8. Several tests rely on that spare room. Iota(0) allocates nothing.
dynamic_array<int> Iota(size_t n, MemLabelId label = kLabelA)
{
    dynamic_array<int> a(label);
    for (size_t i = 0; i < n; ++i)
        a.push_back(static_cast<int>(i));
    return a;
}

// An element that knows its own address: a byte copy to another place is detected, and a
// live count shows unbalanced construction and destruction.
struct Tracked
{
    // Raised by each constructor and lowered by the destructor. Assignment leaves it alone,
    // because it changes a value in an object that already exists.
    static int s_Live;
    const Tracked* self;
    int value;

    Tracked() : self(this), value(0) { ++s_Live; }
    // Not explicit, and the value constructor behind emplace_back(i) and the fill values such as
    // Tracked(100).
    Tracked(int v) : self(this), value(v) { ++s_Live; }
    Tracked(const Tracked& o) : self(this), value(o.value)
    {
        EXPECT_TRUE(o.Valid());
        ++s_Live;
    }
    // The source gets -1 but keeps a valid self, so it still has to be destroyed. A moved-from
    // element that wrongly stays in an array shows up as -1 in Values.
    Tracked(Tracked&& o) noexcept : self(this), value(o.value)
    {
        EXPECT_TRUE(o.Valid());
        o.value = -1;
        ++s_Live;
    }
    Tracked& operator=(const Tracked& o)
    {
        EXPECT_TRUE(Valid() && o.Valid());
        value = o.value;
        return *this;
    }
    // self is deliberately not assigned: it describes where the object lives, not what it holds.
    // Both sides must already be constructed, so assigning into raw memory fails the check.
    Tracked& operator=(Tracked&& o) noexcept
    {
        EXPECT_TRUE(Valid() && o.Valid());
        value = o.value;
        o.value = -1;
        return *this;
    }
    ~Tracked()
    {
        // Checked before self is cleared. An object whose bytes were moved still holds its old
        // address and fails here, even if no test looked at it earlier.
        EXPECT_TRUE(Valid());
        --s_Live;
        self = nullptr;
    }
    // An object built at address 0x1000 and copied by memcpy to 0x2000 still has self equal to
    // 0x1000, so the copy is reported as invalid.
    bool Valid() const { return self == this; }
};
int Tracked::s_Live = 0;

// Validates each element's address while collecting, so a comparison through this helper also
// proves that no element was relocated by bytes.
std::vector<int> Values(const dynamic_array<Tracked>& a)
{
    std::vector<int> v;
    for (const Tracked& t : a)
    {
        EXPECT_TRUE(t.Valid());
        v.push_back(t.value);
    }
    return v;
}

// Eight 4-byte floats fill the 32 bytes exactly, so size and alignment agree and consecutive
// elements stay aligned once the first one is.
struct alignas(32) Wide
{
    float v[8];
};

// Declares an array of itself while still incomplete.
struct TreeNode
{
    int value = 0;
    dynamic_array<TreeNode> children;
};
} // namespace

TEST(DynamicArrayLayout, MembersSitAtTheirOffsets)
{
    // 8 bytes of pointer, 4 of label, 4 of padding, 8 of size and 8 of capacity word make 32.
    static_assert(sizeof(dynamic_array<int>) == 32);
    dynamic_array<int> empty;
    RawArray raw = Raw(empty);
    EXPECT_EQ(raw.ptr, nullptr);
    EXPECT_EQ(raw.label, kMemDynamicArrayId);
    EXPECT_EQ(raw.size, 0u);
    EXPECT_EQ(raw.capacityWord, 0u);
    // Ownership is read from the low bit of the capacity word alone, so an empty array with a null
    // pointer counts as owning.
    EXPECT_TRUE(empty.owns_data());

    dynamic_array<int> owned = Iota(3);
    raw = Raw(owned);
    EXPECT_EQ(raw.ptr, owned.data());
    EXPECT_EQ(raw.label, kLabelA.identifier);
    EXPECT_EQ(raw.size, 3u);
    // Three pushes take the capacity through 1, 2 and 4. The stored word is 4 << 1 = 8, with the
    // borrowed bit clear.
    EXPECT_EQ(raw.capacityWord, 4u << 1);

    int lender[5] = {};
    dynamic_array<int> borrowed(kLabelB);
    borrowed.assign_external(lender, lender + 5);
    raw = Raw(borrowed);
    EXPECT_EQ(raw.ptr, lender);
    EXPECT_EQ(raw.size, 5u);
    // The borrowed range sets size and capacity to 5 alike, and the low bit marks the loan: (5 <<
    // 1) | 1 = 11. capacity() has to shift that bit away to return 5.
    EXPECT_EQ(raw.capacityWord, (5u << 1) | 1u);
    EXPECT_FALSE(borrowed.owns_data());
    EXPECT_EQ(borrowed.capacity(), 5u);
}

TEST(DynamicArray, PushBackDoublesFromOne)
{
    dynamic_array<int> a(kLabelA);
    // Growth happens when a push finds size equal to capacity: the fifth push takes 4 to 8 and the
    // ninth takes 8 to 16.
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        a.push_back(static_cast<int>(i));
        EXPECT_EQ(a.capacity(), expected[i]) << "after " << i + 1 << " elements";
    }
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], static_cast<int>(i));
    EXPECT_EQ(a.front(), 0);
    EXPECT_EQ(a.back(), 8);
}

TEST(DynamicArray, ReserveAndResizeChooseCapacityByExactFlag)
{
    struct Case
    {
        size_t initialCapacity;
        size_t request;
        bool exact;
        size_t capacity;
    };
    // Without the exact flag the new capacity is the larger of twice the old one and the request:
    // 8 asked for 10 gives max(16, 10) = 16, and 0 asked for 3 gives max(0, 3) = 3. With the flag
    // it is the request itself. A request within the present capacity changes nothing.
    const Case cases[] = {
        {8, 10, false, 16}, {8, 10, true, 10}, {8, 20, false, 20}, // doubling does not reach the request
        {8, 8, false, 8},                                          // nothing to do
        {8, 4, true, 8},                                           // never shrinks
        {0, 3, false, 3},   {0, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.initialCapacity) + " -> " + std::to_string(c.request) +
                     (c.exact ? " exact" : ""));
        dynamic_array<int> a(kLabelA);
        a.reserve(c.initialCapacity, true);
        ASSERT_EQ(a.capacity(), c.initialCapacity);

        // Copying an empty array yields capacity 0, since a copy is sized by the elements and not
        // by the source's capacity. That is why b needs its own reserve.
        dynamic_array<int> b(a);
        b.reserve(c.initialCapacity, true);
        a.reserve(c.request, c.exact);
        EXPECT_EQ(a.capacity(), c.capacity);

        // Follows the same capacity rule as reserve but also sets the size. The new ints hold no
        // defined value, so only the counts are compared.
        b.resize_uninitialized(c.request, c.exact);
        EXPECT_EQ(b.capacity(), c.capacity);
        EXPECT_EQ(b.size(), c.request);
    }
}

TEST(DynamicArray, ResizeInitializedFillsOnlyNewElements)
{
    dynamic_array<int> a = Iota(3);
    a.resize_initialized(6);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 0, 0, 0}));
    // Eight elements fit the capacity of 8, so nothing moves. Just slots 6 and 7 receive the 7,
    // and the zeros from the previous resize stay.
    a.resize_initialized(8, 7);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 0, 0, 0, 7, 7}));
    // When the size goes down there is nothing to fill, and the 9 is ignored.
    a.resize_initialized(2, 9);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1}));
    EXPECT_EQ(a.capacity(), 8u); // 4 doubled on the first resize, kept while shrinking

    dynamic_array<int> b = Iota(4);
    b.resize_initialized(10, 5, true);
    EXPECT_EQ(b.capacity(), 10u);
    // A bool as second argument must select the exact flag, not become a fill value. Had true been
    // taken as a fill, b[10] would be 1 and the capacity would double from 10 to 20.
    b.resize_initialized(11, true);
    EXPECT_EQ(b.capacity(), 11u);
    EXPECT_EQ(b[10], 0);

    // The fill value may be one of the array's own elements, even when the buffer moves.
    dynamic_array<int> c(kLabelA);
    c.push_back(42);
    c.resize_initialized(50, c[0]);
    for (int v : c)
        EXPECT_EQ(v, 42);

    // Count-and-value construction is exact.
    dynamic_array<int> d(5, 3, kLabelB);
    EXPECT_EQ(d.capacity(), 5u);
    EXPECT_EQ(Items(d), (std::vector<int>{3, 3, 3, 3, 3}));
    EXPECT_EQ(d.get_memory_label(), kLabelB);
    dynamic_array<int> e(4);
    EXPECT_EQ(Items(e), (std::vector<int>{0, 0, 0, 0}));
    // A count of zero allocates nothing, so the pointer stays null whatever the fill value.
    dynamic_array<int> none(0, 1);
    EXPECT_EQ(none.data(), nullptr);
}

TEST(DynamicArray, BorrowedBufferIsCopiedOnGrowthAndNeverFreed)
{
    int lender[5] = {10, 11, 12, 13, 14};
    {
        dynamic_array<int> a(kLabelA);
        a.assign_external(lender, lender + 5);
        EXPECT_EQ(a.data(), lender);
        a[0] = 20; // writing in place is allowed
        EXPECT_EQ(lender[0], 20);

        // Size and capacity are both 5, so the push has to grow. The elements are copied to a new
        // owned block of 10, and from then on writes no longer reach the lender.
        a.push_back(15);
        EXPECT_NE(a.data(), lender);
        EXPECT_TRUE(a.owns_data());
        EXPECT_EQ(a.capacity(), 10u);
        EXPECT_EQ(Items(a), (std::vector<int>{20, 11, 12, 13, 14, 15}));
        EXPECT_EQ(lender[4], 14);
        a[1] = 99;
        EXPECT_EQ(lender[1], 11);
    }
    {
        dynamic_array<int> a(kLabelA);
        a.assign_external(lender, lender + 5);
        // Any growth ends the loan, even a reserve that adds no element.
        a.reserve(6, true);
        EXPECT_EQ(a.capacity(), 6u);
        EXPECT_TRUE(a.owns_data());
    }
    // Destruction, clear_dealloc and shrink_to_fit leave a borrowed buffer alone (a free of
    // this stack buffer would be reported by the address sanitizer).
    {
        dynamic_array<int> a(kLabelA);
        a.assign_external(lender, lender + 5);
        a.shrink_to_fit();
        EXPECT_EQ(a.data(), lender);
        a.clear_dealloc();
        EXPECT_EQ(a.data(), nullptr);
        EXPECT_EQ(a.size(), 0u);
        EXPECT_EQ(a.capacity(), 0u);
        // Dropping the buffer also clears the borrowed bit, otherwise the array would not free
        // blocks it allocates later.
        EXPECT_TRUE(a.owns_data());
        EXPECT_EQ(lender[2], 12);
    }
    {
        dynamic_array<int> a(kLabelA);
        a.assign_external(lender, lender + 5);
    }
    {
        dynamic_array<int> a(kLabelA);
        // An empty borrowed range has a non-null pointer and capacity 0. The first push must treat
        // it like an empty array, growing to 1, without trying to free the pointer.
        a.assign_external(lender, lender + 0);
        a.push_back(1);
        EXPECT_EQ(a.capacity(), 1u);
        EXPECT_TRUE(a.owns_data());
    }
}

TEST(DynamicArray, CopyOfBorrowedArrayOwnsExactlyItsElements)
{
    int lender[5] = {1, 2, 3, 4, 5};
    dynamic_array<int> a(kLabelB);
    a.assign_external(lender, lender + 5);
    // Brings the size to 3 while the borrowed capacity stays 5, so the copy's capacity of 3 shows
    // that it follows the size.
    a.resize_uninitialized(3);
    const dynamic_array<int> copy(a);
    EXPECT_TRUE(copy.owns_data());
    EXPECT_NE(copy.data(), lender);
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(copy.get_memory_label(), kLabelB);
    EXPECT_EQ(Items(copy), (std::vector<int>{1, 2, 3}));

    // An explicit label overrides the one a plain copy would inherit from its source.
    const dynamic_array<int> relabelled(a, kLabelA);
    EXPECT_EQ(relabelled.get_memory_label(), kLabelA);

    const dynamic_array<int> empty(kLabelA);
    const dynamic_array<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.data(), nullptr);
    EXPECT_EQ(emptyCopy.get_memory_label(), kLabelA);
}

TEST(DynamicArray, AssignmentNeverWritesIntoALendersBuffer)
{
    int lender[4] = {1, 2, 3, 4};
    dynamic_array<int> a(kLabelA);
    a.assign_external(lender, lender + 4);
    const dynamic_array<int> source = Iota(2);
    // Two elements would fit the lender's four slots, yet the assignment switches to an owned
    // block. Writing in place would have turned lender[0] from 1 into 0.
    a = source;
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1}));
    EXPECT_TRUE(a.owns_data());
    EXPECT_EQ(lender[0], 1);
    EXPECT_EQ(a.get_memory_label(), kLabelA);
}

TEST(DynamicArray, SwapExchangesLabelsWithTheBuffers)
{
    dynamic_array<int> a = Iota(3, kLabelA);
    dynamic_array<int> b = Iota(7, kLabelB);
    const int* bufferA = a.data();
    // The label travels with the pointer because a block must be resized and freed under the label
    // that allocated it.
    a.swap(b);
    EXPECT_EQ(b.data(), bufferA);
    EXPECT_EQ(b.get_memory_label(), kLabelA);
    EXPECT_EQ(a.get_memory_label(), kLabelB);
    EXPECT_EQ(a.size(), 7u);
    EXPECT_EQ(b.size(), 3u);
    // Each buffer grows under the label it was made with.
    b.resize_initialized(100);
    a.resize_initialized(100);
    swap(a, b);
    EXPECT_EQ(a.get_memory_label(), kLabelA);
}

TEST(DynamicArray, MoveKeepsLabelsWithTheirBlocks)
{
    dynamic_array<int> source = Iota(5, kLabelA);
    const int* block = source.data();
    dynamic_array<int> moved(std::move(source));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(moved.get_memory_label(), kLabelA);
    // The source ends up null with size and capacity 0, so its destructor has nothing to free and
    // the block has one owner.
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.capacity(), 0u);

    // Same label: the block changes hands.
    dynamic_array<int> same(kLabelA);
    same = std::move(moved);
    EXPECT_EQ(same.data(), block);

    // Different label: the elements are copied under the target's label.
    dynamic_array<int> other(kLabelB);
    other = std::move(same);
    EXPECT_NE(other.data(), block);
    EXPECT_EQ(other.get_memory_label(), kLabelB);
    EXPECT_EQ(Items(other), (std::vector<int>{0, 1, 2, 3, 4}));
    // The source is emptied even though its elements were copied and not handed over, so callers
    // see the same result for either path.
    EXPECT_TRUE(same.empty());

    // A borrowed buffer moves as borrowed whatever the labels.
    int lender[3] = {7, 8, 9};
    dynamic_array<int> borrowed(kLabelA);
    borrowed.assign_external(lender, lender + 3);
    dynamic_array<int> taker(kLabelB);
    taker = std::move(borrowed);
    EXPECT_EQ(taker.data(), lender);
    EXPECT_FALSE(taker.owns_data());

    // A borrowed view of the target's own block is copied before the block goes.
    dynamic_array<int> owner = Iota(6, kLabelA);
    dynamic_array<int> view(kLabelA);
    // The view covers elements 2, 3 and 4 of the owner's block. Taking over its pointer would
    // leave the owner aiming into memory it is about to free.
    view.assign_external(owner.data() + 2, owner.data() + 5);
    owner = std::move(view);
    EXPECT_EQ(Items(owner), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(owner.owns_data());
}

TEST(DynamicArray, InsertAndErase)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one gets a
        // fresh Iota(5), so the cases cannot affect one another.
        void (*apply)(dynamic_array<int>&);
        std::vector<int> expected;
    };
    // Each array starts as 0 to 4 with capacity 8. Inserting up to three elements shifts within
    // the block, while inserting the array's own range needs 10 slots and moves to a new block, so
    // the source range must outlive the old one.
    const Case cases[] = {
        {"insert front", [](dynamic_array<int>& a) { a.insert(a.begin(), 9); }, {9, 0, 1, 2, 3, 4}},
        {"insert middle", [](dynamic_array<int>& a) { a.insert(a.begin() + 2, 9); }, {0, 1, 9, 2, 3, 4}},
        {"insert end", [](dynamic_array<int>& a) { a.insert(a.end(), 9); }, {0, 1, 2, 3, 4, 9}},
        {"insert count", [](dynamic_array<int>& a) { a.insert(a.begin() + 1, 3, 7); }, {0, 7, 7, 7, 1, 2, 3, 4}},
        {"insert none", [](dynamic_array<int>& a) { a.insert(a.begin() + 1, 0, 7); }, {0, 1, 2, 3, 4}},
        {"insert range",
         [](dynamic_array<int>& a)
         {
             const int r[] = {5, 6};
             a.insert(a.begin() + 3, r, r + 2);
         },
         {0, 1, 2, 5, 6, 3, 4}},
        {"insert own element", [](dynamic_array<int>& a) { a.insert(a.begin(), a[4]); }, {4, 0, 1, 2, 3, 4}},
        {"insert own range",
         [](dynamic_array<int>& a) { a.insert(a.begin() + 1, a.begin(), a.end()); },
         {0, 0, 1, 2, 3, 4, 1, 2, 3, 4}},
        {"erase front", [](dynamic_array<int>& a) { a.erase(a.begin()); }, {1, 2, 3, 4}},
        {"erase middle", [](dynamic_array<int>& a) { a.erase(a.begin() + 2); }, {0, 1, 3, 4}},
        {"erase last", [](dynamic_array<int>& a) { a.erase(a.end() - 1); }, {0, 1, 2, 3}},
        {"erase range", [](dynamic_array<int>& a) { a.erase(a.begin() + 1, a.begin() + 4); }, {0, 4}},
        {"erase empty range", [](dynamic_array<int>& a) { a.erase(a.begin() + 1, a.begin() + 1); }, {0, 1, 2, 3, 4}},
        {"erase all", [](dynamic_array<int>& a) { a.erase(a.begin(), a.end()); }, {}},
        {"pop_back", [](dynamic_array<int>& a) { a.pop_back(); }, {0, 1, 2, 3}},
        {"push own element",
         [](dynamic_array<int>& a)
         {
             // Cuts the capacity to 5 so that the next push must grow while its argument still
             // refers to the old block. The second push then copies a[5], the 0 just added.
             a.shrink_to_fit();
             a.push_back(a[0]);
             a.push_back(a[5]);
         },
         {0, 1, 2, 3, 4, 0, 0}},
        {"emplace own element",
         [](dynamic_array<int>& a)
         {
             // Forces growth again: the new element has to be built from a[3] before the old block
             // is released.
             a.shrink_to_fit();
             a.emplace_back(a[3]);
         },
         {0, 1, 2, 3, 4, 3}},
        {"assign own range", [](dynamic_array<int>& a) { a.assign(a.begin() + 1, a.begin() + 3); }, {1, 2}},
        {"clear", [](dynamic_array<int>& a) { a.clear(); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<int> a = Iota(5);
        c.apply(a);
        EXPECT_EQ(Items(a), c.expected);
        EXPECT_GE(a.capacity(), a.size());
        EXPECT_EQ(a.get_memory_label(), kLabelA);
    }
}

TEST(DynamicArray, InsertAndEraseReturnThePosition)
{
    dynamic_array<int> a = Iota(4);
    // Six elements exceed the capacity of 4, so the block moves and earlier pointers dangle. The
    // returned pointer is the first inserted element in the new block: {0, 8, 8, 1, 2, 3}.
    int* at = a.insert(a.begin() + 1, 2, 8);
    EXPECT_EQ(at, a.begin() + 1);
    EXPECT_EQ(*at, 8);
    // Erase returns the place of the first element after the gap, here the 1 that slid down to
    // index 1. Erasing the last element therefore returns end().
    at = a.erase(a.begin() + 1, a.begin() + 3);
    EXPECT_EQ(at, a.begin() + 1);
    EXPECT_EQ(*at, 1);
    at = a.erase(a.end() - 1);
    EXPECT_EQ(at, a.end());
}

TEST(DynamicArray, InsertIntoBorrowedBufferWithRoomWritesInPlace)
{
    int lender[6] = {1, 2, 3, 4, 0, 0};
    dynamic_array<int> a(kLabelA);
    a.assign_external(lender, lender + 6);
    // Lowers the size to 4 and keeps the borrowed capacity of 6, which leaves two free slots in
    // the lender's array.
    a.resize_uninitialized(4);
    a.insert(a.begin(), 0);
    EXPECT_EQ(a.data(), lender);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4}));
    a.insert(a.end(), 2, 5); // no room: copied into an owned block
    EXPECT_TRUE(a.owns_data());
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 5}));
}

TEST(DynamicArray, ShrinkToFitAndClearDealloc)
{
    dynamic_array<int> a = Iota(5);
    ASSERT_EQ(a.capacity(), 8u);
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), 5u);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4}));
    a.clear();
    EXPECT_EQ(a.capacity(), 5u);
    // With no elements left the exact capacity is 0, so the block is freed and the pointer becomes
    // null. clear alone keeps the block for reuse.
    a.shrink_to_fit();
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.data(), nullptr);

    dynamic_array<int> b = Iota(5, kLabelB);
    b.clear_dealloc();
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.capacity(), 0u);
    EXPECT_EQ(b.get_memory_label(), kLabelB);
    b.push_back(1);
    EXPECT_EQ(b.capacity(), 1u);
}

TEST(DynamicArray, AssignExternalReleasesAnOwnedBuffer)
{
    int lender[2] = {5, 6};
    dynamic_array<int> a = Iota(100); // leak checking reports the block if it is not freed
    a.assign_external(lender, lender + 2);
    EXPECT_EQ(Items(a), (std::vector<int>{5, 6}));
    EXPECT_FALSE(a.owns_data());
}

TEST(DynamicArray, CoreGrowthFunctions)
{
    // The core knows no element type, so callers pass size and alignment with each call and must
    // pass the same ones for a given block. The fields are pointer, label, size and capacity word.
    dynamic_array_data data{nullptr, kLabelA, 0, 0};
    dynamic_array_data::grow(data, sizeof(int64_t), alignof(int64_t));
    EXPECT_EQ(data.capacity(), 1u);
    dynamic_array_data::grow(data, sizeof(int64_t), alignof(int64_t));
    EXPECT_EQ(data.capacity(), 2u);
    // Not exact, so the capacity is max(2 * 2, 3) = 4. The exact call after it gives 5 and not 8.
    dynamic_array_data::reserve_to(data, 3, false, sizeof(int64_t), alignof(int64_t));
    EXPECT_EQ(data.capacity(), 4u);
    dynamic_array_data::reserve_to(data, 5, true, sizeof(int64_t), alignof(int64_t));
    EXPECT_EQ(data.capacity(), 5u);
    static_cast<int64_t*>(data.m_ptr)[0] = 11;
    static_cast<int64_t*>(data.m_ptr)[1] = 12;
    // The core functions do not count elements, so the size is set by hand. reallocate reads it to
    // decide what must be kept: asked for 1 with two in use, it settles on 2.
    data.m_size = 2;
    // An exact change below the size keeps the elements in use.
    dynamic_array_data::reallocate(data, 1, sizeof(int64_t), alignof(int64_t));
    EXPECT_EQ(data.capacity(), 2u);
    EXPECT_EQ(static_cast<int64_t*>(data.m_ptr)[1], 12);
    data.m_size = 0;
    dynamic_array_data::reallocate(data, 0, sizeof(int64_t), alignof(int64_t));
    EXPECT_EQ(data.m_ptr, nullptr);
    EXPECT_EQ(data.m_capacity, 0u);

    dynamic_array_data other{nullptr, kLabelB, 0, 0};
    dynamic_array_data::grow(other, 4, 4);
    void* block = other.m_ptr;
    dynamic_array_data::swap(data, other);
    EXPECT_EQ(data.m_ptr, block);
    EXPECT_EQ(data.m_label, kLabelB);
    EXPECT_EQ(other.m_label, kLabelA);
    EXPECT_EQ(data.capacity(), 1u);
    // After the swap the block belongs to data, together with its label. The raw struct is
    // released by hand here, and other holds no block.
    dynamic_array_data::free_buffer(data);
}

TEST(DynamicArray, SetMemoryLabelOnlyWithoutAnOwnedBlock)
{
    dynamic_array<int> a;
    EXPECT_TRUE(a.set_memory_label(kLabelA));
    EXPECT_EQ(a.get_memory_label(), kLabelA);
    a.push_back(1);
    // Output is captured around the refused call and then dropped, which keeps anything it prints
    // out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.set_memory_label(kLabelB));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(a.get_memory_label(), kLabelA);
    // Setting the label the array already has succeeds even while it owns a block, as nothing
    // would change for that block.
    EXPECT_TRUE(a.set_memory_label(kLabelA));
    a.clear_dealloc();
    EXPECT_TRUE(a.set_memory_label(kLabelB));
}

TEST(DynamicArray, ElementsAreAlignedForTheirType)
{
    dynamic_array<Wide> wide(kLabelA);
    // The second template argument raises the alignment to 64, far above the 1 that char needs by
    // itself.
    dynamic_array<char, 64> bytes(kLabelA);
    // Twenty pushes pass through capacities 1, 2, 4, 8, 16 and 32, so alignment is checked after
    // each reallocation as well as the first allocation.
    for (int i = 0; i < 20; ++i)
    {
        wide.push_back(Wide{});
        bytes.push_back(static_cast<char>(i));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.data()) % 32, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % 64, 0u);
    }
}

TEST(DynamicArray, ElementsThatAreNotRelocatableByBytesMoveOneByOne)
{
    Tracked::s_Live = 0;
    {
        dynamic_array<Tracked> a(kLabelA);
        for (int i = 0; i < 20; ++i)
            a.emplace_back(i);
        a.push_back(a[3]); // own element while growing
        EXPECT_EQ(Tracked::s_Live, 21);
        a.insert(a.begin() + 2, 2, Tracked(100));
        a.erase(a.begin() + 5, a.begin() + 8);
        // The 20 elements sit in 32 slots, so this shifts in place. The argument refers to a slot
        // that the shift overwrites, and its value, 1, must be saved before anything moves.
        a.insert(a.begin(), a[1]);
        // Repeats the same steps on a std::vector, which also allows inserting one of its own
        // elements, so the expected order need not be written out.
        const std::vector<int> expected = []
        {
            std::vector<int> v;
            for (int i = 0; i < 20; ++i)
                v.push_back(i);
            v.push_back(3);
            v.insert(v.begin() + 2, 2, 100);
            v.erase(v.begin() + 5, v.begin() + 8);
            v.insert(v.begin(), v[1]);
            return v;
        }();
        EXPECT_EQ(Values(a), expected);
        EXPECT_EQ(Tracked::s_Live, static_cast<int>(expected.size()));

        dynamic_array<Tracked> copy(a);
        EXPECT_EQ(Values(copy), expected);
        copy.shrink_to_fit();
        EXPECT_EQ(copy.capacity(), expected.size());
        EXPECT_EQ(Values(copy), expected);
        copy.resize_initialized(3);
        // For a type with constructors this still constructs the new elements: both read 0 and
        // pass the address check, where raw memory would fail it.
        copy.resize_uninitialized(5);
        copy.resize_initialized(7, Tracked(5));
        EXPECT_EQ(Values(copy), (std::vector<int>{1, 0, 1, 0, 0, 5, 5}));
        dynamic_array<Tracked> other(kLabelB);
        other = std::move(copy); // different labels: element-wise copy
        EXPECT_EQ(Values(other), (std::vector<int>{1, 0, 1, 0, 0, 5, 5}));
        a.clear();
        // The seven left belong to other. The array it was moved from is empty and a has just been
        // cleared.
        EXPECT_EQ(Tracked::s_Live, 7);
    }
    EXPECT_EQ(Tracked::s_Live, 0);

    // A borrowed buffer's elements stay the lender's: growth copies them, release leaves them.
    {
        std::vector<Tracked> lender(3);
        lender[1].value = 1;
        {
            dynamic_array<Tracked> a(kLabelA);
            a.assign_external(lender.data(), lender.data() + 3);
            // Growth out of a borrowed buffer must copy. Moving would have left -1 in lender[1],
            // which is still expected to be 1.
            a.push_back(Tracked(9));
            EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 0, 9}));
            EXPECT_EQ(lender[1].value, 1);
        }
        {
            dynamic_array<Tracked> a(kLabelA);
            a.assign_external(lender.data(), lender.data() + 3);
        }
        for (const Tracked& t : lender)
            EXPECT_TRUE(t.Valid());
        EXPECT_EQ(Tracked::s_Live, 3);
    }
    EXPECT_EQ(Tracked::s_Live, 0);
}

TEST(DynamicArray, HoldsEngineStringsAndStandardStrings)
{
    // Engine strings are relocated by bytes; standard strings are not relocatable that way.
    dynamic_array<core::string> engine(kLabelA);
    dynamic_array<std::string> standard(kLabelA);
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i)
    {
        // Mixes short texts with ones over 40 characters. Common standard libraries keep short
        // strings inside the object and point at themselves, so relocating those by bytes would
        // leave a pointer to the old place.
        const std::string text = (i % 2 ? std::string("short") : std::string(40, 'x')) + std::to_string(i);
        // Each string gets label B while the array holds label A, so an element's own memory is
        // independent of the array's block.
        engine.emplace_back(text.c_str(), kLabelB);
        standard.push_back(text);
        expected.push_back(text);
    }
    engine.insert(engine.begin() + 10, core::string("inserted"));
    standard.insert(standard.begin() + 10, std::string("inserted"));
    expected.insert(expected.begin() + 10, "inserted");
    engine.erase(engine.begin(), engine.begin() + 5);
    standard.erase(standard.begin(), standard.begin() + 5);
    expected.erase(expected.begin(), expected.begin() + 5);
    ASSERT_EQ(engine.size(), expected.size());
    ASSERT_EQ(standard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(std::string(engine[i].c_str()), expected[i]);
        EXPECT_EQ(standard[i], expected[i]);
    }
    dynamic_array<core::string> engineCopy(engine);
    dynamic_array<std::string> standardCopy(standard);
    engineCopy.shrink_to_fit();
    standardCopy.shrink_to_fit();
    EXPECT_EQ(std::string(engineCopy.back().c_str()), expected.back());
    EXPECT_EQ(standardCopy.back(), expected.back());

    // Strings in a borrowed buffer are copied, not byte-moved, when the array grows: the lender
    // keeps its own heap blocks.
    core::string lender[2] = {core::string(std::string(30, 'a').c_str()), core::string(std::string(30, 'b').c_str())};
    dynamic_array<core::string> borrowed(kLabelA);
    borrowed.assign_external(lender, lender + 2);
    borrowed.push_back(core::string("c"));
    EXPECT_TRUE(borrowed.owns_data());
    EXPECT_EQ(borrowed[0], lender[0]);
    // Equal text at different addresses shows that each string has its own storage. Sharing it
    // would mean two destructors releasing the same block.
    EXPECT_NE(static_cast<const core::string&>(borrowed[0]).c_str(),
              static_cast<const core::string&>(lender[0]).c_str());

    // Nested arrays relocate by bytes as well.
    dynamic_array<dynamic_array<int>> nested(kLabelA);
    // The outer array grows several times while its elements own blocks, and the first element is
    // an empty array with a null pointer.
    for (int i = 0; i < 10; ++i)
        nested.push_back(Iota(static_cast<size_t>(i)));
    EXPECT_EQ(nested[9].size(), 9u);
    EXPECT_EQ(nested[9][8], 8);
}

TEST(DynamicArray, InitializerListAndRangeAssignment)
{
    dynamic_array<int> a = {3, 1, 4, 1, 5};
    EXPECT_EQ(Items(a), (std::vector<int>{3, 1, 4, 1, 5}));
    EXPECT_EQ(a.capacity(), 5u);
    EXPECT_EQ(a.get_memory_label(), kMemDynamicArray);
    const int more[] = {9, 2, 6};
    // Three elements fit the existing capacity of 5, so the block is reused and not shrunk.
    a.assign(more, more + 3);
    EXPECT_EQ(Items(a), (std::vector<int>{9, 2, 6}));
    EXPECT_EQ(a.capacity(), 5u);
    dynamic_array<int> labelled({1, 2}, kLabelB);
    EXPECT_EQ(labelled.get_memory_label(), kLabelB);
}

TEST(DynamicArrayLabel, BuffersAreAllocatedAndFreedWithTheArraysLabel)
{
    // Declared before the inner scope because the arrays free their blocks through its label, so
    // it has to outlive them.
    RecordingAllocator recorder;
    const MemLabelId label = recorder.Label();
    {
        dynamic_array<int64_t> a(label);
        a.push_back(1);
        EXPECT_EQ(recorder.Allocations(), 1);
        EXPECT_EQ(recorder.SizeOf(a.data()), 8u);
        for (int i = 0; i < 9; ++i)
            a.push_back(i);
        EXPECT_EQ(recorder.LiveBlocks(), 1u);
        // Ten elements in total, so the capacity went 1, 2, 4, 8, 16, at 8 bytes per element.
        EXPECT_EQ(recorder.SizeOf(a.data()), 16u * 8u);
        // For an element type that can be relocated by bytes, growth resizes the block through the
        // allocator and does not allocate, copy and free.
        EXPECT_GT(recorder.Reallocations(), 0);

        const dynamic_array<int64_t> copy(a);
        EXPECT_EQ(recorder.LiveBlocks(), 2u);
        EXPECT_EQ(recorder.SizeOf(copy.data()), 10u * 8u);

        int64_t lender[3] = {1, 2, 3};
        dynamic_array<int64_t> borrowed(label);
        borrowed.assign_external(lender, lender + 3);
        // Borrowing allocates nothing. The push after it doubles 3 to 6 and creates the third
        // block.
        EXPECT_EQ(recorder.LiveBlocks(), 2u);
        borrowed.push_back(4);
        EXPECT_EQ(recorder.LiveBlocks(), 3u);
        EXPECT_EQ(recorder.SizeOf(borrowed.data()), 6u * 8u);

        dynamic_array<int64_t> elsewhere(kLabelA);
        elsewhere = std::move(borrowed); // different labels: copied, then freed with its label
        // The copy lives under kLabelA, which this recorder does not see, so the count falls from
        // 3 to 2 as the source's block is freed.
        EXPECT_EQ(recorder.LiveBlocks(), 2u);

        a.shrink_to_fit();
        EXPECT_EQ(recorder.SizeOf(a.data()), 10u * 8u);
        a.clear_dealloc();
        EXPECT_EQ(recorder.LiveBlocks(), 1u);

        dynamic_array<char, 64> aligned(label);
        aligned.push_back('x');
        EXPECT_EQ(recorder.LastAlignment(), 64u);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.Frees(), recorder.Allocations());
}

TEST(DynamicArrayLabel, SwappedArraysKeepEachBufferWithItsLabel)
{
    RecordingAllocator first;
    RecordingAllocator second;
    {
        dynamic_array<int> a(first.Label());
        dynamic_array<int> b(second.Label());
        a.resize_initialized(5);
        b.resize_initialized(7);
        a.swap(b);
        EXPECT_EQ(a.get_memory_label(), second.Label());
        // a now holds the second allocator's block. Twice its capacity of 7 does not reach 100, so
        // it grows to exactly 100 under that label, and a resize through the first allocator would
        // meet a block it never made.
        a.resize_initialized(100); // reallocated by the label that made the block
        b.resize_initialized(100);
        EXPECT_EQ(first.LiveBlocks(), 1u);
        EXPECT_EQ(second.LiveBlocks(), 1u);
        EXPECT_EQ(second.SizeOf(a.data()), a.capacity() * sizeof(int));
    }
    EXPECT_EQ(first.LiveBlocks(), 0u);
    EXPECT_EQ(second.LiveBlocks(), 0u);
}

TEST(DynamicArray, ElementTypeMayBeIncompleteWhereTheArrayIsDeclared)
{
    TreeNode root;
    for (int i = 0; i < 5; ++i)
    {
        TreeNode child;
        child.value = i;
        // Child i gets i default nodes, so the children differ in size and a mix-up during
        // relocation would show.
        child.children.resize_initialized(static_cast<size_t>(i));
        root.children.push_back(std::move(child));
    }
    // The implicit copy constructor copies the children array, which copies each node in turn, so
    // the whole tree is duplicated and root keeps its own blocks.
    const TreeNode copy = root;
    ASSERT_EQ(copy.children.size(), 5u);
    EXPECT_EQ(copy.children[4].value, 4);
    EXPECT_EQ(copy.children[4].children.size(), 4u);
}
