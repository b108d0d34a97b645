// The class library's reflection lookups: methods by binding flags and parameter types, types by
// assembly-qualified names, constructed generic classes, constructors, and delegates created,
// combined and removed.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace
{
constexpr const char* kImage = "ReflectionTests.dll";
constexpr uint16_t kPrivate = osk::kMethodAttributePrivate;
constexpr uint16_t kPublic = osk::kMethodAttributePublic;
// Methods with this attribute are found from a derived class when non-public ones are asked for,
// unlike those marked kPrivate.
constexpr uint16_t kFamily = 0x4;
constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
// Leaves out both the static and the declared-only flag, so a lookup with it skips static methods
// and goes on to the base classes.
constexpr int32_t kListenerFlags = osk::kBindingInstance | osk::kBindingPublic | osk::kBindingNonPublic;

// The native layout behind both Base and Derived, which are built with its size. The fields are
// used directly by the functions below, so the two must not diverge.
struct Recorder : osk::Object
{
    int32_t number;
    osk::String* text;
};
OSK_SCRIPT_CLASS(Recorder);

// Log that the invoked functions append to, shared by all tests of the fixture and emptied before
// each one.
std::vector<std::string> s_Calls;

void Nothing(Recorder*) {}
// Logs "number:value", so an entry tells which object was called and with what: recorder 3 with 5
// gives "3:5". Hidden, Guarded and Record all run this function and differ only in name, access
// and class.
void TakesInt(Recorder* self, int32_t value)
{
    s_Calls.push_back(std::to_string(self->number) + ":" + std::to_string(value));
}
// The body is empty because only the parameter type matters to the overload lookups; the same
// holds for the string variant.
void TakesObject(Recorder*, osk::Object*) {}
void TakesText(Recorder*, osk::String*) {}
void StaticTakesInt(int32_t value)
{
    s_Calls.push_back("static:" + std::to_string(value));
}
// Differs from TakesInt in its return type, which is what makes Answer unfit for a delegate that
// returns nothing.
int32_t ReturnsInt(Recorder*, int32_t value)
{
    return value;
}
// A negative number raises before either field is written, which gives the tests a constructor
// that fails on demand. A null text is accepted.
void Construct(Recorder* self, int32_t number, osk::String* text)
{
    if (number < 0)
        osk::RaiseInvalidOperationException("negative");
    self->number = number;
    osk::StoreReference(&self->text, text);
}

// Filled in by DefineReflectionImage and null until it has run, which is what the fixture checks
// for.
osk::Class* s_Base = nullptr;
osk::Class* s_Derived = nullptr;
osk::Class* s_Nested = nullptr;
osk::Class* s_IntAction = nullptr;

// The order matters: Base must exist before Derived names it as parent and before Inner is nested
// in it. The methods are spread over the two classes so that a lookup can find an overload in
// either, be stopped by access, or fail on the signature.
void DefineReflectionImage(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    const osk::Type* i = osk::ByVal(c.int32);
    s_Base = osk::ClassBuilder(image, "Refl", "Base", sizeof(Recorder))
                 .Method(".ctor", &osk::InstanceInvoker<&Construct>::Invoke, v,
                         {{"number", i}, {"text", osk::ByVal(c.string)}}, kPublic)
                 .Method("Hidden", &osk::InstanceInvoker<&TakesInt>::Invoke, v, {{"value", i}}, kPrivate)
                 .Method("Guarded", &osk::InstanceInvoker<&TakesInt>::Invoke, v, {{"value", i}}, kFamily)
                 .Method("Take", &osk::InstanceInvoker<&TakesObject>::Invoke, v, {{"value", osk::ByVal(c.object)}})
                 .Method("Answer", &osk::InstanceInvoker<&ReturnsInt>::Invoke, i, {{"value", i}})
                 .Done();
    // Adds a string and an empty overload of Take beside the object one in Base, so the name alone
    // is ambiguous while name and parameter count are unique within this class.
    s_Derived = osk::ClassBuilder(image, "Refl", "Derived", sizeof(Recorder))
                    .Parent(s_Base)
                    .Method("Take", &osk::InstanceInvoker<&TakesText>::Invoke, v, {{"value", osk::ByVal(c.string)}})
                    .Method("Take", &osk::InstanceInvoker<&Nothing>::Invoke, v, {})
                    .Method("Record", &osk::InstanceInvoker<&TakesInt>::Invoke, v, {{"value", i}})
                    .Method("StaticOne", &osk::StaticInvoker<&StaticTakesInt>::Invoke, v, {{"value", i}}, kPublicStatic)
                    .Done();
    // Reached by name as "Refl.Base+Inner", through the class that encloses it.
    s_Nested = osk::ClassBuilder(image, "Refl", "Inner", sizeof(osk::Object)).NestedIn(s_Base).Done();
    // Invoke has no native function; its signature, one int32 and no result, is what
    // CreateDelegate compares a method with.
    s_IntAction =
        osk::ClassBuilder(image, "Refl", "IntAction", sizeof(osk::Delegate))
            .Parent(c.multicastDelegate)
            .Sealed()
            .Method("Invoke", nullptr, v, {{"value", i}}, osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
            .Done();
}
// Registers the image under its file name during static initialization, before any test body runs.
osk::ImageRegistration s_ReflectionImage(kImage, &DefineReflectionImage);

// Looks only at the methods of the class itself and takes the first with this name and parameter
// count. A miss is recorded as a test failure and still returns null.
const osk::Method* Declared(osk::Class* klass, const char* name, size_t count)
{
    for (const osk::Method* method : klass->methods)
    {
        if (std::strcmp(method->name, name) == 0 && method->parameters.size() == count)
            return method;
    }
    ADD_FAILURE() << "no method " << name;
    return nullptr;
}

// Turns a raised script exception into its full class name, and a normal return into the empty
// string. It works for osk::Invoke when that is given a null exception pointer, since the
// exception is then thrown and not stored. Other C++ exceptions pass through.
std::string RaisedClass(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const osk::ScriptException& raised)
    {
        return osk::GetFullName(raised.GetException()->klass);
    }
    return "";
}

// Allocates a Derived without running a constructor, and sets only the number by which the log
// tells recorders apart.
Recorder* NewRecorder(int32_t number)
{
    Recorder* recorder = static_cast<Recorder*>(osk::AllocateObject(s_Derived));
    recorder->number = number;
    return recorder;
}

class ReflectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with null
        // classes.
        ASSERT_NE(nullptr, s_Derived) << "the test image was not defined";
        s_Calls.clear();
    }
};
} // namespace

