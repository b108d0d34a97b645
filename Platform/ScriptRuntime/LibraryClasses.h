#pragma once
// C++ names for class-library classes that declarations refer to: as a parent (a delegate class
// derives from MulticastDelegate), an implemented interface (d.Implements<osk::IEnumerator>()),
// or the type of a field, parameter or result (osk::Stream*). They add no members: the library
// defines the classes, these only let osk::ClassOf find them.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"

namespace osk
{
namespace detail
{
Class* GetEnumeratorInterface();
}

// System.MulticastDelegate, the parent of every delegate class scripts declare:
//   struct OnLanded : osk::MulticastDelegate { OSK_CLASS(osk::MulticastDelegate); };
struct MulticastDelegate : Delegate
{
    static Class* GetClass() { return Corlib().multicastDelegate; }
};

// System.Collections.IEnumerator, which coroutine enumerators implement.
struct IEnumerator : Object
{
    static Class* GetClass() { return detail::GetEnumeratorInterface(); }
};

// System.IO.Stream, the base of the library's byte streams.
struct Stream : Object
{
    static Class* GetClass() { return GetStreamClass(); }
};
} // namespace osk
