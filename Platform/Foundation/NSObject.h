#pragma once
// The reference counting of the platform's shared objects. An object starts with one reference,
// owned by whoever made it with new; retain adds one and release drops one, destroying the
// object with the last. The count is atomic: references may be dropped on any thread (the
// scripting runtime's finalizer thread gives back the objects that script wrappers held).
//
//   UILocalNotification* notification = new UILocalNotification(); // one reference
//   notification->retain();                                        // two: another holder
//   notification->release();                                       // one
//   notification->release();                                       // none: destroyed
#include <atomic>
#include <cstdint>

class NSObject
{
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    // Adds a reference; answers this object, for the holder to keep.
    NSObject* retain();
    // Drops a reference; the last one destroys the object.
    void release();
    // The references held now (at least 1 while the object exists).
    uint32_t retainCount() const;

protected:
    // Only release destroys an object.
    virtual ~NSObject();

private:
    std::atomic<uint32_t> m_RetainCount{1};
};
