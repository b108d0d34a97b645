/*
 * Checks the engine string and its view type against expected texts and against the storage state
 * an operation should leave behind. Small helpers copy out the text, the raw members or a const
 * data pointer, so that looking at a string does not change it. Several tests run a table of cases
 * on labelled strings and then look at text, terminator, capacity, label or ownership. The last
 * two use recording allocators to count live blocks, which ties heap memory to the label of the
 * string that holds it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Testing/RecordingAllocator.h"

namespace
{
// The two labels have to differ from each other: the move and swap tests tell by them whether
// storage, characters or the label itself changed hands.
const MemLabelId kLabelA{kMemDefaultId};
const MemLabelId kLabelB{kMemPermanentId};

std::string Str(const core::string& s)
{
    // Built from pointer and length, so embedded zero bytes survive and a view need not be
    // terminated. The const parameter selects the const data(), which leaves a view a view.
    return std::string(s.data(), s.size());
}

// Raw members as they sit in memory: data pointer, 16-byte union, size, label.
struct RawString
{
    const void* data;
    // Zero here beside a non-null data pointer is what marks a view; beside a null pointer these
    // bytes are text.
    uint64_t capacity; // or the first eight inline bytes
    uint64_t size;
    int32_t label;
};

RawString Raw(const core::string& s)
{
    RawString r;
    // The members are protected, so they are copied out of the object's bytes. The offsets are the
    // ones the storage class asserts: 8 for the union, 24 for the size (8 + 16) and 32 for the
    // label.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&s);
    memcpy(&r.data, bytes + 0, 8);
    memcpy(&r.capacity, bytes + 8, 8);
    memcpy(&r.size, bytes + 24, 8);
    memcpy(&r.label, bytes + 32, 4);
    return r;
}

bool IsInsideObject(const core::string& s)
{
    // Inline characters live within the object's own bytes, so their address falls in this range;
    // a heap block or viewed text lies elsewhere.
    const char* p = s.data();
    const char* object = reinterpret_cast<const char*>(&s);
    return p >= object && p < object + sizeof(s);
}

// Read access that never turns a view into an owned copy.
const char* ConstData(const core::string& s)
{
    return s.data();
}

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

// A text of n distinct-ish characters.
std::string Text(size_t n)
{
    std::string t;
    // The letters repeat every 26 characters, so Text(30) ends in "abcd". Neighbours always
    // differ, which makes a text shifted by one place show up in a comparison.
    for (size_t i = 0; i < n; ++i)
        t.push_back(static_cast<char>('a' + i % 26));
    return t;
}
} // namespace

// A default string needs no allocation: its null pointer selects the inline buffer, whose zeroed
// first bytes already form a terminated empty text.
TEST(CoreStringLayout, DefaultStringIsEmptyInlineWithStringLabel)
{
    static_assert(sizeof(core::string) == 40);
    core::string s;
    RawString raw = Raw(s);
    EXPECT_EQ(raw.data, nullptr);
    EXPECT_EQ(raw.capacity, 0u); // first eight inline bytes
    EXPECT_EQ(raw.size, 0u);
    EXPECT_EQ(raw.label, kMemStringId);
    EXPECT_TRUE(s.is_inline());
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.get_memory_label(), kMemString);
}

TEST(CoreStringLayout, MembersSitAtTheirOffsetsInEveryState)
{
    core::string inlineString("hello", kLabelA);
    RawString raw = Raw(inlineString);
    EXPECT_EQ(raw.data, nullptr);
    // Six bytes are compared for a five-letter text, so the terminator in the inline buffer is
    // checked as well.
    EXPECT_EQ(memcmp(reinterpret_cast<const char*>(&inlineString) + 8, "hello", 6), 0);
    EXPECT_EQ(raw.size, 5u);
    EXPECT_EQ(raw.label, kLabelA.identifier);

    core::string heap(Text(20).c_str(), kLabelB);
    raw = Raw(heap);
    EXPECT_EQ(raw.data, heap.data());
    // Construction allocates exactly what the text needs: 20 characters give capacity 20, with no
    // spare room and the terminator not counted.
    EXPECT_EQ(raw.capacity, 20u);
    EXPECT_EQ(raw.size, 20u);
    EXPECT_EQ(raw.label, kLabelB.identifier);

    static const char kViewed[] = "viewed characters";
    core::string view;
    view.assign_external(kViewed);
    raw = Raw(view);
    // Both sides are pointers, so this compares addresses rather than characters: the view must
    // point at the array itself.
    EXPECT_EQ(raw.data, kViewed);
    EXPECT_EQ(raw.capacity, 0u);
    EXPECT_EQ(raw.size, strlen(kViewed));
}

// The inline buffer has 16 bytes, one of them for the terminator, so 15 characters are the last
// length to stay in the object and 16 the first to need a block. The table steps over that edge
// from both sides and adds the empty and the clearly long text.
TEST(CoreString, InlineAndHeapStorageAroundFifteenCharacters)
{
    struct Case
    {
        size_t length;
        bool inlineStorage;
    };
    const Case cases[] = {{0, true},   {1, true},   {14, true},  {15, true},
                          {16, false}, {17, false}, {40, false}, {1000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const std::string text = Text(c.length);
        core::string s(text.c_str(), text.size(), kLabelA);
        EXPECT_EQ(Str(s), text);
        EXPECT_EQ(s.size(), c.length);
        EXPECT_EQ(s.c_str()[c.length], '\0');
        EXPECT_EQ(s.is_inline(), c.inlineStorage);
        EXPECT_EQ(IsInsideObject(s), c.inlineStorage);
        // Inline strings report 15 whatever their length, while a heap string reports the exact
        // length it was built with.
        EXPECT_EQ(s.capacity(), c.inlineStorage ? 15u : c.length);
        EXPECT_TRUE(s.owns_data());
        if (!c.inlineStorage)
        {
            // Blocks are requested with 16-byte alignment; inline characters start 8 bytes into
            // the object and carry no such promise.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(s.data()) % 16, 0u);
        }
    }
}

TEST(CoreString, ConstructorsCopyTheirSourceWithTheGivenLabel)
{
    const char text[] = "constructed from several sources";
    const core::string fromText(text);
    const core::string fromTextLabel(text, kLabelA);
    const core::string fromPointerLength(text, 11, kLabelA);
    // The range is half open: offsets 12 to 15 hold "from", and the space at 16 is left out. The
    // reference below starts at 17 and covers the seven letters of "several".
    const core::string fromRange(text + 12, text + 16, kLabelB);
    const core::string fromRef(core::string_ref(text + 17, 7), kLabelB);
    EXPECT_EQ(Str(fromText), text);
    EXPECT_EQ(fromText.get_memory_label(), kMemString);
    EXPECT_EQ(Str(fromTextLabel), text);
    EXPECT_EQ(fromTextLabel.get_memory_label(), kLabelA);
    EXPECT_EQ(Str(fromPointerLength), "constructed");
    EXPECT_EQ(Str(fromRange), "from");
    EXPECT_EQ(fromRange.get_memory_label(), kLabelB);
    EXPECT_EQ(Str(fromRef), "several");
    // Each of these sources is copied, even the string_ref. Only assign_external and copies of a
    // view are expected to share characters.
    for (const core::string* s : {&fromText, &fromTextLabel, &fromPointerLength, &fromRange, &fromRef})
        EXPECT_TRUE(s->owns_data());
}

// Assigning never gives up a block that is large enough. Callers can rely on the address and
// capacity staying put, here with 2 characters in room for 40, and the terminator moves down to
// index 2.
TEST(CoreString, AssignShorterTextKeepsTheHeapBlock)
{
    core::string s(Text(40).c_str(), kLabelA);
    const char* block = s.data();
    s.assign("xy", 2);
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(s.capacity(), 40u);
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s.data()[2], '\0');
    EXPECT_EQ(Str(s), "xy");
    EXPECT_TRUE(s.is_heap());
}

// Assignment sizes a new block to the text, unlike appending, which grows geometrically. From
// capacity 30 a 50-character text gives 50, where doubling would have given 60. The label set at
// construction stays through both changes of block.
TEST(CoreString, AssignLongerTextTakesExactStorage)
{
    core::string s("short", kLabelA);
    const std::string longer = Text(30);
    s.assign(longer.c_str(), longer.size());
    EXPECT_TRUE(s.is_heap());
    EXPECT_EQ(s.capacity(), 30u);
    EXPECT_EQ(Str(s), longer);

    const std::string longest = Text(50);
    s.assign(longest.c_str(), longest.size());
    EXPECT_EQ(s.capacity(), 50u);
    EXPECT_EQ(Str(s), longest);
    EXPECT_EQ(s.get_memory_label(), kLabelA);
}

// The source pointer lies inside the string being assigned, so the characters have to be moved
// within the storage rather than read after it was released or overwritten. The length is cut to
// what follows the offset: in a 10-character string, offset 3 and length 100 leave the 7
// characters "3456789".
TEST(CoreString, AssignFromOwnCharactersKeepsOnlyWhatLiesBeforeTheEnd)
{
    struct Case
    {
        std::string text;
        size_t offset;
        size_t length;
        std::string expected;
    };
    const std::string longText = Text(30);
    const Case cases[] = {
        {"0123456789", 0, 10, "0123456789"},
        {"0123456789", 3, 4, "3456"},
        {"0123456789", 3, 7, "3456789"},
        {"0123456789", 3, 100, "3456789"}, // past the end: cut to size minus offset
        {"0123456789", 9, 5, "9"},
        {"0123456789", 0, 0, ""},
        {longText, 10, 1000, longText.substr(10)},
        {longText, 29, 2, longText.substr(29)},
        {longText, 5, 3, longText.substr(5, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " @" + std::to_string(c.offset) + " #" + std::to_string(c.length));
        core::string s(c.text.c_str(), c.text.size(), kLabelA);
        // Taken before the assignment, because a result cut from the string's own text always fits
        // and must not cause a new block.
        const size_t capacity = s.capacity();
        s.assign(s.c_str() + c.offset, c.length);
        EXPECT_EQ(Str(s), c.expected);
        EXPECT_EQ(s.c_str()[s.size()], '\0');
        EXPECT_EQ(s.capacity(), capacity);
    }
}

TEST(CoreString, ReserveMovesBetweenInlineAndHeapStorage)
{
    core::string s("12345", kLabelA);
    s.reserve(10);
    EXPECT_TRUE(s.is_inline());
    // 20 exceeds the 15 inline characters, so the text moves to a block of exactly the requested
    // capacity; reserve does not round up or double.
    s.reserve(20);
    EXPECT_TRUE(s.is_heap());
    EXPECT_EQ(s.capacity(), 20u);
    EXPECT_EQ(Str(s), "12345");
    EXPECT_EQ(s.c_str()[5], '\0');

    s.reserve(100);
    EXPECT_EQ(s.capacity(), 100u);
    EXPECT_EQ(Str(s), "12345");

    // Back inline when asked for room the object itself has.
    s.reserve(10);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(Str(s), "12345");
    EXPECT_STREQ(s.c_str(), "12345");
}

// A request below the current size must not truncate. With 30 characters held, reserving 20 or 0
// leaves the text whole, and since 30 do not fit inline the string cannot return to the object
// either.
TEST(CoreString, ReserveNeverDropsCharacters)
{
    const std::string text = Text(30);
    core::string s(text.c_str(), kLabelA);
    s.reserve(20);
    EXPECT_EQ(s.capacity(), 30u);
    EXPECT_EQ(Str(s), text);
    s.reserve(0);
    EXPECT_EQ(Str(s), text);
}

// With the grow flag, a resize past the capacity takes the larger of the target and twice the old
// capacity; without it, the target exactly. From a full block of 20, asking for 21 gives 40 or 21.
// A target within the capacity changes no storage in either mode.
TEST(CoreString, ResizeChoosesCapacityByGrowFlag)
{
    struct Case
    {
        size_t initial;
        size_t target;
        bool grow;
        size_t capacity;
    };
    const Case cases[] = {
        {10, 20, true, 30},                                                              // inline capacity 15, doubled
        {10, 20, false, 20}, {10, 40, true, 40},                                         // doubling would not reach
        {10, 15, true, 15},                                                              // fits inline
        {20, 21, true, 40},  {20, 21, false, 21}, {20, 20, true, 20}, {20, 5, true, 20}, // shrinking keeps storage
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.initial) + " -> " + std::to_string(c.target) + (c.grow ? " grow" : " exact"));
        const std::string text = Text(c.initial);
        core::string s(text.c_str(), kLabelA);
        s.resize(c.target, c.grow);
        EXPECT_EQ(s.size(), c.target);
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_EQ(s.c_str()[c.target], '\0');
        // Only the characters common to the old and new length are compared. This form of resize
        // takes no fill character, so the content of the added part is not something to rely on.
        EXPECT_EQ(std::string(s.c_str(), std::min(c.initial, c.target)), text.substr(0, std::min(c.initial, c.target)));
    }
}

TEST(CoreString, ResizeWithFillCharacter)
{
    core::string s("ab");
    // The type of the second argument picks the overload: a char is a fill character, a bool the
    // grow flag. Filling affects added characters only, so the '!' of the shortening call below is
    // not written.
    s.resize(20, '.');
    EXPECT_EQ(Str(s), "ab" + Repeat('.', 18));
    s.resize(3, '!');
    EXPECT_EQ(Str(s), "ab.");
}

TEST(CoreString, ViewsShowCharactersWithoutOwningThem)
{
    static const char kText[] = "a text someone else keeps alive";
    core::string view(kLabelA);
    view.assign_external(kText);
    EXPECT_FALSE(view.owns_data());
    EXPECT_TRUE(view.is_external());
    // An address comparison, which is what separates a view from a copy with equal text.
    EXPECT_EQ(ConstData(view), kText);
    EXPECT_EQ(view.size(), strlen(kText));
    EXPECT_EQ(view.capacity(), view.size()); // a view counts as full
    EXPECT_EQ(view, kText);

    // Copies of a view are views of the same characters; the label stays the copy's own.
    core::string copy(view);
    EXPECT_EQ(ConstData(copy), kText);
    EXPECT_EQ(copy.get_memory_label(), kLabelA);
    core::string labelled(view, kLabelB);
    EXPECT_EQ(ConstData(labelled), kText);
    EXPECT_EQ(labelled.get_memory_label(), kLabelB);

    core::string target(Text(40).c_str(), kLabelB);
    // The target held its own 40-character block before. It becomes a view of the same text and
    // keeps its label, although it no longer owns anything that the label would apply to.
    target = view;
    EXPECT_FALSE(target.owns_data());
    EXPECT_EQ(ConstData(target), kText);
    EXPECT_EQ(target.get_memory_label(), kLabelB);

    // Assigning a view's characters by pointer copies them.
    core::string deep(kLabelB);
    // A pointer and a length do not reveal that the source was a view, so this form has to copy.
    deep.assign(ConstData(view), view.size());
    EXPECT_TRUE(deep.owns_data());
    EXPECT_NE(ConstData(deep), kText);
    EXPECT_EQ(deep, view);
}

// Every way of changing a string, including mere non-const access through begin, end, index or
// data, must first give it characters of its own. The table covers results that fit inline and
// results that need a block, since the copy may be made in either place.
TEST(CoreString, ChangingAViewCopiesFirstAndLeavesTheViewedTextAlone)
{
    struct Case
    {
        const char* name;
        void (*change)(core::string&);
        const char* expected;
    };
    const Case cases[] = {
        {"append", [](core::string& s) { s.append("!", 1); }, "0123456789abcdefghij!"},
        {"push_back", [](core::string& s) { s.push_back('?'); }, "0123456789abcdefghij?"},
        {"erase", [](core::string& s) { s.erase(2, 3); }, "0156789abcdefghij"},
        {"replace", [](core::string& s) { s.replace(0, 10, "X"); }, "Xabcdefghij"},
        {"insert", [](core::string& s) { s.insert(10, "-"); }, "0123456789-abcdefghij"},
        {"begin", [](core::string& s) { *s.begin() = 'B'; }, "B123456789abcdefghij"},
        {"end", [](core::string& s) { s.end()[-1] = 'E'; }, "0123456789abcdefghiE"},
        {"index", [](core::string& s) { s[1] = 'I'; }, "0I23456789abcdefghij"},
        {"data", [](core::string& s) { s.data()[2] = 'D'; }, "01D3456789abcdefghij"},
        {"shorten inline", [](core::string& s) { s.resize(4); }, "0123"},
        {"shorten heap", [](core::string& s) { s.resize(18); }, "0123456789abcdefgh"},
        {"pop_back", [](core::string& s) { s.pop_back(); }, "0123456789abcdefghi"},
        {"grow", [](core::string& s) { s.resize(22, '+'); }, "0123456789abcdefghij++"},
        {"reserve", [](core::string& s) { s.reserve(64); }, "0123456789abcdefghij"},
        {"clear", [](core::string& s) { s.clear(); }, ""},
    };
    const char original[] = "0123456789abcdefghij|tail";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh writable copy for each case, so that a stray write would be seen by the memcmp
        // below and could not spill into the next case.
        char lender[sizeof(original)];
        memcpy(lender, original, sizeof(original));
        core::string s(kLabelA);
        // Index 20 of the lender holds '|'. Writing a terminator in place would destroy it, and
        // treating the view as zero-terminated would drag in "|tail".
        s.assign_external(lender, 20); // a slice: not terminated where the view ends
        c.change(s);
        EXPECT_EQ(Str(s), c.expected);
        EXPECT_TRUE(s.owns_data());
        EXPECT_EQ(s.c_str()[s.size()], '\0');
        EXPECT_EQ(memcmp(lender, original, sizeof(original)), 0);
        EXPECT_EQ(s.get_memory_label(), kLabelA);
    }
}

// Reading through a const reference returns pointers straight into the viewed text. Searching does
// not detach either, even when called on a non-const string as here.
TEST(CoreString, ConstAccessToAViewDoesNotCopy)
{
    static const char kText[] = "read only access to a view";
    core::string view;
    view.assign_external(kText);
    const core::string& constView = view;
    EXPECT_EQ(constView.begin(), kText);
    EXPECT_EQ(constView.end(), kText + strlen(kText));
    EXPECT_EQ(&constView[3], kText + 3);
    EXPECT_EQ(constView.c_str(), kText);
    EXPECT_EQ(view.find("only"), 5u);
    EXPECT_FALSE(view.owns_data());
}

// The viewed characters belong to the very string that is assigned to, so taking over the view
// would mean pointing into its own released block. In this one situation the result is an owned
// copy instead. Copy assignment, move assignment and assign_external each need the check, so each
// is tried with a different slice.
TEST(CoreString, AViewOfItsOwnBlockSurvivesAssignment)
{
    const std::string text = Text(40);
    core::string owner(text.c_str(), kLabelA);
    core::string view;
    view.assign_external(owner.c_str() + 4, 10);

    // Becoming a view of the block it is about to free would leave it dangling.
    owner = view;
    EXPECT_EQ(Str(owner), text.substr(4, 10));
    EXPECT_TRUE(owner.owns_data());

    core::string owner2(text.c_str(), kLabelA);
    core::string view2;
    view2.assign_external(owner2.c_str() + 1, 5);
    owner2 = std::move(view2);
    EXPECT_EQ(Str(owner2), text.substr(1, 5));
    EXPECT_TRUE(owner2.owns_data());

    core::string owner3(text.c_str(), kLabelA);
    owner3.assign_external(owner3.c_str() + 2, 3);
    EXPECT_EQ(Str(owner3), text.substr(2, 3));
    EXPECT_TRUE(owner3.owns_data());
}

// A moved heap string hands over its block, so the address stays the same and nothing is copied.
// Inline characters have no block to hand over and travel with the object's bytes. In both cases
// the label goes along, unlike in move assignment.
TEST(CoreString, MoveConstructionTakesEverything)
{
    core::string source(Text(30).c_str(), kLabelA);
    const char* block = source.data();
    core::string moved(std::move(source));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(moved.get_memory_label(), kLabelA);
    EXPECT_EQ(Str(moved), Text(30));
    EXPECT_TRUE(source.is_inline());
    EXPECT_EQ(source.size(), 0u);
    // Clearing the capacity also clears the first eight inline bytes, which is why the emptied
    // source reads as a terminated empty text.
    EXPECT_EQ(Raw(source).capacity, 0u);
    EXPECT_STREQ(source.c_str(), "");

    core::string inlineSource("tiny", kLabelB);
    core::string movedInline(std::move(inlineSource));
    EXPECT_EQ(Str(movedInline), "tiny");
    EXPECT_TRUE(movedInline.is_inline());
    EXPECT_EQ(movedInline.get_memory_label(), kLabelB);
}

// A block has to be freed with the label it was allocated with, and the target keeps its own. So
// the block can change hands only when both labels are equal; otherwise a move costs an allocation
// and a copy.
TEST(CoreString, MoveAssignmentKeepsTheTargetLabel)
{
    // Same label: the block changes hands.
    core::string a(Text(30).c_str(), kLabelA);
    const char* block = a.data();
    core::string b(Text(20).c_str(), kLabelA);
    b = std::move(a);
    EXPECT_EQ(b.data(), block);
    EXPECT_EQ(Str(b), Text(30));
    EXPECT_TRUE(a.empty());

    // Different label: the characters are copied into a block of the target's label.
    core::string c(Text(30).c_str(), kLabelA);
    const char* otherBlock = c.data();
    core::string d(kLabelB);
    d = std::move(c);
    EXPECT_NE(d.data(), otherBlock);
    EXPECT_EQ(Str(d), Text(30));
    EXPECT_EQ(d.get_memory_label(), kLabelB);

    // Self-move leaves the string as it was.
    core::string& self = d;
    // The reference gives the string a second name, so the assignment below has the same object on
    // both sides.
    d = std::move(self);
    EXPECT_EQ(Str(d), Text(30));
}

// Copy construction takes over the source's label unless another is passed, whereas assignment
// leaves the target's label alone, for strings and plain text alike. The label is thus settled
// when a string is created and stays with it through assignments.
TEST(CoreString, CopiesKeepTheSourceLabelUnlessGivenOne)
{
    const core::string source(Text(20).c_str(), kLabelA);
    core::string copy(source);
    EXPECT_EQ(copy.get_memory_label(), kLabelA);
    EXPECT_NE(copy.data(), source.data());
    EXPECT_EQ(copy, source);

    core::string relabelled(source, kLabelB);
    EXPECT_EQ(relabelled.get_memory_label(), kLabelB);
    EXPECT_EQ(relabelled, source);

    core::string target(kLabelB);
    target = source;
    EXPECT_EQ(target.get_memory_label(), kLabelB);
    target = "text";
    EXPECT_EQ(target.get_memory_label(), kLabelB);

    core::string self(Text(20).c_str(), kLabelA);
    self = static_cast<const core::string&>(self);
    EXPECT_EQ(Str(self), Text(20));
}

// Swapping is the exception to a string keeping its label: each block must stay with the label it
// came from, so label and block are exchanged together. Swapping back returns the block to its
// first owner at the same address.
TEST(CoreString, SwapExchangesLabelsWithTheStorage)
{
    core::string a(Text(30).c_str(), kLabelA);
    core::string b("short", kLabelB);
    const char* block = a.data();
    a.swap(b);
    EXPECT_EQ(Str(a), "short");
    EXPECT_EQ(a.get_memory_label(), kLabelB);
    EXPECT_EQ(b.data(), block);
    EXPECT_EQ(b.get_memory_label(), kLabelA);
    EXPECT_TRUE(a.is_inline());
    using std::swap;
    swap(a, b);
    EXPECT_EQ(a.data(), block);
}

// The count is cut to what follows pos: position 7 with count 100 removes three characters, and
// npos removes all the rest. Since npos is the largest value, adding it to a position would wrap,
// so the clipping has to work on the remaining length. A position equal to the size is valid and
// removes nothing.
TEST(CoreString, EraseRemovesAtMostWhatIsThere)
{
    struct Case
    {
        std::string text;
        size_t pos;
        size_t count;
        std::string expected;
    };
    const std::string longText = Text(26);
    const Case cases[] = {
        {"0123456789", 0, 3, "3456789"},     {"0123456789", 4, 2, "01236789"},
        {"0123456789", 7, 100, "0123456"},   {"0123456789", 3, core::string::npos, "012"},
        {"0123456789", 10, 5, "0123456789"}, {"0123456789", 0, 0, "0123456789"},
        {"0123456789", 0, 10, ""},           {longText, 1, 20, longText.substr(0, 1) + longText.substr(21)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " erase " + std::to_string(c.pos));
        core::string s(c.text.c_str(), kLabelA);
        s.erase(c.pos, c.count);
        EXPECT_EQ(Str(s), c.expected);
        EXPECT_EQ(s.c_str()[s.size()], '\0');
    }
}

// For 10 characters, position 10 is still the valid end and 11 the first refused one. A refused
// call prints an error and leaves the string alone; substr then returns an empty string that still
// carries the label.
TEST(CoreString, PositionsPastTheEndAreRefusedWithAnError)
{
    core::string s("0123456789", kLabelA);
    // The errors go to standard output. Capturing spans all four calls, and the search below asks
    // for the message at least once, not once per call.
    testing::internal::CaptureStdout();
    s.erase(11, 1);
    s.replace(12, 0, "x");
    s.insert(20, "y");
    core::string sub = s.substr(11);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Str(s), "0123456789");
    EXPECT_TRUE(sub.empty());
    EXPECT_EQ(sub.get_memory_label(), kLabelA);
    EXPECT_NE(output.find("past the end"), std::string::npos) << output;
}

// Replace removes a clipped range and puts the new text in its place, so the tail may move either
// way. In the third row 10 - 1 + 10 gives 19 characters, which no longer fit the 15 inline ones.
TEST(CoreString, ReplaceAndInsert)
{
    struct Case
    {
        std::string text;
        size_t pos;
        size_t count;
        std::string with;
        std::string expected;
    };
    const std::string longText = Text(30);
    const Case cases[] = {
        {"0123456789", 2, 3, "abc", "01abc56789"},
        {"0123456789", 2, 3, "", "0156789"},
        {"0123456789", 2, 1, "abcdefghij", "01abcdefghij3456789"}, // grows onto the heap
        {"0123456789", 8, 100, "XY", "01234567XY"},
        {"0123456789", 10, 0, "end", "0123456789end"},
        {"0123456789", 0, 0, "start", "start0123456789"},
        {longText, 5, 20, "-", longText.substr(0, 5) + "-" + longText.substr(25)},
        {"", 0, 0, "x", "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " replace " + std::to_string(c.pos) + "," + std::to_string(c.count) + " by " + c.with);
        core::string s(c.text.c_str(), kLabelA);
        s.replace(c.pos, c.count, c.with.c_str(), c.with.size());
        EXPECT_EQ(Str(s), c.expected);
        EXPECT_EQ(s.c_str()[s.size()], '\0');
        EXPECT_EQ(s.get_memory_label(), kLabelA);

        // Replacing nothing is the same as inserting, so these rows serve insert as well.
        if (c.count == 0)
        {
            core::string t(c.text.c_str(), kLabelA);
            t.insert(c.pos, c.with.c_str());
            EXPECT_EQ(Str(t), c.expected);
        }
    }
}

TEST(CoreString, ReplaceWithItsOwnCharacters)
{
    // Short sources are copied aside on the stack, long ones on the heap; either way the
    // shift of the tail must not disturb them.
    for (size_t length : {10u, 60u, 3000u})
    {
        SCOPED_TRACE(length);
        const std::string text = Text(length);
        core::string s(text.c_str(), kLabelA);
        // The source is the string's own tail, which the replacement itself shifts. For length 10
        // the result has 10 - 2 + 7 = 15 characters and just fits inline, so the overlap is met
        // within one buffer; the longer texts outgrow their storage.
        s.replace(1, 2, s.c_str() + 3, length - 3);
        std::string expected = text;
        expected.replace(1, 2, text.substr(3));
        EXPECT_EQ(Str(s), expected);

        core::string t(text.c_str(), kLabelA);
        // Here the source is the entire string and doubles it, so even the 10-character text
        // leaves the inline buffer.
        t.insert(0, t);
        EXPECT_EQ(Str(t), text + text);
    }
}

// Growth by a constant would reallocate on a large share of the 1000 appends. Doubling from 15
// passes the final 3000 characters at 3840, after eight steps, so the limit of ten leaves a little
// slack.
TEST(CoreString, AppendGrowsGeometrically)
{
    core::string s(kLabelA);
    std::string expected;
    size_t reallocations = 0;
    size_t capacity = s.capacity();
    for (int i = 0; i < 1000; ++i)
    {
        s.append("abc", 3);
        expected += "abc";
        if (s.capacity() != capacity)
        {
            ++reallocations;
            EXPECT_GE(s.capacity(), capacity * 2);
            capacity = s.capacity();
        }
    }
    EXPECT_EQ(Str(s), expected);
    EXPECT_LE(reallocations, 10u);
    s.append("", 0);
    // A null pointer is accepted as long as the length is zero, and the size stays at 3000.
    s.append(nullptr, 0);
    EXPECT_EQ(s.size(), 3000u);
}

// When the string is full, the source lies in storage that is about to be replaced. The characters
// have to be still readable, or found again in the new block, when they are added at the end.
TEST(CoreString, AppendOwnCharactersWhileGrowing)
{
    // Inline and full: three of its own characters force a move to the heap.
    core::string s("abcdefghijklmno", kLabelA);
    s.append(s.c_str() + 2, 3);
    EXPECT_EQ(Str(s), "abcdefghijklmnocde");

    // Heap and full: appending itself doubles the text.
    const std::string text = Text(16);
    core::string t(text.c_str(), kLabelA);
    // The case proves something only if the string is full, so the test stops here should
    // construction ever leave spare room.
    ASSERT_EQ(t.capacity(), t.size());
    t.append(t.c_str(), t.size());
    EXPECT_EQ(Str(t), text + text);
    t += t;
    EXPECT_EQ(Str(t), text + text + text + text);
}

TEST(CoreString, AppendForms)
{
    core::string s("a");
    s += "bc";
    s += core::string("de");
    s += 'f';
    s += core::string_ref("gh");
    s.append(3, 'i');
    s.push_back('j');
    EXPECT_EQ(Str(s), "abcdefghiiij");
}

// Clearing resets the length and the terminator but keeps the block, so a string can be refilled
// without allocating again.
TEST(CoreString, ClearKeepsOwnedStorage)
{
    core::string s(Text(40).c_str(), kLabelA);
    const char* block = s.data();
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.data(), block);
    EXPECT_STREQ(s.c_str(), "");
}

// The pattern length comes last, after the start position. Each row is searched with and without
// it, and one-character patterns also through the char overload, so the forms have to agree. The
// row "aaab" with "aab" needs a new attempt at index 1 after a partial match at 0.
TEST(CoreString, Find)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        size_t pos;
        size_t expected;
    };
    const size_t npos = core::string::npos;
    const Case cases[] = {
        {"hello world", "world", 0, 6},
        {"hello world", "o", 0, 4},
        {"hello world", "o", 5, 7},
        {"hello world", "o", 8, npos},
        {"hello world", "", 3, 3},
        {"hello world", "", 50, 50}, // empty pattern: the start position, even past the end
        {"hello world", "worlds", 0, npos},
        {"hello world", "d", 10, 10},
        {"hello world", "hello world!", 0, npos},
        {"hello world", "x", 0, npos},
        {"", "a", 0, npos},
        {"aaab", "aab", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        const core::string s(c.text);
        EXPECT_EQ(s.find(c.pattern, c.pos, strlen(c.pattern)), c.expected);
        EXPECT_EQ(s.find(c.pattern, c.pos), c.expected);
        if (strlen(c.pattern) == 1)
        {
            EXPECT_EQ(s.find(c.pattern[0], c.pos), c.expected);
        }
    }
    // Embedded zero bytes are ordinary characters.
    const core::string binary("ab\0cd", 5, kLabelA);
    // With a length of 2 the pattern includes its leading zero byte; measured as zero-terminated
    // text it would be empty.
    EXPECT_EQ(binary.find("\0c", 0, 2), 2u);
}

// The position limits where a match may start, not where it ends. The slashes sit at 1, 3 and 7,
// so a search from 6 finds 3, and one from 3 finds 3 itself.
TEST(CoreString, ReverseFind)
{
    const core::string s("a/b/c.d/e");
    const size_t npos = core::string::npos;
    EXPECT_EQ(s.rfind('/'), 7u);
    EXPECT_EQ(s.rfind('/', 6), 3u);
    EXPECT_EQ(s.rfind('/', 3), 3u);
    EXPECT_EQ(s.rfind('a'), 0u);
    EXPECT_EQ(s.rfind('x'), npos);
    EXPECT_EQ(s.rfind("/"), 7u);
    EXPECT_EQ(s.rfind("b/"), 2u);
    // The only "b/" starts at 2, which is past the limit of 1.
    EXPECT_EQ(s.rfind("b/", 1), npos);
    EXPECT_EQ(s.rfind(""), s.size());
    EXPECT_EQ(core::string().rfind('a'), npos);
}

// Both searches walk backwards from pos, which is included and is cut to the last index when it
// lies beyond it. In "path/to/file" the slashes are at 4 and 7: from 4, the last slash is 4 itself
// and the last other character is at 3.
TEST(CoreString, FindLastOfAndLastNotOf)
{
    struct Case
    {
        const char* text;
        const char* set;
        size_t pos;
        size_t lastOf;
        size_t lastNotOf;
    };
    const size_t npos = core::string::npos;
    const Case cases[] = {
        {"path/to/file", "/", npos, 7, 11},
        {"path/to/file", "/", 6, 4, 6},
        {"path/to/file", "/", 4, 4, 3},
        {"path/to/file", "/", 0, npos, 0},
        {"trailing   ", " ", npos, 10, 7},
        {"   ", " ", npos, 2, npos},
        {"", "/", npos, npos, npos}, // empty string
        {"abc", "", npos, npos, 2},  // empty set: the start index itself
        {"abc", "", 1, npos, 1},
        {"abc", "cb", 100, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.set);
        const core::string s(c.text);
        EXPECT_EQ(s.find_last_of(c.set, c.pos), c.lastOf);
        EXPECT_EQ(s.find_last_not_of(c.set, c.pos), c.lastNotOf);
    }
}

TEST(CoreString, FindFirstOfAndFirstNotOf)
{
    const core::string s("  key = value");
    const size_t npos = core::string::npos;
    EXPECT_EQ(s.find_first_not_of(" "), 2u);
    EXPECT_EQ(s.find_first_of("=:"), 6u);
    EXPECT_EQ(s.find_first_of("=:", 7), npos);
    EXPECT_EQ(s.find_first_of('k'), 2u);
    EXPECT_EQ(s.find_last_of('e'), 12u);
    EXPECT_EQ(core::string("   ").find_first_not_of(" "), npos);
    EXPECT_EQ(core::string().find_first_of("a"), npos);
}

// Order is decided by bytes taken as unsigned, then by length, and labels play no part: the two
// sides carry different ones. Embedded zeros count as characters, so "a" followed by a zero byte
// sorts after plain "a".
TEST(CoreString, OrderingIsByUnsignedBytesThenLength)
{
    struct Case
    {
        std::string a;
        std::string b;
        int expected; // sign of the comparison
    };
    const Case cases[] = {
        {"abc", "abd", -1},
        {"abc", "abc", 0},
        {"ab", "abc", -1}, // a prefix sorts first
        {"", "a", -1},
        {"b", "abc", 1},      // decided at the first differing byte
        {"\x7f", "\x80", -1}, // bytes above 127 sort after ASCII
        {"z", "\xc3\xa9", -1},
        {std::string("a\0b", 3), std::string("a\0c", 3), -1},
        {std::string("a\0", 2), "a", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.a + " vs " + c.b);
        const core::string a(c.a.data(), c.a.size(), kLabelA);
        const core::string b(c.b.data(), c.b.size(), kLabelB);
        EXPECT_EQ(a < b, c.expected < 0);
        EXPECT_EQ(b<a, c.expected> 0);
        EXPECT_EQ(a == b, c.expected == 0);
        EXPECT_EQ(a != b, c.expected != 0);
        EXPECT_EQ(a <= b, c.expected <= 0);
        EXPECT_EQ(a >= b, c.expected >= 0);
        EXPECT_EQ(a > b, c.expected > 0);
        // Only the sign of compare is promised here, so it is reduced to -1, 0 or 1 before the
        // check.
        EXPECT_EQ((a.compare(b) > 0) - (a.compare(b) < 0), c.expected);
    }
}

// Equality has to cover both lengths: "ab" is a prefix of the string, and the string is a prefix
// of "abcd", yet neither is equal to it.
TEST(CoreString, EqualityWithZeroTerminatedText)
{
    const core::string s("abc");
    EXPECT_TRUE(s == "abc");
    EXPECT_TRUE("abc" == s);
    EXPECT_FALSE(s == "ab");
    EXPECT_FALSE(s == "abcd");
    EXPECT_FALSE(s != "abc");
    EXPECT_TRUE(s != "abd");
    EXPECT_TRUE(core::string() == "");
    // The text ends where a zero byte inside the string sits: not equal, and no read past it.
    const core::string binary("ab\0cd", 5, kLabelA);
    EXPECT_FALSE(binary == "ab");
    EXPECT_EQ(s.compare("abd"), -1);
    EXPECT_EQ(s.compare("ab"), 1);
    EXPECT_EQ(s.compare("abc"), 0);
}

// Plain text has no label, so the result takes that of the string operand, on whichever side it
// stands. With two strings the left one decides.
TEST(CoreString, ConcatenationCarriesTheStringOperandsLabel)
{
    const core::string left("left-", kLabelA);
    const core::string right("right", kLabelB);
    const core::string both = left + right;
    EXPECT_EQ(Str(both), "left-right");
    EXPECT_EQ(both.get_memory_label(), kLabelA);

    const core::string withText = right + " side";
    EXPECT_EQ(Str(withText), "right side");
    EXPECT_EQ(withText.get_memory_label(), kLabelB);

    const core::string textFirst = "the " + right;
    EXPECT_EQ(Str(textFirst), "the right");
    EXPECT_EQ(textFirst.get_memory_label(), kLabelB);

    const core::string withChar = left + '!';
    EXPECT_EQ(Str(withChar), "left-!");

    // Long results are reserved at their exact length before copying.
    const std::string a = Text(20);
    const std::string b = Text(13);
    const core::string longer = core::string(a.c_str(), kLabelA) + b.c_str();
    EXPECT_EQ(Str(longer), a + b);
    // 20 + 13 characters give exactly 33. Growing the left operand's capacity of 20 by doubling
    // would have given 40.
    EXPECT_EQ(longer.capacity(), 33u);

    const core::string fromView = []
    {
        core::string v;
        // The view is local to the lambda, but the literal it shows outlives it. The sum still has
        // to own its characters, as it is a new text.
        v.assign_external("viewed");
        return v + "!";
    }();
    EXPECT_EQ(Str(fromView), "viewed!");
    EXPECT_TRUE(fromView.owns_data());
}

// A start equal to the size is valid and gives an empty string, here 16 of 16 without an error.
// Without arguments the whole text is returned, and a missing count means everything up to the
// end.
TEST(CoreString, SubstrKeepsTheLabel)
{
    const core::string s("0123456789abcdef", kLabelA);
    const core::string sub = s.substr(3, 4);
    EXPECT_EQ(Str(sub), "3456");
    EXPECT_EQ(sub.get_memory_label(), kLabelA);
    EXPECT_EQ(Str(s.substr(10)), "abcdef");
    EXPECT_EQ(Str(s.substr(16)), "");
    EXPECT_EQ(Str(s.substr()), "0123456789abcdef");
}

// The characters '@', '[', '`' and '{' sit directly beside the ranges A to Z and a to z, so a
// bound that is off by one would change them. Bytes above 127 must pass unchanged, which keeps
// multi-byte UTF-8 characters intact.
TEST(CoreString, ToLowerLowersOnlyAsciiLetters)
{
    const core::string s("MiXeD Case 123 \xc3\x89\xff@[`{Z", kLabelA);
    const core::string lower = ToLower(s);
    EXPECT_EQ(Str(lower), "mixed case 123 \xc3\x89\xff@[`{z");
    EXPECT_EQ(lower.get_memory_label(), kLabelA);
    EXPECT_EQ(Str(s), "MiXeD Case 123 \xc3\x89\xff@[`{Z");

    core::string view(kLabelB);
    view.assign_external("VIEW");
    const core::string lowerView = ToLower(view);
    EXPECT_EQ(Str(lowerView), "view");
    EXPECT_EQ(lowerView.get_memory_label(), kLabelB);
    EXPECT_TRUE(lowerView.owns_data());
}

// Sorting and erasing move strings around heavily, and the lengths mix inline and heap storage.
// All names share one label, so moves may hand over blocks. The number at the end makes each text
// unique, which leaves a single correct order to compare with std::string, whose char comparison
// is by unsigned bytes too.
TEST(CoreString, StandardContainersCopyMoveAndSortEngineStrings)
{
    std::vector<core::string> names;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i)
    {
        std::string text =
            (i % 3 == 0 ? Text(5 + i % 40) : Repeat(static_cast<char>('a' + i % 26), 1 + i % 20)) + std::to_string(i);
        names.push_back(core::string(text.c_str(), kLabelA));
        expected.push_back(text);
    }
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(names.size(), expected.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(Str(names[i]), expected[i]);
        EXPECT_EQ(names[i].get_memory_label(), kLabelA);
    }
    // Erasing at the front shifts the other 150 strings down by move assignment, so the one that
    // was at 50 becomes the first.
    names.erase(names.begin(), names.begin() + 50);
    EXPECT_EQ(Str(names[0]), expected[50]);

    std::map<core::string, int> byName;
    byName[core::string("beta")] = 2;
    byName[core::string("alpha")] = 1;
    byName[core::string(Repeat('z', 30).c_str())] = 3;
    EXPECT_EQ(byName.begin()->second, 1);
    // The key is a separate string with equal text, so the entry is found by content and none is
    // added; the size stays 3.
    EXPECT_EQ(byName[core::string("beta")], 2);
    EXPECT_EQ(byName.size(), 3u);
}

// Converting to a reference shares the characters, while building or assigning from one copies
// them. The slice of six characters from index 2 ends before the string does, so its length has to
// be respected.
TEST(CoreString, ConvertsToAndFromStringRef)
{
    const core::string s("a string to view", kLabelA);
    const core::string_ref ref = s;
    EXPECT_EQ(ref.data(), s.data());
    EXPECT_EQ(ref.size(), s.size());
    core::string back(ref.substr(2, 6), kLabelB);
    EXPECT_EQ(Str(back), "string");
    EXPECT_EQ(back.get_memory_label(), kLabelB);
    back = core::string_ref("assigned");
    EXPECT_EQ(Str(back), "assigned");
}

// Deallocate gives up the storage but not the label, so the string can be used again and allocates
// as before.
TEST(CoreString, DeallocateReturnsToEmptyInline)
{
    core::string s(Text(40).c_str(), kLabelA);
    s.deallocate();
    EXPECT_TRUE(s.is_inline());
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(Raw(s).capacity, 0u);
    EXPECT_EQ(s.get_memory_label(), kLabelA);

    core::string view;
    view.assign_external("not ours");
    view.deallocate(); // frees nothing
    EXPECT_TRUE(view.is_inline());
}

// The commas sit at 5 and 10 of 16 characters. Searching from 6 skips the first, and searching
// backwards from 9 skips the second.
TEST(StringRef, ViewsTextWithoutCopying)
{
    static const char kText[] = "alpha,beta,gamma";
    const core::string_ref ref(kText);
    EXPECT_EQ(ref.data(), kText);
    EXPECT_EQ(ref.size(), strlen(kText));
    EXPECT_EQ(ref.find(','), 5u);
    EXPECT_EQ(ref.find(',', 6), 10u);
    EXPECT_EQ(ref.find('x'), core::string_ref::npos);
    EXPECT_EQ(ref.find("beta"), 6u);
    EXPECT_EQ(ref.find("", 4), 4u);
    EXPECT_EQ(ref.find("gammas"), core::string_ref::npos);
    EXPECT_EQ(ref.rfind(','), 10u);
    EXPECT_EQ(ref.rfind(',', 9), 5u);
    // An empty view has no last index, so rfind must return before it computes size minus one.
    EXPECT_EQ(core::string_ref().rfind(','), core::string_ref::npos);
    EXPECT_TRUE(ref.substr(6, 4) == "beta");
    EXPECT_TRUE(ref.substr(11) == "gamma");
    EXPECT_TRUE(ref.substr(100).empty()); // clamped, not past the end
    EXPECT_TRUE(core::string_ref(nullptr).empty());
    EXPECT_TRUE(core::string_ref("ab") < core::string_ref("abc"));
    // Bytes compare as unsigned even where plain char is signed and 0x80 would be negative.
    EXPECT_TRUE(core::string_ref("\x80") > core::string_ref("a"));
    // The length of 3 hides the 'd', so only the characters within the view are compared.
    EXPECT_TRUE(core::string_ref("abc") == core::string_ref("abcd", 3));
}

// Follows the number of live blocks under one label through a string's life. Strings with other
// labels do not show up in the count, so each expected number tells which operation allocated,
// reused or released storage under the recorder's label.
TEST(CoreStringLabel, HeapBlocksAreAllocatedAndFreedWithTheStringsLabel)
{
    RecordingAllocator recorder;
    const MemLabelId label = recorder.Label();
    {
        core::string inlineString(Text(15).c_str(), label);
        EXPECT_EQ(recorder.Allocations(), 0);

        core::string s(Text(16).c_str(), label);
        EXPECT_EQ(recorder.LiveBlocks(), 1u);
        EXPECT_EQ(recorder.SizeOf(s.c_str()), 17u); // characters and terminator
        EXPECT_GE(recorder.LastAlignment(), 16u);

        core::string copy(s);
        EXPECT_EQ(recorder.LiveBlocks(), 2u);
        // Built without a label, so this block uses the default one and is not seen by the
        // recorder.
        core::string other(Text(20).c_str());
        other = s; // the target's own label serves the copy
        EXPECT_EQ(recorder.LiveBlocks(), 2u);

        s.reserve(100);
        EXPECT_EQ(recorder.SizeOf(s.c_str()), 101u);
        EXPECT_EQ(recorder.LiveBlocks(), 2u);
        // 16 + 200 characters exceed the reserved 100. The block is replaced or resized, so the
        // count stays at two.
        s.append(Text(200).c_str());
        EXPECT_EQ(recorder.LiveBlocks(), 2u);

        copy.assign("x");
        copy.reserve(10); // back inline: the block is freed with the label
        EXPECT_EQ(recorder.LiveBlocks(), 1u);

        core::string moved(std::move(s));
        core::string elsewhere(kLabelA);
        elsewhere = std::move(moved); // different labels: copied, the block stays with moved
        EXPECT_EQ(recorder.LiveBlocks(), 1u);
        EXPECT_EQ(elsewhere.size(), 216u);

        // The left operand brings the recorder's label, so the sum counts as a second block
        // although the right operand has another label.
        core::string concatenated = moved + other;
        EXPECT_EQ(recorder.LiveBlocks(), 2u);
        core::string lower = ToLower(concatenated);
        EXPECT_EQ(recorder.LiveBlocks(), 3u);

        core::string view(label);
        view.assign_external(Text(30).c_str());
        view.clear();
        EXPECT_EQ(recorder.LiveBlocks(), 3u);
    }
    // The inner scope has ended, so its strings are destroyed while the recorder is still alive to
    // count their blocks.
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.Frees(), recorder.Allocations());
}

// After the swap each string has to go on allocating and freeing with the label it received. The
// appends force both blocks to be replaced, which would go to the wrong allocator if only the
// pointers had been exchanged.
TEST(CoreStringLabel, SwappedStringsFreeEachBlockWithItsOwnLabel)
{
    RecordingAllocator first;
    RecordingAllocator second;
    {
        core::string a(Text(30).c_str(), first.Label());
        core::string b(Text(40).c_str(), second.Label());
        a.swap(b);
        a.append(Text(100).c_str());
        b.append(Text(100).c_str());
        EXPECT_EQ(first.LiveBlocks(), 1u);
        EXPECT_EQ(second.LiveBlocks(), 1u);
        // The string a now holds the 40-character text and the second label, so its enlarged block
        // is found there, one byte larger than the capacity.
        EXPECT_EQ(second.SizeOf(a.c_str()), a.capacity() + 1);
    }
    EXPECT_EQ(first.LiveBlocks(), 0u);
    EXPECT_EQ(second.LiveBlocks(), 0u);
}
