/*
 * Checks the scripting API layer against the running script runtime, using the classes of the
 * ApiTests.dll image and of the class library. Each test fetches classes by name through ApiClass
 * or Corlib, then compares what the API reports with the layouts, constants and return values of
 * the native image. Nothing here starts the runtime: the testing thread is expected to be attached
 * already. Some state outlasts the test that sets it, namely the record behind GetReceived and the
 * registered internal calls with their observer.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/ScriptingBackend/Oskrel/Tests/ApiTestImage.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Opens the assembly on each use; comparing the result with GetClassImage relies on getting the
// same pointer every time.
ScriptingImagePtr Image()
{
    return osk::OpenAssembly(osk::GetRootDomain(), api::kImageName);
}

// Gives null for an unknown name, so tests use it for expected misses as well.
ScriptingClassPtr ApiClass(const char* name)
{
    return Scripting::GetClassFromImage(Image(), "Api", name);
}

ScriptingClassPtr Corlib(const char* namespaze, const char* name)
{
    return Scripting::GetClassFromImage(Scripting::GetCorlibImage(), namespaze, name);
}
} // namespace

TEST(ScriptingApi, ClassesAreFoundByImageNamespaceAndName)
{
    ScriptingClassPtr dog = ApiClass("Dog");
    ASSERT_NE(nullptr, dog);
    EXPECT_STREQ("Dog", Scripting::GetClassName(dog));
    EXPECT_STREQ("Api", Scripting::GetClassNamespace(dog));
    EXPECT_EQ(Image(), Scripting::GetClassImage(dog));
    EXPECT_STREQ("ApiTests.dll", Scripting::GetClassAssemblyName(dog));
    // Three ways to miss, each answered with null: an unknown name, the right name in another
    // namespace, and a null image.
    EXPECT_EQ(nullptr, ApiClass("Cat"));
    EXPECT_EQ(nullptr, Scripting::GetClassFromImage(Image(), "Other", "Dog"));
    EXPECT_EQ(nullptr, Scripting::GetClassFromImage(nullptr, "Api", "Dog"));
    EXPECT_NE(nullptr, Corlib("System", "String"));
    bool listed = false;
    for (int32_t i = 0; i < Scripting::GetImageClassCount(Image()); ++i)
        listed = listed || Scripting::GetImageClass(Image(), i) == dog;
    EXPECT_TRUE(listed);
    // Valid indices end at the count minus one; the count itself gives null.
    EXPECT_EQ(nullptr, Scripting::GetImageClass(Image(), Scripting::GetImageClassCount(Image())));
}

TEST(ScriptingApi, ClassQueries)
{
    ScriptingClassPtr animal = ApiClass("Animal");
    ScriptingClassPtr dog = ApiClass("Dog");
    ScriptingClassPtr color = ApiClass("Color");
    EXPECT_EQ(animal, Scripting::GetParentClass(dog));
    EXPECT_EQ(nullptr, Scripting::GetParentClass(Corlib("System", "Object")));
    EXPECT_EQ(nullptr, Scripting::GetDeclaringClass(dog));
    // Kennel is the nested type found here. Dog derives from Animal but is not declared inside it,
    // hence its null declaring class above.
    Scripting::TempAllocVector<ScriptingClassPtr> nested;
    Scripting::GetNestedTypes(animal, nested);
    ASSERT_EQ(1u, nested.size());
    EXPECT_EQ(animal, Scripting::GetDeclaringClass(nested[0]));
    EXPECT_TRUE(Scripting::IsSubclassOf(dog, animal));
    // A class counts as its own parent in this query.
    EXPECT_TRUE(Scripting::ClassHasParent(dog, dog));
    EXPECT_FALSE(Scripting::ClassHasParent(animal, dog));
    // IsSubclassOf also accepts implemented interfaces, whereas ClassHasParent follows base
    // classes only; the same pair of classes gives opposite answers.
    EXPECT_TRUE(
        Scripting::IsSubclassOf(osk::GetListClass(Corlib("System", "Int32")), Corlib("System.Collections", "IList")));
    EXPECT_FALSE(
        Scripting::ClassHasParent(osk::GetListClass(Corlib("System", "Int32")), Corlib("System.Collections", "IList")))
        << "interfaces are not parents";
    EXPECT_TRUE(Scripting::IsValueType(ApiClass("Vector3")));
    EXPECT_FALSE(Scripting::IsValueType(dog));
    EXPECT_TRUE(Scripting::IsEnum(color));
    // The base type comes back as a type, so it is turned into a class before comparing. A class
    // that is not an enum has none.
    EXPECT_EQ(Corlib("System", "Int32"), Scripting::GetClassFromType(Scripting::GetEnumBaseType(color)));
    EXPECT_EQ(nullptr, Scripting::GetEnumBaseType(dog));
    EXPECT_TRUE(Scripting::IsInterface(Corlib("System.Collections", "IEnumerator")));
    EXPECT_TRUE(Scripting::IsAbstract(Corlib("System", "Array")));
    // Value types lie inline in an array, so a Vector3 takes 3 * 4 = 12 bytes. A Dog element is a
    // reference of 8 bytes, whatever the size of the object.
    EXPECT_EQ(12, Scripting::GetClassArrayElementSize(ApiClass("Vector3")));
    EXPECT_EQ(8, Scripting::GetClassArrayElementSize(dog));
    EXPECT_EQ(12, Scripting::GetArrayElementSize(Scripting::GetArrayClass(ApiClass("Vector3"), 1)));
    // The instance size includes the object header, as sizeof of the native struct does.
    EXPECT_EQ(static_cast<int32_t>(sizeof(api::Dog)), Scripting::GetClassInstanceSize(dog));
    ScriptingObjectPtr type = Scripting::GetSystemTypeObject(dog);
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(type, Scripting::GetSystemTypeObject(dog)) << "one type object per class";
    EXPECT_EQ(dog, Scripting::GetClassFromSystemType(type));
    EXPECT_EQ(nullptr, Scripting::GetSystemTypeObject(nullptr));
    EXPECT_EQ(nullptr, Scripting::GetClassFromSystemType(nullptr));
    Scripting::SetClassUserData(dog, &nested);
    // The user data is a slot inside the class itself, so it is read back at the class address
    // plus the published offset. The address of nested merely serves as a recognisable value.
    EXPECT_EQ(static_cast<void*>(&nested),
              *reinterpret_cast<void**>(reinterpret_cast<char*>(dog) + Scripting::GetClassUserDataOffset()));
}

TEST(ScriptingApi, FieldsAreFoundThroughTheParents)
{
    ScriptingClassPtr dog = ApiClass("Dog");
    // The search starts at Dog and finds the field in Animal; the field then reports Animal as its
    // class, not the class the search began with.
    ScriptingFieldPtr legs = Scripting::GetFieldByName(dog, "m_Legs");
    ASSERT_NE(nullptr, legs);
    EXPECT_EQ(ApiClass("Animal"), Scripting::GetFieldClass(legs));
    EXPECT_STREQ("m_Legs", Scripting::GetFieldName(legs));
    EXPECT_EQ(osk::OffsetOf(&api::Animal::m_Legs), Scripting::GetFieldOffset(legs));
    EXPECT_EQ(osk::kFieldAttributePublic, Scripting::GetFieldAttributes(legs));
    EXPECT_EQ(Corlib("System", "Int32"), Scripting::GetClassFromType(Scripting::GetFieldType(legs)));
    EXPECT_EQ(nullptr, Scripting::GetFieldByName(dog, "m_Tail"));
    Scripting::TempAllocVector<ScriptingFieldPtr> fields;
    Scripting::GetFields(dog, fields);
    ASSERT_EQ(1u, fields.size()) << "a class's own fields only";
    EXPECT_STREQ("m_Good", Scripting::GetFieldName(fields[0]));
    // The vector still holds m_Good from the call above. Animal's fields go behind it, so index 0
    // stays Dog's and index 1 is the first of Animal's.
    Scripting::GetFields(ApiClass("Animal"), fields);
    ASSERT_LE(2u, fields.size()) << "the fields are appended";
    EXPECT_EQ(fields[0], Scripting::GetFieldByName(dog, "m_Good"));
    EXPECT_EQ(ApiClass("Animal"), Scripting::GetFieldClass(fields[1]));
}

TEST(ScriptingApi, MethodsByNameCountAndFlags)
{
    ScriptingClassPtr dog = ApiClass("Dog");
    ScriptingClassPtr animal = ApiClass("Animal");
    EXPECT_EQ(1, Scripting::GetMethodParameterCount(Scripting::GetMethodByName(dog, "Fetch", 1)));
    EXPECT_EQ(2, Scripting::GetMethodParameterCount(Scripting::GetMethodByName(dog, "Fetch", 2)));
    EXPECT_EQ(nullptr, Scripting::GetMethodByName(dog, "Fetch", 3));
    // A count of -1 accepts any number of parameters, and the overload declared first wins.
    EXPECT_EQ(Scripting::GetMethodByName(dog, "Fetch", 1), Scripting::GetMethodByName(dog, "Fetch", -1));
    EXPECT_EQ(nullptr, Scripting::GetMethodByName(dog, "Sleep", -1)) << "this class only";
    EXPECT_EQ(nullptr, Scripting::GetMethodByNameOrNull(nullptr, "Fetch"));

    // One lookup on Dog, with the class expected to declare the method found.
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t flags;
        ScriptingClassPtr declaring; // null: not found
    } cases[] = {
        {"Fetch", -1, 0, dog},
        {"Sleep", -1, 0, animal},
        {"Sleep", -1, Scripting::kFindMethodThisClassOnly, nullptr},
        {"Count", -1, Scripting::kFindMethodInstanceOnly, nullptr},
        {"Count", -1, Scripting::kFindMethodStaticOnly, dog},
        {"Fetch", -1, Scripting::kFindMethodStaticOnly, nullptr},
        {"Fetch", -1, Scripting::kFindMethodParameterless, nullptr},
        {"Generic", -1, 0, nullptr},
        {"Speak", 0, Scripting::kFindMethodInstanceOnly, dog},
    };
    // Without flags the search climbs to the parents, so Sleep is found in Animal until
    // kFindMethodThisClassOnly stops it. Count is static and fails an instance-only search. Both
    // Fetch overloads take parameters and fail the parameterless one. Generic is declared on Dog,
    // yet is passed over as a generic method.
    for (const Case& test : cases)
    {
        ScriptingMethodPtr method = Scripting::FindMethod(dog, test.name, test.count, test.flags);
        // GetMethodClass answers null for a null method, so a miss compares equal to a null
        // declaring class.
        EXPECT_EQ(test.declaring, Scripting::GetMethodClass(method)) << test.name << " flags " << test.flags;
    }
    // The third argument is a set of flags here, not a parameter count.
    EXPECT_EQ(animal, Scripting::GetMethodClass(Scripting::FindMethodInHierarchy(dog, "Sleep", 0)));
    EXPECT_EQ(nullptr, Scripting::FindMethodInHierarchy(dog, "Sleep", Scripting::kFindMethodThisClassOnly));
    // The search runs from Dog up to Animal without looking into Animal itself: Sleep, declared
    // there, is missed, while Dog's own Speak is found.
    EXPECT_EQ(nullptr, Scripting::FindMethodBelow("Sleep", dog, animal));
    EXPECT_EQ(dog, Scripting::GetMethodClass(Scripting::FindMethodBelow("Speak", dog, animal)));
    // Derived is not a generic definition and is returned as it is, although its parent is one.
    // For the definition itself the answer is Object.
    EXPECT_EQ(ApiClass("Derived"), Scripting::SkipGenericDefinitions(ApiClass("Derived"), nullptr));
    EXPECT_EQ(Corlib("System", "Object"),
              Scripting::SkipGenericDefinitions(ApiClass("GenericBase`1"), Corlib("System", "Object")));

    int visited = 0;
    // The iterator starts as null and carries the position between calls; a null method ends the
    // walk. Both ways of listing must agree on the number of methods.
    void* iterator = nullptr;
    while (Scripting::IterateMethods(dog, &iterator) != nullptr)
        ++visited;
    Scripting::TempAllocVector<ScriptingMethodPtr> methods;
    Scripting::GetMethods(dog, methods);
    EXPECT_EQ(static_cast<int>(methods.size()), visited);

    ScriptingMethodPtr everything = Scripting::GetMethodByNameOrNull(ApiClass("Calls"), "Everything");
    EXPECT_FALSE(Scripting::IsInstanceMethod(everything));
    // Twelve parameters have the indices 0 to 11. The last is the out parameter, and 12 is already
    // past the end and gives null.
    ScriptingTypePtr out = Scripting::GetMethodParameterType(everything, 11);
    EXPECT_TRUE(Scripting::IsTypeByRef(out));
    EXPECT_TRUE(Scripting::IsTypeOut(out));
    EXPECT_FALSE(Scripting::IsTypeOut(Scripting::GetMethodParameterType(everything, 0)));
    EXPECT_EQ(nullptr, Scripting::GetMethodParameterType(everything, 12));
    // The name is runtime memory that the caller has to give back with FreeRuntimeMemory. The
    // trailing ampersand marks the by-reference type.
    char* name = Scripting::GetTypeName(out);
    EXPECT_STREQ("System.Int32&", name);
    Scripting::FreeRuntimeMemory(name);
    EXPECT_EQ(osk::kTypeI4, Scripting::GetTypeCode(Scripting::GetMethodReturnType(everything)));
    EXPECT_EQ(osk::kTypeValueType, Scripting::GetTypeCode(Scripting::GetClassType(ApiClass("Vector3"))));
    EXPECT_EQ(osk::kTypeClass, Scripting::GetTypeCode(Scripting::GetClassType(dog)));
    // For an array type the answer is the class of its elements, not the array class.
    EXPECT_EQ(dog, Scripting::GetTypeClassOrElementClass(Scripting::GetClassType(Scripting::GetArrayClass(dog, 1))));
}

TEST(ScriptingApi, VirtualOverrideIsFoundForTheObject)
{
    ScriptingObjectPtr dog = Scripting::NewObject(ApiClass("Dog"));
    // The method is taken from Animal on purpose: resolving it against a Dog object has to lead to
    // the override. Speak reads no fields, so the dog's constructor need not run.
    ScriptingMethodPtr speak = Scripting::GetMethodByName(ApiClass("Animal"), "Speak", 0);
    ScriptingMethodPtr resolved = Scripting::GetVirtualMethod(dog, speak);
    EXPECT_EQ(ApiClass("Dog"), Scripting::GetMethodClass(resolved));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingStringPtr said =
        static_cast<ScriptingStringPtr>(Scripting::InvokeMethod(resolved, dog.Get(), nullptr, &exception));
    EXPECT_EQ("Woof", Scripting::ScriptingStringToCoreString(said));
    ScriptingMethodPtr sleep = Scripting::GetMethodByName(ApiClass("Animal"), "Sleep", 0);
    EXPECT_EQ(sleep, Scripting::GetVirtualMethod(dog, sleep)) << "a non-virtual method is itself";
}

TEST(ScriptingApi, GenericCollectionsAreRecognised)
{
    ScriptingClassPtr ints = osk::GetListClass(Corlib("System", "Int32"));
    EXPECT_TRUE(Scripting::IsGenericList(ints));
    EXPECT_TRUE(Scripting::IsGenericInstance(ints));
    // The open definition counts as a generic list just as an instance such as a list of Int32
    // does; a dictionary does not.
    EXPECT_TRUE(Scripting::IsGenericList(Corlib("System.Collections.Generic", "List`1")));
    EXPECT_TRUE(Scripting::IsGenericTypeDefinition(Corlib("System.Collections.Generic", "List`1")));
    EXPECT_FALSE(Scripting::IsGenericList(ApiClass("Dog")));
    EXPECT_FALSE(Scripting::IsGenericList(osk::GetDictionaryClass(ApiClass("Dog"), ApiClass("Dog"))));
    EXPECT_TRUE(Scripting::IsGenericDictionary(osk::GetDictionaryClass(ApiClass("Dog"), ApiClass("Dog"))));
    ScriptingFieldPtr items = Scripting::GetListItemsField(ints);
    ASSERT_NE(nullptr, items);
    // The items field sits directly behind the 16-byte object header.
    EXPECT_EQ(16, Scripting::GetFieldOffset(items));
    EXPECT_EQ(nullptr, Scripting::GetListItemsField(ApiClass("Dog")));
}

TEST(ScriptingApi, AttributesOfClassesMethodsAndFields)
{
    ScriptingClassPtr marker = ApiClass("MarkerAttribute");
    ScriptingClassPtr dog = ApiClass("Dog");
    EXPECT_TRUE(Scripting::ClassHasAttribute(dog, marker));
    // Asking for a base class of the attribute also matches, since MarkerAttribute derives from
    // System.Attribute.
    EXPECT_TRUE(Scripting::ClassHasAttribute(dog, Corlib("System", "Attribute")));
    EXPECT_FALSE(Scripting::ClassHasAttribute(ApiClass("Animal"), marker));
    EXPECT_TRUE(Scripting::MethodHasAttribute(Scripting::GetMethodByName(dog, "Speak", 0), marker));
    EXPECT_FALSE(Scripting::MethodHasAttribute(Scripting::GetMethodByName(dog, "Fetch", 1), marker));
    EXPECT_TRUE(Scripting::FieldHasAttribute(Scripting::GetFieldByName(dog, "m_Good"), marker));
    // Found through Dog but declared by Animal, where the field carries no marker.
    EXPECT_FALSE(Scripting::FieldHasAttribute(Scripting::GetFieldByName(dog, "m_Legs"), marker));

    ScriptingCustomAttrInfoPtr info = Scripting::GetClassCustomAttributes(dog);
    ASSERT_NE(nullptr, info);
    // A class without attributes gives null instead of an empty info.
    EXPECT_EQ(nullptr, Scripting::GetClassCustomAttributes(ApiClass("Animal")));
    EXPECT_TRUE(Scripting::HasCustomAttribute(info, marker));
    api::Marker* attribute = static_cast<api::Marker*>(Scripting::GetCustomAttribute(info, marker).Get());
    ASSERT_NE(nullptr, attribute);
    // The value is set by the initializer registered with Dog's marker, so this shows that it ran
    // on the new attribute object.
    EXPECT_EQ(3, attribute->value);
    ScriptingArrayPtr all = Scripting::ConstructCustomAttributes(info);
    EXPECT_EQ(1u, Scripting::GetArrayLength(all));
    EXPECT_EQ(marker, Scripting::GetObjectClass(*Scripting::GetObjectArrayElementPtr(all, 0)));
    // Freed only after the last query that reads through info.
    Scripting::FreeCustomAttributes(info);
    EXPECT_NE(nullptr, Scripting::GetMethodCustomAttributes(Scripting::GetMethodByName(dog, "Speak", 0)));
}

TEST(ScriptingApi, ObjectsArraysAndConstructors)
{
    ScriptingObjectPtr dog = Scripting::NewObject(ApiClass("Dog"));
    ASSERT_NE(nullptr, dog);
    // A new object has zeroed fields; 4 legs appear only once the constructor has run.
    EXPECT_EQ(0, static_cast<api::Dog*>(dog.Get())->m_Legs) << "the constructor is not run";
    Scripting::RunDefaultConstructor(dog);
    EXPECT_EQ(4, static_cast<api::Dog*>(dog.Get())->m_Legs);
    // A null object is accepted and ignored, and a null class below gives a null object.
    Scripting::RunDefaultConstructor(nullptr);
    EXPECT_EQ(nullptr, Scripting::NewObject(nullptr));
    EXPECT_EQ(ApiClass("Dog"), Scripting::GetObjectClass(dog));

    int32_t value = 41;
    ScriptingObjectPtr boxed = osk::Box(Corlib("System", "Int32"), &value);
    EXPECT_EQ(41, *static_cast<int32_t*>(Scripting::UnboxObject(boxed)));
    // Unboxing returns the address of the value inside the box, right behind the 16-byte header,
    // not a copy.
    EXPECT_EQ(reinterpret_cast<char*>(boxed.Get()) + 16, Scripting::UnboxObject(boxed));

    ScriptingArrayPtr vectors = Scripting::NewArray(ApiClass("Vector3"), 12, 3);
    EXPECT_EQ(3u, Scripting::GetArrayLength(vectors));
    EXPECT_EQ(0u, Scripting::GetArrayLength(nullptr));
    // Elements start 32 bytes into the array, and element 2 lies 2 * 12 = 24 bytes further on.
    EXPECT_EQ(reinterpret_cast<char*>(vectors.Get()) + 32 + 24, Scripting::GetArrayElementPtr(vectors, 2, 12));
    // Elements of a class type are references, hence the size of 8.
    ScriptingArrayPtr dogs = Scripting::NewArray(ApiClass("Dog"), 8, 2);
    Scripting::SetArrayObjectElement(dogs, 1, dog);
    // Collects between the store and the check: the element must still be the same object
    // afterwards, and the slot never written must still be null.
    Scripting::GCCollect();
    EXPECT_EQ(dog, *Scripting::GetObjectArrayElementPtr(dogs, 1));
    EXPECT_EQ(nullptr, *Scripting::GetObjectArrayElementPtr(dogs, 0));
    EXPECT_EQ(nullptr, Scripting::NewArray(ApiClass("Dog"), 8, -1)) << "a raising allocation gives null";
}

TEST(ScriptingApi, StringsConvertBothWays)
{
    EXPECT_EQ("", Scripting::ScriptingStringToCoreString(ScriptingStringPtr(nullptr)));
    EXPECT_EQ("", Scripting::ScriptingStringToCoreString(Scripting::NewStringUtf8("")));
    // Counted in UTF-16 units this is 7 for the first word with its comma and space, 2 for the
    // Chinese characters, 1 for the space and 2 for the emoji, 12 in all.
    const char* text = "Grüße, 世界 \xF0\x9F\x98\x80";
    ScriptingStringPtr string = Scripting::NewStringUtf8(text);
    EXPECT_EQ(12, string->length) << "UTF-16 units, the emoji as a surrogate pair";
    EXPECT_EQ(text, Scripting::ScriptingStringToCoreString(&string));
    // The length counts UTF-8 bytes, not characters: G and r take one each and the umlaut two, so
    // 4 bytes give three characters.
    EXPECT_EQ("Grü", Scripting::ScriptingStringToCoreString(Scripting::NewStringUtf8WithLength(text, 4)));
    // Either side of the stack scratch limit (499 units).
    for (size_t length : {499u, 500u, 5000u})
    {
        // Ends in a character of one UTF-16 unit but two UTF-8 bytes. For 499 that is 498 + 1 =
        // 499 units and 500 bytes, so a result buffer sized by units alone would be too small.
        std::string long_text(length - 1, 'x');
        long_text += "\xC3\xA9";
        core::string converted = Scripting::ScriptingStringToCoreString(Scripting::NewStringUtf8(long_text.c_str()));
        // Built from pointer and size, so a wrong length fails the comparison too.
        EXPECT_EQ(long_text, std::string(converted.c_str(), converted.size()));
    }
}

TEST(ScriptingApi, InvocationWithTwelveArgumentsOfEveryKind)
{
    ScriptingMethodPtr everything = Scripting::GetMethodByName(ApiClass("Calls"), "Everything", 12);
    ASSERT_NE(nullptr, everything);
    bool boolean = true;
    int32_t integer = 21;
    float single = 2.5f;
    ScriptingStringPtr text = Scripting::NewStringUtf8("text");
    ScriptingObjectPtr object = Scripting::NewObject(ApiClass("Dog"));
    api::Vector3 vector = {1.0f, 2.0f, 3.0f};
    ScriptingArrayPtr array = Scripting::NewArray(Corlib("System", "Int32"), 4, 5);
    int32_t color = 2;
    // Needs more than 32 bits, as does the unsigned maximum below, so a truncated argument would
    // not compare equal.
    int64_t int64 = -(INT64_C(1) << 40);
    intptr_t pointer = 0x1234;
    uint64_t uint64 = UINT64_MAX;
    int32_t out = 0;
    // Values are passed as pointers to them, references as the object pointer itself, with no
    // further level. The out argument is the address of the variable that receives the result.
    void* arguments[12] = {&boolean,    &integer, &single, text.Get(), object.Get(), &vector,
                           array.Get(), &color,   &int64,  &pointer,   &uint64,      &out};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = Scripting::InvokeMethod(everything, nullptr, arguments, &exception);
    ASSERT_EQ(nullptr, exception);
    // The int32 result comes back boxed: 21 * 2 = 42.
    EXPECT_EQ(42, *static_cast<int32_t*>(Scripting::UnboxObject(result)));
    const api::Received& r = api::GetReceived();
    EXPECT_TRUE(r.boolean);
    EXPECT_EQ(21, r.integer);
    EXPECT_EQ(2.5f, r.single);
    EXPECT_EQ("text", r.text);
    EXPECT_EQ(ApiClass("Dog"), r.objectClass);
    // The last component is checked because it is the one lost if fewer than 12 bytes are copied.
    EXPECT_EQ(3.0f, r.vector.z);
    EXPECT_EQ(5u, r.arrayLength);
    EXPECT_EQ(2, r.color);
    EXPECT_EQ(int64, r.int64);
    EXPECT_EQ(0x1234, r.pointer);
    EXPECT_EQ(UINT64_MAX, r.uint64);
    EXPECT_EQ(99, out) << "the out parameter is written through its pointer";
}

TEST(ScriptingApi, EscapedExceptionIsCaptured)
{
    ScriptingMethodPtr fail = Scripting::GetMethodByName(ApiClass("Calls"), "Fail", 1);
    void* arguments[] = {Scripting::NewStringUtf8("broken").Get()};
    ScriptingExceptionPtr exception = nullptr;
    // A raising method gives a null result and hands its exception to the caller's variable.
    EXPECT_EQ(nullptr, Scripting::InvokeMethod(fail, nullptr, arguments, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(Corlib("System", "InvalidOperationException"), Scripting::GetObjectClass(exception));
    EXPECT_EQ("broken", Scripting::ScriptingStringToCoreString(static_cast<osk::Exception*>(exception.Get())->message));

    // The converting form takes boxed values and checks the count.
    ScriptingMethodPtr fetch = Scripting::GetMethodByName(ApiClass("Dog"), "Fetch", 1);
    ScriptingObjectPtr dog = Scripting::NewObject(ApiClass("Dog"));
    Scripting::RunDefaultConstructor(dog);
    int32_t times = 3;
    // With conversion switched on, a value argument is a boxed object instead of a raw pointer to
    // the value.
    void* boxed[] = {osk::Box(Corlib("System", "Int32"), &times)};
    // The variable still holds the exception from Fail, so the null check that follows also shows
    // that a successful call clears it.
    ScriptingObjectPtr result = Scripting::InvokeMethod(fetch, dog.Get(), boxed, &exception, true, 1);
    ASSERT_EQ(nullptr, exception);
    // The 4 legs set by the constructor times 3; without the RunDefaultConstructor call this would
    // be 0.
    EXPECT_EQ(12, *static_cast<int32_t*>(Scripting::UnboxObject(result)));
}

TEST(ScriptingApi, NullMethodIsRefusedWithALogEntry)
{
    // Created before the call so that its log entry is captured.
    LogCapture capture;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, Scripting::InvokeMethod(nullptr, nullptr, nullptr, &exception));
    // Refusing the call raises no script exception; the null result and the log entry are the only
    // signs of it.
    EXPECT_EQ(nullptr, exception);
    EXPECT_TRUE(capture.Contains("Failed to call function because it was null")) << capture.Text();
}

namespace
{
// Kept outside the test because the observer is a plain function with no user pointer to carry
// state.
std::vector<std::string> s_Observed;
void Observe(const char* name, const void*)
{
    s_Observed.push_back(name);
}
int32_t Seven()
{
    return 7;
}
} // namespace

TEST(ScriptingApi, InternalCallsPassTheObserversFirst)
{
    Scripting::RegisterInternalCall("Api.Native::Before", &Seven);
    // Registered without a parameter list but looked up with one. The lookup further down succeeds
    // with System.Int32 although Seven takes no argument, so the signature plays no part in the
    // match.
    EXPECT_EQ(reinterpret_cast<const void*>(&Seven), osk::FindInternalCall("Api.Native::Before()"));
    // Observers see only registrations made after they are added; the earlier one is not reported
    // to them later.
    EXPECT_TRUE(s_Observed.empty());
    Scripting::AddInternalCallObserver(&Observe);
    Scripting::RegisterInternalCall("Api.Native::After", &Seven);
    EXPECT_EQ(std::vector<std::string>{"Api.Native::After"}, s_Observed);
    EXPECT_EQ(reinterpret_cast<const void*>(&Seven), osk::FindInternalCall("Api.Native::After(System.Int32)"));
}

TEST(ScriptingApi, IncrementalCollectionWithinABudget)
{
    ASSERT_TRUE(Scripting::GCIsIncremental());
    // Remembered because a collection with a budget may change the slice while it runs; it has to
    // be back afterwards.
    const int64_t slice = Scripting::GCGetMaxTimeSlice();
    EXPECT_TRUE(Scripting::CollectIncremental(0)) << "no budget: work is left";
    EXPECT_EQ(slice, Scripting::GCGetMaxTimeSlice());
    // Nothing keeps these objects, which gives the collector garbage to work on.
    for (int i = 0; i < 20000; ++i)
        Scripting::NewObject(ApiClass("Dog"));
    // A generous budget lets the collection run to its end.
    bool more = true;
    // The limit on rounds turns a collection that never finishes into a failed check instead of a
    // hang.
    for (int round = 0; round < 1000 && more; ++round)
        more = Scripting::CollectIncremental(INT64_C(1000000000));
    EXPECT_FALSE(more);
    EXPECT_EQ(slice, Scripting::GCGetMaxTimeSlice()) << "the slice is restored";
}

TEST(ScriptingApi, LivenessReportsReachableObjectsOfTheClass)
{
    ScriptingObjectPtr dog = Scripting::NewObject(ApiClass("Dog"));
    // Needed for the result: the constructor stores the name string, and without it there would be
    // no string to find.
    Scripting::RunDefaultConstructor(dog);
    ScriptingArrayPtr dogs = Scripting::NewArray(ApiClass("Dog"), 8, 3);
    Scripting::SetArrayObjectElement(dogs, 0, dog);
    // The same dog sits in slots 0 and 2 while slot 1 stays null, so the walk meets both a
    // repeated object and an empty element.
    Scripting::SetArrayObjectElement(dogs, 2, dog);
    std::vector<ScriptingObjectPtr> found;
    osk::LivenessState* state = Scripting::LivenessBegin(
        Corlib("System", "String"), 1,
        [](ScriptingObjectPtr* objects, int32_t count, void* user)
        {
            // Objects arrive in batches of count, so each batch is appended to what is already
            // there.
            auto* out = static_cast<std::vector<ScriptingObjectPtr>*>(user);
            out->insert(out->end(), objects, objects + count);
        },
        &found, nullptr, nullptr);
    // The walk goes from the array to the dog and on to its name. The dog is reachable too, but is
    // not reported because the filter class is String.
    Scripting::LivenessFromRoot(dogs, state);
    Scripting::LivenessEnd(state);
    ASSERT_EQ(1u, found.size()) << "the one name string, reached twice";
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(static_cast<api::Dog*>(dog.Get())->m_Name), found[0]);
}

TEST(ScriptingApi, ThreadsAttachToTheDomain)
{
    EXPECT_TRUE(Scripting::IsThreadAttached());
    EXPECT_EQ(osk::GetRootDomain(), Scripting::GetDomain());
    // Both start with the opposite of the expected value, so the checks fail if the thread does
    // not set them.
    bool before = true;
    bool after = false;
    std::thread thread(
        [&]
        {
            before = Scripting::IsThreadAttached();
            ScriptingThreadPtr attached = Scripting::AttachThread(Scripting::GetDomain());
            after = Scripting::IsThreadAttached() && attached->domain == Scripting::GetDomain();
            // Undoes the attachment on the same thread before it ends.
            osk::DetachCurrentThread();
        });
    // The flags are read only after the join, which makes the other thread's writes visible
    // without further locking.
    thread.join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
}
