#pragma once
// A warning about one object that is found while the scene may be mid-change (a collider's
// geometry under negative scale, ...): it is queued in the physics manager and logged once, for
// its object, by the next simulation step. Re-posting a queued warning moves it to the front;
// an object that goes away unlinks its warnings first, so the queue never names a dead object.
//
//   m_NegativeScaleWarning.Post(kNegativeScaleText, GetInstanceID());
//   ...
//   m_NegativeScaleWarning.Unlink();   // in the destructor and whenever the cause is gone
//
// Main thread only.
#include <cstdint>

class PhysicsDeferredWarning
{
public:
    PhysicsDeferredWarning() = default;
    ~PhysicsDeferredWarning() { Unlink(); }
    PhysicsDeferredWarning(const PhysicsDeferredWarning&) = delete;
    PhysicsDeferredWarning& operator=(const PhysicsDeferredWarning&) = delete;

    // Queues the warning (nothing without a physics manager).
    void Post(const char* message, int32_t instanceID);
    void Unlink();
    bool IsPosted() const { return m_Posted; }
    const char* GetMessage() const { return m_Message; }
    int32_t GetInstanceID() const { return m_InstanceID; }

private:
    friend class PhysicsManager;
    const char* m_Message = nullptr;
    int32_t m_InstanceID = 0;
    bool m_Posted = false;
};
