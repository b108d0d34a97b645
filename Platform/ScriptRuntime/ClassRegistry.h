#pragma once
// The compiled-in class registry. Each image (assembly) of compiled script code registers a
// definition function from a static initialiser; the runtime runs the definitions once when it
// starts, the class library's first. Definitions build their classes with ClassBuilder and may
// refer to classes of images defined before them.
//
//   void DefineGameImage(osk::Image& image)
//   {
//       osk::Class* animal = osk::ClassBuilder(image, "Game", "Animal", sizeof(Animal))
//                                .Field("m_Legs", osk::ByVal(osk::Corlib().int32), offsetof(Animal, m_Legs))
//                                .Method("Speak", &osk::InstanceInvoker<&Speak>::Invoke, osk::ByVal(osk::Corlib().voidClass), {})
//                                .Done();
//   }
//   osk::ImageRegistration s_GameImage("Game.dll", &DefineGameImage);
#include <initializer_list>
#include <vector>
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace osk
{
typedef void (*ImageDefinition)(Image& image);

// The class library's image.
inline constexpr const char* kCorlibImageName = "mscorlib.dll";

// Registers a definition of an image. An image may have several definitions (parts), from
// different source files: they run one after another on the same image, by ascending order, so
// that a part may look up the classes of the parts before it.
struct ImageRegistration
{
    ImageRegistration(const char* fileName, ImageDefinition definition, int order = 0);
};

// Runs every registered definition of the images not defined yet: the class library first, then
// the other images in the order their first part registered. Idempotent; parts registered for an
// image after it was defined are not run.
void DefineImages();
// A defined image by file name; null when none is compiled in.
Image* FindImage(const char* fileName);
// The image, defined now if its parts are registered but have not run yet: an image whose
// classes build on another image's calls this first, whatever order the images registered in.
// Null when no part of that name is registered.
Image* RequireImage(const char* fileName);
std::vector<Image*> GetDefinedImages();

// A top-level class of an image by namespace and name; null when absent.
Class* FindClass(const Image* image, const char* namespaze, const char* name);
// "Namespace.Name" of a class, with nested classes joined by "/" and generic arguments in brackets.
std::string GetFullName(const Class* klass);

// Types of a class: by value, by reference, and as an out parameter.
const Type* ByVal(Class* klass);
const Type* ByRef(Class* klass);
const Type* Out(Class* klass);

// true when klass is base, derives from it, or (withInterfaces) implements it.
bool IsSubclassOf(const Class* klass, const Class* base, bool withInterfaces);
// The one-dimensional (rank 1) or multi-dimensional array class of an element class.
Class* GetArrayClass(Class* elementClass, int32_t rank);
// The constructed instance of a generic definition for the given type arguments: found, or made
// once by define (which builds it with ClassBuilder::GenericInstanceOf).
typedef Class* (*GenericInstanceDefinition)(Class* definition, const std::vector<Class*>& arguments);
Class* GetGenericInstance(Class* definition, const std::vector<Class*>& arguments, GenericInstanceDefinition define);
// The method a call on object resolves to: its override, or its implementation of an
// interface method; the method itself when it is not virtual.
const Method* GetVirtualMethod(const Class* objectClass, const Method* method);
// Runs the static constructor of a class once; other threads wait for it to finish, and the
// thread running it passes straight through.
void RunClassConstructor(Class* klass);

class ClassBuilder
{
public:
    ClassBuilder(Image& image, const char* namespaze, const char* name, uint32_t instanceSize);
    // Adds members to a class that is done already; only for classes that nothing derives from
    // (their virtual table is laid out again).
    explicit ClassBuilder(Class* existing);

    ClassBuilder& Parent(Class* parent);
    ClassBuilder& Flags(uint32_t flags);
    ClassBuilder& Abstract();
    ClassBuilder& Sealed();
    ClassBuilder& Interface();
    ClassBuilder& Implements(Class* interfaceClass);
    // A value type whose boxes hold valueSize bytes after the header.
    ClassBuilder& ValueType(uint32_t valueSize);
    ClassBuilder& Enum(Class* underlying);
    ClassBuilder& NestedIn(Class* outer);
    // An open generic class; with define, reflection can construct its instances
    // (MakeGenericClass).
    ClassBuilder& GenericDefinition(GenericInstanceDefinition define = nullptr);
    // A constructed generic class: named after its definition, not listed in the image.
    ClassBuilder& GenericInstanceOf(Class* definition, const std::vector<Class*>& arguments);
    // Instances hold no references, so they are allocated without scanning.
    ClassBuilder& PointerFree();
    ClassBuilder& TypeCodeOf(TypeCode code);
    ClassBuilder& Field(const char* name, const Type* type, int32_t offset,
                        uint16_t attributes = kFieldAttributePublic);
    ClassBuilder& StaticField(const char* name, const Type* type, void* address,
                              uint16_t attributes = kFieldAttributePublic | kFieldAttributeStatic);
    ClassBuilder& Method(const char* name, InvokerFunction invoker, const Type* returnType,
                         std::initializer_list<Parameter> parameters, uint16_t flags = kMethodAttributePublic,
                         void* code = nullptr);
    // Marks the last method added as an open generic method.
    ClassBuilder& GenericMethod();
    ClassBuilder& Attribute(Class* attributeClass, void (*initialize)(Object*) = nullptr);
    ClassBuilder& MethodAttribute(Class* attributeClass, void (*initialize)(Object*) = nullptr);
    ClassBuilder& FieldAttribute(Class* attributeClass, void (*initialize)(Object*) = nullptr);
    ClassBuilder& ClassConstructor(void (*constructor)());
    ClassBuilder& Finalizer(void (*finalizer)(Object*));
    // The record being built: other classes may name it before it is done.
    Class* GetClass() const { return m_Class; }
    // Lays out the virtual table and adds the class to its image.
    Class* Done();

private:
    Class* m_Class;
    Image& m_Image;
    bool m_Extending = false;
};
} // namespace osk
