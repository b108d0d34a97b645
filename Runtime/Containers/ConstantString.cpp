/*
 * Keeps a text behind a single pointer, either into the common block or into a counted heap block
 * that copies share. assign chooses between them with FindCommonString, acquire adds a reference
 * and release drops one, freeing the block with the last. Common texts have no header in front of
 * them, so IsHeapText must hold before a count is touched.
 */
#include "Runtime/Containers/ConstantString.h"
#include <atomic>
#include <cstring>
#include <utility>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Containers/CommonStrings.h"

namespace
{
// Heap texts start with this header; the string points just past it.
struct HeapTextHeader
{
    int32_t referenceCount;
    MemLabelId label;
};
static_assert(sizeof(HeapTextHeader) == 8, "heap text header is 8 bytes");

HeapTextHeader* GetHeader(const char* text)
{
    return reinterpret_cast<HeapTextHeader*>(const_cast<char*>(text) - sizeof(HeapTextHeader));
}

bool IsHeapText(const char* text)
{
    return text != nullptr && !IsCommonString(text);
}

std::atomic_ref<int32_t> ReferenceCount(const char* text)
{
    return std::atomic_ref<int32_t>(GetHeader(text)->referenceCount);
}
} // namespace

ConstantString::ConstantString() : m_Buffer(GetCommonEmptyString()) {}

ConstantString::ConstantString(const char* text, MemLabelId label) : m_Buffer(GetCommonEmptyString())
{
    assign(text, label);
}

ConstantString::ConstantString(const char* text, size_t length, MemLabelId label) : m_Buffer(GetCommonEmptyString())
{
    assign(text, length, label);
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(other.m_Buffer)
{
    acquire();
}

ConstantString::ConstantString(ConstantString&& other) noexcept : m_Buffer(other.m_Buffer)
{
    // The source is left on the empty common text, so it stays usable and its destructor drops no
    // reference.
    other.m_Buffer = GetCommonEmptyString();
}

ConstantString::~ConstantString()
{
    release();
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    // Take the new reference before dropping the old one: assigning a string to itself, or
    // to a copy sharing its block, must not free the block in between.
    const char* value = other.m_Buffer;
    other.acquire();
    release();
    m_Buffer = value;
    return *this;
}

ConstantString& ConstantString::operator=(ConstantString&& other) noexcept
{
    // Moving a string onto itself would otherwise release its block and then take back the null
    // that release leaves.
    if (this != &other)
    {
        release();
        m_Buffer = std::exchange(other.m_Buffer, GetCommonEmptyString());
    }
    return *this;
}

void ConstantString::assign(const char* text, MemLabelId label)
{
    assign(text, text != nullptr ? strlen(text) : 0, label);
}

void ConstantString::assign(const char* text, size_t length, MemLabelId label)
{
    const char* value;
    if (text == nullptr || length == 0)
        value = GetCommonEmptyString();
    else if ((value = FindCommonString(text, length)) == nullptr)
    {
        // A text of 3 characters takes 3 + 8 + 1 = 12 bytes: header, characters, terminator.
        HeapTextHeader* header = static_cast<HeapTextHeader*>(
            AllocateAligned(length + sizeof(HeapTextHeader) + 1, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
        header->referenceCount = 1;
        // Kept in the block because the string that frees it may not be the one that allocated it.
        header->label = label;
        char* characters = reinterpret_cast<char*>(header + 1);
        memcpy(characters, text, length);
        characters[length] = 0;
        value = characters;
    }
    // Released only now: the text may have been this string's own.
    release();
    m_Buffer = value;
}

size_t ConstantString::size() const
{
    return strlen(m_Buffer);
}

bool ConstantString::operator==(const ConstantString& other) const
{
    // Sharing a pointer settles it at once; separate heap blocks can still hold equal text, so the
    // characters decide.
    return m_Buffer == other.m_Buffer || strcmp(m_Buffer, other.m_Buffer) == 0;
}

bool ConstantString::operator==(const char* text) const
{
    return text != nullptr ? strcmp(m_Buffer, text) == 0 : m_Buffer[0] == 0;
}

bool ConstantString::owns_heap_text() const
{
    return IsHeapText(m_Buffer);
}

int32_t ConstantString::get_reference_count() const
{
    return IsHeapText(m_Buffer) ? ReferenceCount(m_Buffer).load(std::memory_order_relaxed) : 0;
}

void ConstantString::acquire() const
{
    // Relaxed order is enough, since the reference already held keeps the block alive during the
    // increment.
    if (IsHeapText(m_Buffer))
        ReferenceCount(m_Buffer).fetch_add(1, std::memory_order_relaxed);
}

void ConstantString::release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier use of the block complete before it
    // is freed.
    if (IsHeapText(m_Buffer) && ReferenceCount(m_Buffer).fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        HeapTextHeader* header = GetHeader(m_Buffer);
        FreeWithLabel(header, header->label);
    }
    // No valid text is left here, so every caller except the destructor must store a new pointer
    // next.
    m_Buffer = nullptr;
}
