#pragma once
// A counted reference to a Metal object for containers that copy their values: every copy
// retains, every destruction releases, so a cache table and the copies a growth makes of it
// each hold their own reference. Null is a valid value.
//
//   MetalStrongRef<MTLDepthStencilState> ref(state); // retains
#include <utility>

template <class T>
class MetalStrongRef
{
public:
    MetalStrongRef() = default;
    // Adopts no reference: retains its own.
    explicit MetalStrongRef(T* object) : m_Object(object) { Retain(); }
    MetalStrongRef(const MetalStrongRef& other) : m_Object(other.m_Object) { Retain(); }
    MetalStrongRef(MetalStrongRef&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    ~MetalStrongRef() { Release(); }

    MetalStrongRef& operator=(const MetalStrongRef& other)
    {
        if (other.m_Object != nullptr)
            other.m_Object->retain();
        Release();
        m_Object = other.m_Object;
        return *this;
    }
    MetalStrongRef& operator=(MetalStrongRef&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_Object = std::exchange(other.m_Object, nullptr);
        }
        return *this;
    }

    T* Get() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    void Retain()
    {
        if (m_Object != nullptr)
            m_Object->retain();
    }
    void Release()
    {
        if (m_Object != nullptr)
            m_Object->release();
        m_Object = nullptr;
    }

    T* m_Object = nullptr;
};
