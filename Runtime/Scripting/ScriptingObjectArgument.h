#pragma once
// How an internal-call body receives a script reference that stands for an engine object of
// class T (its instance, or an object parameter): the reference is held through the write
// barrier, and the engine object is taken from the wrapper's native pointer.
//
//   void Transform_GetChildCount(osk::Object* self)
//   {
//       ScriptingObjectArgument<Transform> instance(self);
//       Transform& transform = *instance.GetNativeObjectOrThrow();   // raises for null/destroyed
//
// A null reference and a wrapper whose engine object is gone both give null; the throwing form
// raises System.NullReferenceException with an empty message, before any engine code runs.
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingTypes.h"

template <class T>
class ScriptingObjectArgument
{
public:
    explicit ScriptingObjectArgument(ScriptingObjectPtr reference) : m_Reference(reference) {}

    ScriptingObjectPtr GetReference() const { return m_Reference; }
    // The engine object, null for a null or destroyed reference.
    T* GetNativeObject() const { return static_cast<T*>(Scripting::GetCachedPtrFromScriptingWrapper(m_Reference)); }
    T* GetNativeObjectOrThrow() const
    {
        T* object = GetNativeObject();
        if (object == nullptr)
            Scripting::RaiseNullReferenceException();
        return object;
    }

private:
    ScriptingObjectPtr m_Reference;
};