TEST_F(ReflectionTest, MethodsAreFoundByFlagsAndParameterTypes)
{
    const osk::CorlibClasses& c = osk::Corlib();
    struct Case
    {
        osk::Class* klass;
        const char* name;
        int32_t flags;
        // An empty list asks for the overload without parameters. That is not the same as passing
        // no list at all, which leaves the parameters out of the lookup.
        std::vector<osk::Class*> types;
        osk::Class* declaring; // null: nothing found
        size_t parameters;
    };
    const Case cases[] = {
        // The exact overload of the class itself, then a base's that accepts the argument.
        {s_Derived, "Take", kListenerFlags, {c.string}, s_Derived, 1},
        {s_Derived, "Take", kListenerFlags, {c.int32}, s_Base, 1},
        {s_Derived, "Take", kListenerFlags, {}, s_Derived, 0},
        // A base's private method is not a member of the derived class, but its own class has it.
        {s_Derived, "Hidden", kListenerFlags, {c.int32}, nullptr, 0},
        {s_Base, "Hidden", kListenerFlags, {c.int32}, s_Base, 1},
        {s_Derived, "Guarded", kListenerFlags, {c.int32}, s_Base, 1},
        {s_Derived, "Guarded", osk::kBindingInstance | osk::kBindingPublic, {c.int32}, nullptr, 0},
        // Static methods only with the static flag; declared-only stops at the class.
        {s_Derived, "StaticOne", kListenerFlags, {c.int32}, nullptr, 0},
        {s_Derived, "StaticOne", osk::kBindingStatic | osk::kBindingPublic, {c.int32}, s_Derived, 1},
        {s_Derived, "Answer", kListenerFlags | osk::kBindingDeclaredOnly, {c.int32}, nullptr, 0},
        // Wrong count, a type that cannot be passed, another name, constructors never.
        {s_Derived, "Record", kListenerFlags, {c.int32, c.int32}, nullptr, 0},
        {s_Derived, "Record", kListenerFlags, {c.string}, nullptr, 0},
        {s_Derived, "record", kListenerFlags, {c.int32}, nullptr, 0},
        {s_Base, ".ctor", kListenerFlags, {c.int32, c.string}, nullptr, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.klass->name << "." << test.name << " flags " << test.flags);
        const osk::Method* found = osk::FindMethod(test.klass, test.name, test.flags, &test.types);
        // The class compared further down is the one that declares the method, not the one
        // searched. Take with an int32 shows the difference: Derived has only a string and an
        // empty overload, so the object one in Base is found.
        if (test.declaring == nullptr)
        {
            EXPECT_EQ(nullptr, found);
            continue;
        }
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(test.declaring, found->klass);
        EXPECT_EQ(test.parameters, found->parameters.size());
    }
    // Without types, the name must be unique.
    EXPECT_EQ("System.Reflection.AmbiguousMatchException",
              RaisedClass([] { osk::FindMethod(s_Derived, "Take", kListenerFlags, nullptr); }));
    // Record has a single overload, so here the name is enough.
    EXPECT_NE(nullptr, osk::FindMethod(s_Derived, "Record", kListenerFlags, nullptr));
}

