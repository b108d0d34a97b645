/*
 * Finds scene objects by walking everything the engine has loaded of a class, so the cost of each
 * call grows with the number of such objects.
 */
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
osk::Array* FindAllOfClass(osk::Class* klass)
{
    return TevraEngine::Object::FindObjectsOfType(TevraEngine::TypeObjectFromHandle(klass));
}

TevraEngine::Component* FindFirstWithTag(osk::Class* klass, osk::String* tag)
{
    osk::Array* all = FindAllOfClass(klass);
    if (all == nullptr || tag == nullptr)
        return nullptr;
    for (uint64_t i = 0; i < all->length; ++i)
    {
        // The cast is unchecked, so callers must pass a class that derives from Component.
        auto* component = static_cast<TevraEngine::Component*>(osk::ArrayElements<osk::Object*>(all)[i]);
        if (component != nullptr && osk::StringEquals(TevraEngine::Component::get_tag(component), tag))
            return component;
    }
    return nullptr;
}
} // namespace Game
