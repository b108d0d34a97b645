#include "Platform/Foundation/NSAutoreleasePool.h"
#include <vector>
#include "Platform/Foundation/NSObject.h"

namespace
{
// One stack of autoreleased objects per thread; each pool owns the part above its start. The
// stack's destructor, at thread end, drains what no pool took.
struct AutoreleaseStack
{
    std::vector<NSObject*> objects;
    size_t openPools = 0;

    void DrainFrom(size_t start)
    {
        // Releasing may autorelease more objects (a destructor handing something back): loop
        // until the stack is back at the start.
        while (objects.size() > start)
        {
            NSObject* object = objects.back();
            objects.pop_back();
            object->release();
        }
    }
    ~AutoreleaseStack() { DrainFrom(0); }
};

AutoreleaseStack& ThreadStack()
{
    thread_local AutoreleaseStack stack;
    return stack;
}
} // namespace

NSAutoreleasePool::NSAutoreleasePool()
{
    AutoreleaseStack& stack = ThreadStack();
    m_Start = stack.objects.size();
    ++stack.openPools;
}

NSAutoreleasePool::~NSAutoreleasePool()
{
    AutoreleaseStack& stack = ThreadStack();
    stack.DrainFrom(m_Start);
    --stack.openPools;
}

NSObject* NSAutoreleasePool::addObject(NSObject* object)
{
    if (object != nullptr)
        ThreadStack().objects.push_back(object);
    return object;
}

size_t NSAutoreleasePool::pendingCount()
{
    return ThreadStack().objects.size();
}