TEST_F(ReflectionTest, TheRegisteredGetMethodTakesTypeObjects)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Array* types = osk::NewArray(c.type, 1);
    osk::SetArrayElement(types, 0, osk::GetTypeObject(c.string));
    // The overload with five parameters; of these the test fills in the name, the flags and the
    // type array and leaves the other two null.
    const osk::Method* getMethod = Declared(c.type, "GetMethod", 5);
    int32_t flags = kListenerFlags;
    void* args[] = {osk::NewString("Take"), &flags, nullptr, types, nullptr};
    osk::Object* info = osk::Invoke(getMethod, osk::GetTypeObject(s_Derived), args, nullptr);
    // The returned info leads back to the very same Method, so comparing pointers is enough.
    EXPECT_EQ(Declared(s_Derived, "Take", 1), osk::GetMethodOfMethodInfo(info));

    // args holds a pointer to this array, so clearing the element changes the next call without
    // rebuilding the arguments.
    osk::SetArrayElement(types, 0, nullptr);
    EXPECT_EQ("System.ArgumentNullException",
              RaisedClass([&] { osk::Invoke(getMethod, osk::GetTypeObject(s_Derived), args, nullptr); }));
}

TEST_F(ReflectionTest, TypesAreFoundByAssemblyQualifiedName)
{
    const osk::CorlibClasses& c = osk::Corlib();
    struct Case
    {
        const char* name;
        osk::Class* expected;
    };
    // Spaces around both parts are ignored, the image is found with or without ".dll", and the
    // version, culture and key parts do not affect the match. "+" leads to a nested class.
    // Whatever does not resolve gives null, including an empty type name before the comma.
    const Case cases[] = {
        {"System.Int32", c.int32},
        {"System.Int32, mscorlib", c.int32},
        {"Refl.Derived, ReflectionTests", s_Derived},
        {"  Refl.Derived ,  ReflectionTests.dll ", s_Derived},
        {"Refl.Derived, ReflectionTests, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", s_Derived},
        {"Refl.Base+Inner, ReflectionTests", s_Nested},
        // Without an assembly only the class library is searched.
        {"Refl.Derived", nullptr},
        {"Refl.Missing, ReflectionTests", nullptr},
        {"Refl.Base+Missing, ReflectionTests", nullptr},
        {"System.Int32, NoSuchAssembly", nullptr},
        {", ReflectionTests", nullptr},
        {"", nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, osk::FindClassByName(test.name)) << test.name;

    const osk::Method* getType = Declared(c.type, "GetType", 2);
    bool throwOnError = true;
    // Holds the address of throwOnError, so setting the flag to false below changes the second
    // call. The same missing type first raises and then gives null.
    void* args[] = {osk::NewString("Refl.Missing, ReflectionTests"), &throwOnError};
    EXPECT_EQ("System.TypeLoadException", RaisedClass([&] { osk::Invoke(getType, nullptr, args, nullptr); }));
    throwOnError = false;
    EXPECT_EQ(nullptr, osk::Invoke(getType, nullptr, args, nullptr));
}

TEST_F(ReflectionTest, GenericDefinitionsAreConstructedOnce)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* list = osk::GetListDefinition();
    EXPECT_EQ(1, osk::GetGenericParameterCount(list));
    EXPECT_EQ(2, osk::GetGenericParameterCount(osk::GetDictionaryDefinition()));
    // The same definition with the same arguments gives the same class object, so constructed
    // classes can be compared by pointer.
    EXPECT_EQ(osk::GetListClass(c.int32), osk::MakeGenericClass(list, {c.int32}));

    osk::Array* arguments = osk::NewArray(c.type, 1);
    osk::SetArrayElement(arguments, 0, osk::GetTypeObject(c.string));
    void* args[] = {arguments};
    osk::Object* made = osk::Invoke(Declared(c.type, "MakeGenericType", 1), osk::GetTypeObject(list), args, nullptr);
    EXPECT_EQ(osk::GetListClass(c.string), osk::GetClassFromTypeObject(made));

    // Each misuse has its own exception: two arguments for one parameter, a null argument, and a
    // class that is not a generic definition.
    EXPECT_EQ("System.ArgumentException", RaisedClass([&] { osk::MakeGenericClass(list, {c.int32, c.int32}); }));
    EXPECT_EQ("System.ArgumentNullException", RaisedClass([&] { osk::MakeGenericClass(list, {nullptr}); }));
    EXPECT_EQ("System.InvalidOperationException", RaisedClass([&] { osk::MakeGenericClass(s_Derived, {c.int32}); }));
}

