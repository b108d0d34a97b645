#pragma once
// A pointer stored as the signed byte distance from the pointer field itself to its target (0:
// none), so that a block of records that point at each other can move as a whole. Copying an
// OffsetPtr copies the target, not the distance.
#include <cstddef>
#include <cstdint>

namespace skelvor
{
template <class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    T* Get() const
    {
        return m_Offset == 0 ? nullptr
                             : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : static_cast<int64_t>(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
    }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }
    T* operator->() const { return Get(); }
    T& operator[](size_t i) const { return Get()[i]; }

private:
    int64_t m_Offset = 0;
};
} // namespace skelvor
