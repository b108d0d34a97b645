#pragma once
// A game manager made for a test and put in its manager-context slot. The holder empties the slot
// and destroys the manager when it goes, so a fixture keeps one as a member and fills it in the
// tests that need the manager.
//
//   TestManagerSlot<PlayerSettings> m_Settings{ManagerContext::kPlayerSettings};
//   PlayerSettings& settings = m_Settings.Install();
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"

template <class T>
class TestManagerSlot
{
public:
    explicit TestManagerSlot(int slot) : m_Slot(slot) {}
    ~TestManagerSlot() { Remove(); }
    TestManagerSlot(const TestManagerSlot&) = delete;
    TestManagerSlot& operator=(const TestManagerSlot&) = delete;

    // A fresh manager with its defaults (Reset) in the slot, replacing one installed before.
    T& Install()
    {
        Remove();
        m_Manager = NewObjectUnregistered<T>();
        Object::AllocateInstanceIDAndRegister(m_Manager);
        m_Manager->Reset();
        EXPECT_TRUE(SetManagerInContext(m_Slot, m_Manager));
        return *m_Manager;
    }
    // The manager installed last, or null.
    T* Get() const { return m_Manager; }
    // Empties the slot and destroys the manager.
    void Remove()
    {
        if (m_Manager == nullptr)
            return;
        SetManagerInContext(m_Slot, nullptr);
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
    }

private:
    int m_Slot;
    T* m_Manager = nullptr;
};