TEST_F(ReflectionTest, ConstructorsAreFoundAndInvoked)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Method* constructor = osk::FindConstructor(s_Base, {c.int32, c.string});
    ASSERT_NE(nullptr, constructor);
    // The types must match in order, and no constructor without parameters is made up for a class
    // that declares none.
    EXPECT_EQ(nullptr, osk::FindConstructor(s_Base, {c.string, c.int32}));
    EXPECT_EQ(nullptr, osk::FindConstructor(s_Base, {}));

    int32_t number = 12;
    // InvokeConstructor takes object references, so the int32 has to be boxed, unlike with
    // osk::Invoke, where its address is passed.
    osk::Object* args[] = {osk::Box(c.int32, &number), osk::NewString("made")};
    Recorder* made = static_cast<Recorder*>(osk::InvokeConstructor(constructor, args, 2));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(s_Base, made->klass);
    EXPECT_EQ(12, made->number);
    EXPECT_EQ("made", osk::ToUtf8(made->text));

    // Through the registered ConstructorInfo.Invoke.
    osk::Object* info = osk::NewConstructorInfoObject(constructor);
    EXPECT_EQ(osk::GetConstructorInfoClass(), info->klass);
    osk::Array* array = osk::NewArray(c.object, 2);
    // Element 1 is never set and stays null, which the constructor accepts as its text.
    osk::SetArrayElement(array, 0, osk::Box(c.int32, &number));
    void* invokeArgs[] = {array};
    EXPECT_EQ("", RaisedClass([&] { osk::Invoke(Declared(info->klass, "Invoke", 1), info, invokeArgs, nullptr); }));

    // A wrong argument is the caller's fault; what the constructor raises comes wrapped.
    osk::Object* wrongType[] = {osk::NewString("12"), osk::NewString("made")};
    EXPECT_EQ("System.ArgumentException", RaisedClass([&] { osk::InvokeConstructor(constructor, wrongType, 2); }));
    // The same arguments with a count of 1 are one short of the two parameters, which is refused
    // under a class of its own.
    EXPECT_EQ("System.Reflection.TargetParameterCountException",
              RaisedClass([&] { osk::InvokeConstructor(constructor, args, 1); }));
    // -1 makes Construct raise its InvalidOperationException, but the caller sees the wrapper.
    number = -1;
    osk::Object* negative[] = {osk::Box(c.int32, &number), nullptr};
    EXPECT_EQ("System.Reflection.TargetInvocationException",
              RaisedClass([&] { osk::InvokeConstructor(constructor, negative, 2); }));
}

