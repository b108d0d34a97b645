/*
 * Each destructor here appends the name of the thread it runs on to one shared list, which a test
 * then collects to see where objects were deleted. The Transfer methods pass the references to
 * whichever transfer function visits the object, so serialization and remapping share one path. In
 * UnloadTestAsset, a remapping visit can also create an object.
 */
#include "DataBuilder/Tests/Loading/UnloadTestClasses.h"
#include <pthread.h>
#include <mutex>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeAttributes.h"

namespace
{
std::mutex s_NamesMutex;
std::vector<std::string> s_DestructorThreadNames;

void RecordDestructorThread()
{
    // The zeroed buffer leaves an empty name if the lookup fails. Linux limits thread names to 15
    // characters plus the terminator, so 16 bytes suffice.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> lock(s_NamesMutex);
    s_DestructorThreadNames.push_back(name);
}
} // namespace

std::vector<std::string> TakeDestructorThreadNames()
{
    std::lock_guard<std::mutex> lock(s_NamesMutex);
    std::vector<std::string> names;
    // Swapping empties the shared list under the lock, so a second call returns just the names
    // recorded since the first.
    names.swap(s_DestructorThreadNames);
    return names;
}

bool UnloadTestAsset::s_CreateObjectWhileTraced = false;

UnloadTestAsset::UnloadTestAsset(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
UnloadTestAsset::~UnloadTestAsset()
{
    RecordDestructorThread();
}

template <class TransferFunction>
void UnloadTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Reference, "m_Reference");
    transfer.Transfer(m_Other, "m_Other");
    if constexpr (TransferFunction::IsRemapping())
    {
        if (s_CreateObjectWhileTraced)
        {
            // Cleared before the creation, so the flag works once: with two traced assets, the
            // first visited creates an object and the second does not.
            s_CreateObjectWhileTraced = false;
            CreateObjectFromCode<UnloadTestAsset>()->SetHideFlags(32);
        }
    }
}

UnloadTestNoTraceAsset::UnloadTestNoTraceAsset(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
UnloadTestNoTraceAsset::~UnloadTestNoTraceAsset()
{
    RecordDestructorThread();
}

template <class TransferFunction>
void UnloadTestNoTraceAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Reference, "m_Reference");
}

UnloadTestComponent::UnloadTestComponent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
UnloadTestComponent::~UnloadTestComponent()
{
    RecordDestructorThread();
}

template <class TransferFunction>
void UnloadTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Reference, "m_Reference");
}

IMPLEMENT_OBJECT_CLASS(UnloadTestAsset, 940100, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(UnloadTestAsset)
IMPLEMENT_OBJECT_CLASS_FULL(UnloadTestNoTraceAsset, 940101, kTypeNoFlags, "", nullptr, nullptr, nullptr,
                            kNoObjectReferencesAttributes, 1)
IMPLEMENT_OBJECT_SERIALIZE(UnloadTestNoTraceAsset)
IMPLEMENT_OBJECT_CLASS(UnloadTestComponent, 940102, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(UnloadTestComponent)
