/*
 * Defines script and attribute classes at run time, so that tests can look up methods, attributes
 * and inheritance on known shapes. Two functions fill the images: one the core module, the other
 * the physics module, and both are hooked in by the static registrations near the end. Parents and
 * attribute classes are passed as class pointers, so each must be defined before the classes that
 * name it. Attribute values come from small callbacks that write into the attribute object. Tests
 * then fetch the results by name through TestClass and EngineClass.
 */
#include "Runtime/Managed/Tests/ScriptCacheTestClasses.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"

namespace cachetests
{
namespace
{
using managertests::EngineObject;
using managertests::RequireComponentObject;

// Native layout of the attribute object. Its size and the offset of m_Order are handed to the
// class builder, so the field's type here must stay in step with the int32 type declared there.
struct DefaultExecutionOrderObject : osk::Object
{
    int32_t m_Order;
};
OSK_SCRIPT_CLASS(DefaultExecutionOrderObject);

void OrderMinus50(osk::Object* attribute)
{
    static_cast<DefaultExecutionOrderObject*>(attribute)->m_Order = -50;
}

// Stores the type object of a class in a reference slot. The slot lies inside a managed object, so
// the write goes through osk::StoreReference instead of a plain assignment.
void SetType(osk::Object** slot, osk::Class* klass)
{
    osk::StoreReference(slot, static_cast<osk::Object*>(osk::GetTypeObject(klass)));
}

// The lookup sits in this callback and not in DefineCacheTestClasses because Rigidbody belongs to
// the physics module, which is defined after the core module.
void RequireRigidbody(osk::Object* attribute)
{
    SetType(&static_cast<RequireComponentObject*>(attribute)->m_Type0,
            managertests::FindTestClass(managertests::kPhysicsModuleImage, "TevraEngine", "Rigidbody"));
}

// Fills the first and third slots and leaves m_Type1 alone. Code that stopped at the first empty
// slot would find Transform but miss GameObject.
void RequireTransformAndGameObject(osk::Object* attribute)
{
    auto* require = static_cast<RequireComponentObject*>(attribute);
    SetType(&require->m_Type0, EngineClass("Transform"));
    SetType(&require->m_Type2, EngineClass("GameObject"));
}

void MethodOnlyMultipleNotInherited(osk::Object* attribute)
{
    auto* usage = static_cast<osk::AttributeUsageAttribute*>(attribute);
    usage->m_attributeTarget = 0x40;
    usage->m_allowMultiple = true;
    usage->m_inherited = false;
}

// Defines a class with no methods or attributes of its own, so whatever a test finds on it comes
// from the parent. The parent need not be a behaviour: NotABehaviour passes the engine's Object
// class.
osk::Class* Behaviour(osk::Image& image, const char* name, osk::Class* parent)
{
    return osk::ClassBuilder(image, kNamespace, name, sizeof(EngineObject)).Parent(parent).Done();
}

void DefineCacheTestClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* intType = osk::ByVal(c.int32);
    const osk::Type* objectType = osk::ByVal(c.object);
    const osk::Type* enumerator =
        osk::ByVal(osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator"));
    const osk::Type* floats = osk::ByVal(osk::GetArrayClass(c.single, 1));
    osk::Class* engineObject = EngineClass("Object");
    osk::Class* scriptBehaviour = EngineClass("ScriptBehaviour");

    osk::ClassBuilder(image, "TevraEngine", "DisallowMultipleComponent", sizeof(osk::Object))
        .Parent(c.attribute)
        .Sealed()
        .Done();
    osk::Class* defaultOrder =
        osk::ClassBuilder(image, "TevraEngine", "DefaultExecutionOrder", sizeof(DefaultExecutionOrderObject))
            .Parent(c.attribute)
            .Field("m_Order", intType, osk::OffsetOf(&DefaultExecutionOrderObject::m_Order))
            .Done();
    // Relies on Done having already added the class to the image, although the image is still
    // being filled.
    osk::Class* disallow = osk::FindClass(&image, "TevraEngine", "DisallowMultipleComponent");
    osk::Class* require = EngineClass("RequireComponent");

    // Update has a parameter here, while OnDisable has the plain form, so one class holds both
    // kinds.
    osk::ClassBuilder(image, kNamespace, "TakesParameter", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .Method("Update", nullptr, voidType, {{"frame", intType}})
        .Method("OnDisable", nullptr, voidType, {})
        .Done();
    osk::ClassBuilder(image, kNamespace, "AwakeCoroutine", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .Method("Awake", nullptr, enumerator, {})
        .Method("OnEnable", nullptr, enumerator, {})
        .Done();
    // Derived defines Update again but not LateUpdate, so a search starting at Derived finds its
    // own Update and has to go on to Base for LateUpdate.
    osk::Class* base = osk::ClassBuilder(image, kNamespace, "Base", sizeof(EngineObject))
                           .Parent(scriptBehaviour)
                           .Method("Update", nullptr, voidType, {})
                           .Method("LateUpdate", nullptr, voidType, {})
                           .Done();
    osk::ClassBuilder(image, kNamespace, "Derived", sizeof(EngineObject))
        .Parent(base)
        .Method("Update", nullptr, voidType, {})
        .Done();
    // The two methods differ only in their parameters, so the order of these Method calls matters:
    // the version without parameters has to be added first.
    osk::ClassBuilder(image, kNamespace, "FirstWins", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .Method("Update", nullptr, voidType, {})
        .Method("Update", nullptr, voidType, {{"frame", intType}})
        .Done();
    // Counterpart of ObjectParameters: one parameter too many for OnRenderImage, and a string
    // where the other class has an int for the channels.
    osk::ClassBuilder(image, kNamespace, "WrongFilters", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .Method("OnRenderImage", nullptr, voidType, {{"a", objectType}, {"b", objectType}, {"c", objectType}})
        .Method("OnAudioFilterRead", nullptr, voidType, {{"data", floats}, {"channels", osk::ByVal(c.string)}})
        .Done();
    // OnCollisionEnter takes a plain object here, so the class needs no Collision type and can
    // stay in the core image.
    osk::ClassBuilder(image, kNamespace, "ObjectParameters", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .Method("OnRenderImage", nullptr, voidType, {{"source", objectType}, {"destination", objectType}})
        .Method("OnAudioFilterRead", nullptr, voidType, {{"data", floats}, {"channels", intType}})
        .Method("OnCollisionEnter", nullptr, voidType, {{"collision", objectType}})
        .Done();
    osk::ClassBuilder(image, kNamespace, "AbstractBehaviour", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .Abstract()
        .Method("Update", nullptr, voidType, {})
        .Done();
    // The suffix `1 is the runtime's usual mark for one type parameter. It is part of the name, so
    // a lookup has to include it.
    osk::ClassBuilder(image, kNamespace, "GenericBehaviour`1", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .GenericDefinition()
        .Method("Update", nullptr, voidType, {})
        .Done();
    osk::ClassBuilder(image, kNamespace, "Asset", sizeof(EngineObject))
        .Parent(EngineClass("ScriptableObject"))
        .Method("OnEnable", nullptr, voidType, {})
        .Done();
    Behaviour(image, "NotABehaviour", engineObject);

    // The callback gives the attribute an order of -50. OrderedChild carries no attribute itself,
    // so an order found for it can only be inherited.
    osk::Class* ordered = osk::ClassBuilder(image, kNamespace, "Ordered", sizeof(EngineObject))
                              .Parent(scriptBehaviour)
                              .Attribute(defaultOrder, &OrderMinus50)
                              .Done();
    Behaviour(image, "OrderedChild", ordered);

    // No callback is passed, as this attribute has no fields. The two classes below put one and
    // then two inheritance steps between a class and the attribute.
    osk::Class* disallowed = osk::ClassBuilder(image, kNamespace, "Disallowed", sizeof(EngineObject))
                                 .Parent(scriptBehaviour)
                                 .Attribute(disallow)
                                 .Done();
    osk::Class* disallowedChild = Behaviour(image, "DisallowedChild", disallowed);
    Behaviour(image, "DisallowedGrandChild", disallowedChild);

    osk::Class* needsBase = osk::ClassBuilder(image, kNamespace, "NeedsBase", sizeof(EngineObject))
                                .Parent(scriptBehaviour)
                                .Attribute(require, &RequireRigidbody)
                                .Done();
    // Needs has a RequireComponent of its own besides the one on NeedsBase. Collecting along the
    // parents gives Transform and GameObject from Needs and Rigidbody from NeedsBase.
    osk::ClassBuilder(image, kNamespace, "Needs", sizeof(EngineObject))
        .Parent(needsBase)
        .Attribute(require, &RequireTransformAndGameObject)
        .Done();
    Behaviour(image, "NeedsOnlyParent", needsBase);

    osk::Class* outer = Behaviour(image, "Outer", scriptBehaviour);
    osk::ClassBuilder(image, kNamespace, "Inner", sizeof(EngineObject)).Parent(scriptBehaviour).NestedIn(outer).Done();

    osk::ClassBuilder(image, kNamespace, "FreeAttribute", sizeof(osk::Object)).Parent(c.attribute).Done();
    // This attribute class carries an AttributeUsage itself. MethodAttributeChild has none, so its
    // usage has to be looked up on the parent.
    osk::Class* methodAttribute = osk::ClassBuilder(image, kNamespace, "MethodAttribute", sizeof(osk::Object))
                                      .Parent(c.attribute)
                                      .Attribute(c.attributeUsageAttribute, &MethodOnlyMultipleNotInherited)
                                      .Done();
    osk::ClassBuilder(image, kNamespace, "MethodAttributeChild", sizeof(osk::Object)).Parent(methodAttribute).Done();
    // MethodAttribute applies to the method added just before it, so Fire is annotated and Idle is
    // not; moving that call up by one would annotate Idle instead.
    osk::Class* annotated = osk::ClassBuilder(image, kNamespace, "Annotated", sizeof(EngineObject))
                                .Parent(scriptBehaviour)
                                .Method("Idle", nullptr, voidType, {})
                                .Method("Fire", nullptr, voidType, {})
                                .MethodAttribute(methodAttribute)
                                .Done();
    Behaviour(image, "AnnotatedChild", annotated);
}

// The classes whose messages take a Collision live with it in the physics module (defined after
// the core module).
void DefineCacheTestPhysicsClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* intType = osk::ByVal(c.int32);
    const osk::Type* boolType = osk::ByVal(c.boolean);
    const osk::Type* enumerator =
        osk::ByVal(osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator"));
    // Looked up in the image being filled, so Collision must have been defined there before this
    // function runs.
    const osk::Type* collision = osk::ByVal(osk::FindClass(&image, "TevraEngine", "Collision"));
    osk::Class* scriptBehaviour = EngineClass("ScriptBehaviour");
    const osk::Type* transform = osk::ByVal(EngineClass("Transform"));
    constexpr uint16_t kStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;

    // FixedUpdate is the one method given kStatic, and Start the one returning an enumerator, so a
    // single class mixes instance, static and coroutine forms.
    osk::ClassBuilder(image, kNamespace, "Plain", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .Method("Update", nullptr, voidType, {})
        .Method("Awake", nullptr, voidType, {})
        .Method("Start", nullptr, enumerator, {})
        .Method("Main", nullptr, voidType, {})
        .Method("OnDestroy", nullptr, voidType, {})
        .Method("FixedUpdate", nullptr, voidType, {}, kStatic)
        .Method("OnCollisionEnter", nullptr, voidType, {{"collision", collision}})
        .Method("OnApplicationPause", nullptr, voidType, {{"paused", boolType}})
        .Done();
    // OnCollisionEnter and OnApplicationPause repeat names from Plain with one change each:
    // Transform in place of Collision, and a bool by reference in place of one by value.
    osk::ClassBuilder(image, kNamespace, "WrongSignatures", sizeof(EngineObject))
        .Parent(scriptBehaviour)
        .Method("OnCollisionEnter", nullptr, voidType, {{"collision", transform}})
        .Method("OnApplicationPause", nullptr, voidType, {{"paused", osk::ByRef(c.boolean)}})
        .Method("OnApplicationFocus", nullptr, voidType, {{"focus", boolType}, {"again", boolType}})
        .Method("OnBecameVisible", nullptr, voidType, {{"camera", intType}})
        .Method("OnLevelWasLoaded", nullptr, voidType, {{"level", intType}})
        .Done();
}

// These objects are constructed during static initialization, which is how the two functions get
// registered; nothing in this file calls them directly.
osk::ImageRegistration s_CacheTestClasses(kImage, &DefineCacheTestClasses, 500);
osk::ImageRegistration s_CacheTestPhysicsClasses(managertests::kPhysicsModuleImage, &DefineCacheTestPhysicsClasses,
                                                 500);
} // namespace

// Searches the core image first and the physics image second. "Plain" misses in the first and is
// found in the second; a name present in both would give the core class.
osk::Class* TestClass(const char* name)
{
    if (osk::Class* klass = osk::FindClass(osk::FindImage(kImage), kNamespace, name))
        return klass;
    return osk::FindClass(osk::FindImage(managertests::kPhysicsModuleImage), kNamespace, name);
}

// Also used while kImage is still being filled, so at that point it can find only the engine
// classes added so far.
osk::Class* EngineClass(const char* name)
{
    return osk::FindClass(osk::FindImage(kImage), "TevraEngine", name);
}
} // namespace cachetests