TEST_F(ReflectionTest, DelegatesAreCheckedAgainstTheirInvokeMethod)
{
    Recorder* target = NewRecorder(3);
    struct Case
    {
        osk::Class* klass;
        const char* method;
        size_t parameters;
        // An instance method needs a target and a static one must have none; either mismatch is
        // refused.
        bool withTarget;
        bool binds;
    };
    // The Take entries fail on their parameters, none and a string against an int32, and Answer
    // fails on its result. Hidden binds although it is private, as access is not part of the
    // check, and a Derived target serves for a method of Base.
    const Case cases[] = {
        {s_Derived, "Record", 1, true, true},   {s_Derived, "StaticOne", 1, false, true},
        {s_Derived, "Record", 1, false, false}, {s_Derived, "StaticOne", 1, true, false},
        {s_Derived, "Take", 0, true, false},    {s_Derived, "Take", 1, true, false},
        {s_Base, "Answer", 1, true, false},     {s_Base, "Hidden", 1, true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.method << " target " << test.withTarget);
        const osk::Method* method = Declared(test.klass, test.method, test.parameters);
        const std::string raised =
            RaisedClass([&] { osk::CreateDelegate(s_IntAction, test.withTarget ? target : nullptr, method); });
        EXPECT_EQ(test.binds ? "" : "System.ArgumentException", raised);
    }
    // A target of another class is refused.
    EXPECT_EQ(
        "System.ArgumentException",
        RaisedClass([&] { osk::CreateDelegate(s_IntAction, osk::NewString("x"), Declared(s_Derived, "Record", 1)); }));

    int32_t value = 5;
    void* args[] = {&value};
    osk::Delegate* bound = osk::CreateDelegate(s_IntAction, target, Declared(s_Derived, "Record", 1));
    osk::InvokeDelegate(bound, args, nullptr);
    // Exactly one entry, since creating the delegates above called nothing: target 3 received the
    // value 5.
    EXPECT_EQ((std::vector<std::string>{"3:5"}), s_Calls);
}

TEST_F(ReflectionTest, RemovingADelegateTakesItsLastOccurrence)
{
    const osk::Method* record = Declared(s_Derived, "Record", 1);
    osk::Delegate* a = osk::CreateDelegate(s_IntAction, NewRecorder(1), record);
    osk::Delegate* b = osk::CreateDelegate(s_IntAction, NewRecorder(2), record);
    // A separate object with the target and method of a. Removal below must find a through it, so
    // entries are compared by these two and not by identity.
    osk::Delegate* aAgain = osk::NewDelegate(s_IntAction, a->target, a->method);
    // The invocation list is now a, b, a.
    osk::Delegate* all = osk::CombineDelegates(osk::CombineDelegates(a, b), a);
    int32_t value = 0;
    void* args[] = {&value};

    // Leaves a, b, which logs 1 and then 2. Had the first occurrence been taken instead, b would
    // come first and the log would be reversed.
    osk::Delegate* withoutLastA = osk::RemoveDelegate(all, aAgain);
    osk::InvokeDelegate(withoutLastA, args, nullptr);
    EXPECT_EQ((std::vector<std::string>{"1:0", "2:0"}), s_Calls);

    // A run of entries goes as a whole; what does not occur leaves the source as it is.
    s_Calls.clear();
    // Taking the run a, b out of a, b, a leaves the last a. That the run is still found shows that
    // the earlier removal did not change the combined delegate.
    osk::Delegate* onlyA = osk::RemoveDelegate(all, osk::CombineDelegates(a, b));
    osk::InvokeDelegate(onlyA, args, nullptr);
    EXPECT_EQ((std::vector<std::string>{"1:0"}), s_Calls);
    EXPECT_EQ(all, osk::RemoveDelegate(all, osk::CombineDelegates(b, b)));
    // Removing the only entry leaves nothing, and an empty delegate is represented by null. A null
    // source likewise gives null, while removing null returns the source.
    EXPECT_EQ(nullptr, osk::RemoveDelegate(b, b));
    EXPECT_EQ(a, osk::RemoveDelegate(osk::CombineDelegates(a, b), b)) << "one entry left is that delegate";
    EXPECT_EQ(nullptr, osk::RemoveDelegate(nullptr, a));
    EXPECT_EQ(a, osk::RemoveDelegate(a, nullptr));
    EXPECT_TRUE(osk::DelegatesEqual(a, aAgain));
    EXPECT_FALSE(osk::DelegatesEqual(a, b));
}
