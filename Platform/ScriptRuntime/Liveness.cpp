/*
 * Finds reachable script objects by following references from a root or from static fields, with
 * an explicit stack instead of recursion from object to object. Push marks an object as visited
 * and queues it; Drain pops it, batches it when it passes the filter, and pushes what its fields
 * or elements refer to. One LivenessState carries the visited set through successive walks between
 * LivenessBegin and LivenessEnd, which also hold the collector off.
 */
#include "Platform/ScriptRuntime/Liveness.h"
#include <gc.h>
#include <unordered_set>
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace osk
{
// The found objects sit in malloc memory; that is safe only because the collector is disabled
// from LivenessBegin to LivenessEnd.
struct LivenessState
{
    Class* filter;
    int32_t capacity;
    LivenessRegisterCallback callback;
    void* userData;
    LivenessWorldCallback startWorld;
    // Kept across walks, so a cycle ends and an object shared by two roots is reported once.
    std::unordered_set<Object*> visited;
    std::vector<Object*> batch;
    std::vector<Object*> pending;
};

namespace
{
void Flush(LivenessState& state)
{
    if (!state.batch.empty() && state.callback != nullptr)
        state.callback(state.batch.data(), static_cast<int32_t>(state.batch.size()), state.userData);
    state.batch.clear();
}

void Push(LivenessState& state, Object* object)
{
    // Drain reads the class without a check, so an object that has none must be turned away here.
    if (object != nullptr && object->klass != nullptr && state.visited.insert(object).second)
        state.pending.push_back(object);
}

// References held in the value data at base, laid out as klass's instance fields are (with
// valueBias subtracted from their offsets for unboxed values).
void PushFields(LivenessState& state, const Class* klass, const char* base, int32_t valueBias)
{
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        for (const Field* field : current->fields)
        {
            if (field->IsStatic() || field->type->byRef)
                continue;
            const Class* type = field->type->klass;
            // Field offsets count the object header, which an unboxed value lacks. With a 16-byte
            // header, for example, a field at offset 24 lies 8 bytes into the value: base + 24 -
            // 16.
            const char* address = base + field->offset - valueBias;
            if (!type->valueType)
                Push(state, *reinterpret_cast<Object* const*>(address));
            else if (!type->pointerFree)
                PushFields(state, type, address, static_cast<int32_t>(kObjectHeaderSize));
        }
    }
}

void Drain(LivenessState& state)
{
    while (!state.pending.empty())
    {
        Object* object = state.pending.back();
        state.pending.pop_back();
        const Class* klass = object->klass;
        // The filter limits only what is reported: an object that fails it is still followed,
        // since matching objects may lie behind it.
        if (state.filter == nullptr || IsSubclassOf(klass, state.filter, true))
        {
            state.batch.push_back(object);
            // With a capacity of 2, five matches go out as 2, 2 and, from the walk's closing
            // Flush, 1.
            if (static_cast<int32_t>(state.batch.size()) >= state.capacity)
                Flush(state);
        }
        if (klass->IsArray())
        {
            Array* array = static_cast<Array*>(object);
            const Class* element = klass->elementClass;
            if (!element->valueType)
            {
                for (uintptr_t i = 0; i < array->length; ++i)
                    Push(state, ArrayElements<Object*>(array)[i]);
            }
            else if (!element->pointerFree)
            {
                for (uintptr_t i = 0; i < array->length; ++i)
                    PushFields(state, element, ArrayElements<char>(array) + i * element->valueSize,
                               static_cast<int32_t>(kObjectHeaderSize));
            }
        }
        else if (!klass->pointerFree)
            PushFields(state, klass, reinterpret_cast<const char*>(object), 0);
    }
}
} // namespace

LivenessState* LivenessBegin(Class* filter, int32_t capacity, LivenessRegisterCallback callback, void* userData,
                             LivenessWorldCallback stopWorld, LivenessWorldCallback startWorld)
{
    if (stopWorld != nullptr)
        stopWorld();
    // Stays in force until the GC_enable in LivenessEnd, so each begin needs its end.
    GC_disable();
    LivenessState* state = new LivenessState();
    state->filter = filter;
    // Zero or less becomes 1: each match is then reported alone.
    state->capacity = capacity > 0 ? capacity : 1;
    state->callback = callback;
    state->userData = userData;
    state->startWorld = startWorld;
    return state;
}

void* GetLivenessUserData(const LivenessState* state)
{
    return state != nullptr ? state->userData : nullptr;
}

void LivenessFromRoot(Object* root, LivenessState* state)
{
    if (state == nullptr)
        return;
    // A root that an earlier walk visited is not queued again, so this call then reports nothing.
    Push(*state, root);
    Drain(*state);
    // What this root reaches is reported before the call returns: a caller that follows the
    // reported objects further (the unused-asset collection) must see them while it still marks.
    Flush(*state);
}

void LivenessFromStatics(LivenessState* state)
{
    if (state == nullptr)
        return;
    for (Image* image : GetDefinedImages())
    {
        for (Class* klass : image->classes)
        {
            for (const Field* field : klass->fields)
            {
                if (!field->IsStatic() || field->staticAddress == nullptr)
                    continue;
                // A static of a value type holds the bare value at its address, without a header.
                if (!field->type->klass->valueType)
                    Push(*state, *static_cast<Object* const*>(field->staticAddress));
                else if (!field->type->klass->pointerFree)
                    PushFields(*state, field->type->klass, static_cast<const char*>(field->staticAddress),
                               static_cast<int32_t>(kObjectHeaderSize));
            }
        }
    }
    Drain(*state);
    Flush(*state);
}

void LivenessEnd(LivenessState* state)
{
    if (state == nullptr)
        return;
    Flush(*state);
    // Copied out because the state is deleted before the world restarts.
    LivenessWorldCallback startWorld = state->startWorld;
    delete state;
    GC_enable();
    if (startWorld != nullptr)
        startWorld();
}
} // namespace osk
