#pragma once
// Internal calls: native functions that script methods call directly. The engine registers each
// by its name ("Namespace.Class::Method", nested classes joined by "/"); script code resolves
// them by their full signature ("TevraEngine.Transform::get_position_Injected(TevraEngine.Vector3&)")
// on first use, falling back to the name before "(".
#include <atomic>

namespace osk
{
void RegisterInternalCall(const char* name, const void* function);
// The function for a signature; null when neither the signature nor its name is registered.
const void* FindInternalCall(const char* signature);
// As FindInternalCall, raising MissingMethodException (with the signature as message) when
// nothing is registered.
const void* ResolveInternalCall(const char* signature);

// The resolution that compiled methods use: the slot keeps the function once found, and stays
// empty after a failed resolution so that the next call tries again.
template <class Function>
inline Function ResolveInternalCallCached(std::atomic<const void*>& slot, const char* signature)
{
    const void* function = slot.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        function = ResolveInternalCall(signature);
        slot.store(function, std::memory_order_release);
    }
    return reinterpret_cast<Function>(const_cast<void*>(function));
}
} // namespace osk
