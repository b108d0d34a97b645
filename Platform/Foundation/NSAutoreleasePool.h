#pragma once
// Autorelease pools: an object handed back "autoreleased" keeps one reference that the innermost
// pool of the calling thread drops when the pool is popped. Pools nest per thread. An object
// autoreleased with no pool open goes to the thread's outermost pool, drained when the thread
// ends (so nothing leaks, but it lives longer than it should: open a pool around each unit of
// work that makes autoreleased objects).
//
//   {
//       NSAutoreleasePool pool;                    // pushed
//       NSString* name = NSString::stringWithUTF8String("x"); // autoreleased into it
//   }                                              // popped: name is released
#include <cstddef>

class NSObject;

class NSAutoreleasePool
{
public:
    NSAutoreleasePool();
    ~NSAutoreleasePool();
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;

    // Hands one reference of the object to the calling thread's innermost pool; answers it.
    // Null is accepted and answered.
    static NSObject* addObject(NSObject* object);
    // Objects waiting in the calling thread's pools (for tests).
    static size_t pendingCount();

private:
    size_t m_Start;
};

// Autoreleases and answers the object with its own type.
template <class T>
T* NSAutorelease(T* object)
{
    NSAutoreleasePool::addObject(object);
    return object;
}

// Pushes a pool, calls the member function, pops the pool.
template <class T, class... Args>
void RunInAutoreleasePool(T* object, void (T::*function)(Args...), Args... args)
{
    NSAutoreleasePool pool;
    (object->*function)(args...);
}
