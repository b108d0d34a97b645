#pragma once
// One event of a clip: at a clip time, call a named script method on the animated object's
// behaviours, with at most one argument taken from the event. The stored fields come first; the
// three pointers exist only while the event is dispatched (null otherwise).
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/CoreString.h"

class AnimationState;

struct AnimationEvent
{
    float time = 0.0f;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    AnimationState* stateSender = nullptr;
    const void* stateInfo = nullptr;
    const void* clipInfo = nullptr;

    AnimationEvent() : functionName(kMemAnimation), data(kMemAnimation) {}

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Align();
        transfer.Transfer(data, "data");
        transfer.Align();
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

class Animation;

// Calls the event's method on every script behaviour of the component's game object that has
// one, in component order, with the argument the method's one parameter asks for (none for a
// method without parameters); a behaviour whose method takes anything else is logged and
// skipped. False, calling nothing, when the game object is not active in the hierarchy.
//
// A method taking the script AnimationEvent class receives a new object whose fields, where the
// class declares them, are: "m_Time", "m_FunctionName", "m_StringParameter",
// "m_ObjectReferenceParameter", "m_FloatParameter", "m_IntParameter", "m_MessageOptions",
// "m_Source" (1 from a state, 2 from controller clip info, 0 otherwise) and "m_StateSender".
bool FireAnimationEvent(AnimationEvent& event, Animation& component, AnimationState* stateSender,
                        const void* stateInfo, const void* clipInfo);
