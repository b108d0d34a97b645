#pragma once
// The class library's core classes as the runtime and native code use them, and the layouts of
// the library objects that native code reads.
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace osk
{
struct CorlibClasses
{
    Class* object;
    Class* valueType;
    Class* enumClass;
    Class* string;
    Class* array;
    Class* type; // System.Type; its instances are the reflection type objects
    Class* voidClass;
    Class* boolean;
    Class* charClass;
    Class* sbyte;
    Class* byte;
    Class* int16;
    Class* uint16;
    Class* int32;
    Class* uint32;
    Class* int64;
    Class* uint64;
    Class* intptr;
    Class* uintptr;
    Class* single;
    Class* doubleClass;
    Class* delegate;
    Class* multicastDelegate;
    Class* attribute;
    Class* attributeUsageAttribute;
    Class* obsoleteAttribute;
    Class* exception;
    Class* systemException;
    Class* argumentException;
    Class* argumentNullException;
    Class* argumentOutOfRangeException;
    Class* nullReferenceException;
    Class* invalidCastException;
    Class* indexOutOfRangeException;
    Class* invalidOperationException;
    Class* missingMethodException;
    Class* notSupportedException;
    Class* formatException;
    Class* overflowException;
    Class* outOfMemoryException;
    Class* keyNotFoundException;
    Class* targetParameterCountException;
    Class* synchronizationLockException;
    Class* unhandledExceptionEventHandler;
};

// The class library's classes; all null until the class library image is defined.
const CorlibClasses& Corlib();

struct Exception : Object
{
    String* message;
    String* stackTrace;
    Object* innerException;
    String* className; // set for exceptions made by class name, for the log
};
OSK_SCRIPT_CLASS(Exception);

struct ArgumentException : Exception
{
    String* paramName;
};
OSK_SCRIPT_CLASS(ArgumentException);

// System.AttributeUsageAttribute: where an attribute class may be applied (attribute-target
// bits), whether one target may carry several, and whether derived classes inherit it.
struct AttributeUsageAttribute : Object
{
    int32_t m_attributeTarget;
    bool m_allowMultiple;
    bool m_inherited;
};
OSK_SCRIPT_CLASS(AttributeUsageAttribute);

// System.ObsoleteAttribute: a member that should no longer be used, with a message saying why
// or what replaces it, and whether using it is an error.
struct ObsoleteAttribute : Object
{
    String* _message;
    bool _error;
};
OSK_SCRIPT_CLASS(ObsoleteAttribute);

// System.Type: the reflection type object of a class.
struct ReflectionType : Object
{
    Class* klass;
};
OSK_SCRIPT_CLASS(ReflectionType);

// The reflection type object of a class, made on first request and kept for the process.
ReflectionType* GetTypeObject(Class* klass);
Class* GetClassFromTypeObject(Object* typeObject);

// Reflection's method objects (System.Reflection.MethodInfo): a new one for a method (null for
// null), the method one stands for (null for null; two objects of one method are equal methods),
// and their class.
Object* NewMethodInfoObject(const Method* method);
const Method* GetMethodOfMethodInfo(Object* methodInfo);
Class* GetMethodInfoClass();

// Custom attributes of a class as reflection gives them. An attribute object is made anew on
// every request. With inherit, the bases' attributes count too, when their attribute class is
// inherited (AttributeUsageAttribute; inherited without one) and, for a class that allows one
// instance only, when no class below already carries one. The array's element class is the
// attribute class; the class's own attributes come first, each level in declaration order.
Object* NewCustomAttribute(const CustomAttribute& entry);
Array* GetCustomAttributes(const Class* klass, Class* attributeClass, bool inherit);
bool IsAttributeDefined(const Class* klass, const Class* attributeClass, bool inherit);

// System.IO.Stream, the base of the class library's byte streams; null before the class library
// is defined.
Class* GetStreamClass();

void DefineCorlibCoreClasses(Image& image);
} // namespace osk
