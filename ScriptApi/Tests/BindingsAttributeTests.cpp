// The binding attributes: what each constructor form stores, the checked names' refusals, and an
// engine script class's attribute built when a query asks for it.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "ScriptApi/SharedInternalsModule/BindingsAttributes.h"
#include "ScriptApi/TevraAnalyticsModule/RemoteConfigSettings.h"
#include "ScriptApi/TevraWebRequestModule/CertificateHandler.h"

namespace bindingsattributetests
{
namespace tb = TevraEngine::Bindings;

// The attribute built by the constructor taking those parameter types, as an attribute query
// builds it; the raised exception, when there is one, goes to *raised.
template <class T>
T* BindingsConstruct(const std::vector<osk::Class*>& types, std::vector<void*> args, osk::Object** raised = nullptr)
{
    // The parameter types choose the overload, so a test names the exact constructor form it
    // wants.
    const osk::Method* constructor = osk::FindConstructor(T::GetClass(), types);
    // A non-fatal check followed by a return, because Google Test's fatal assertions cannot be
    // used in a function that returns a value.
    EXPECT_NE(nullptr, constructor) << T::GetClass()->name << " with " << types.size() << " parameters";
    if (constructor == nullptr)
        return nullptr;
    // Allocation and construction are separate steps: the object exists first, then Invoke runs
    // the chosen constructor on it.
    T* attribute = static_cast<T*>(osk::AllocateObject(T::GetClass()));
    osk::Object* exception = nullptr;
    // Strings and arrays go in as the object pointer itself, booleans and integers as the address
    // of a variable, as in {name, &yes}. An empty list is passed as null.
    osk::Invoke(constructor, attribute, args.empty() ? nullptr : args.data(), &exception);
    // A caller that passes raised takes over the check and receives null when nothing was raised.
    // Without it, any exception fails the test here.
    if (raised != nullptr)
        *raised = exception;
    else
        EXPECT_EQ(nullptr, exception);
    // Returned even when the constructor raised, so in that case the fields cannot be relied on.
    return attribute;
}

std::string BindingsText(const osk::String* text)
{
    // Gives null a visible text, so the expected tables can list "(null)" and a missing name stays
    // distinct from an empty one.
    return text != nullptr ? osk::ToUtf8(text) : std::string("(null)");
}

TEST(BindingsAttributes, ConstructorsStoreTheirTextsAndFlags)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::String* name = osk::NewString("RendererScripting::GetMaterial");
    // Value arguments are passed by address, and the form tables store those addresses, so these
    // variables must outlive every call that uses the tables.
    bool yes = true;
    bool no = false;
    int32_t options = 5;

    EXPECT_EQ("Runtime/Math/AnimationCurve.bindings",
              BindingsText(BindingsConstruct<tb::NativeHeaderAttribute>(
                               {c.string}, {osk::NewString("Runtime/Math/AnimationCurve.bindings")})
                               ->Header));

    // One constructor form per row: parameter types, matching arguments, and the fields expected
    // afterwards. Types and arguments must have the same length and order.
    struct MethodForm
    {
        std::vector<osk::Class*> types;
        std::vector<void*> args;
        const char* name;
        bool freeFunction;
        bool threadSafe;
    };
    // The last row sets its flags apart, with no followed by yes, which pins the order: the second
    // parameter is the free-function flag and the third is thread safety.
    const MethodForm methodForms[] = {
        {{}, {}, "(null)", false, false},
        {{c.string}, {name}, "RendererScripting::GetMaterial", false, false},
        {{c.string, c.boolean}, {name, &yes}, "RendererScripting::GetMaterial", true, false},
        {{c.string, c.boolean, c.boolean}, {name, &no, &yes}, "RendererScripting::GetMaterial", false, true},
    };
    for (const MethodForm& form : methodForms)
    {
        tb::NativeMethodAttribute* method = BindingsConstruct<tb::NativeMethodAttribute>(form.types, form.args);
        // The parameter count is added to each failure message because it identifies the row; no
        // two forms of one table share a count.
        EXPECT_EQ(form.name, BindingsText(method->Name)) << form.types.size();
        EXPECT_EQ(form.freeFunction, method->IsFreeFunction) << form.types.size();
        EXPECT_EQ(form.threadSafe, method->IsThreadSafe) << form.types.size();
    }
    // A free function is a native method whose free-function flag is always set.
    const MethodForm freeForms[] = {
        {{}, {}, "(null)", true, false},
        {{c.string}, {name}, "RendererScripting::GetMaterial", true, false},
        {{c.string, c.boolean}, {name, &yes}, "RendererScripting::GetMaterial", true, true},
    };
    for (const MethodForm& form : freeForms)
    {
        // The same (string, boolean) types mean something else here than on NativeMethodAttribute:
        // the boolean sets thread safety, as the free-function flag is already fixed. So {name,
        // &yes} expects both flags true.
        tb::FreeFunctionAttribute* method = BindingsConstruct<tb::FreeFunctionAttribute>(form.types, form.args);
        EXPECT_EQ(form.name, BindingsText(method->Name)) << form.types.size();
        EXPECT_TRUE(method->IsFreeFunction) << form.types.size();
        EXPECT_EQ(form.threadSafe, method->IsThreadSafe) << form.types.size();
    }
    EXPECT_TRUE(osk::IsSubclassOf(tb::FreeFunctionAttribute::GetClass(), tb::NativeMethodAttribute::GetClass(), false));

    // Kept in a variable because the setter check near the end changes its options from 0 to 9.
    tb::NativeTypeAttribute* plainType = BindingsConstruct<tb::NativeTypeAttribute>({}, {});
    EXPECT_EQ(0, plainType->CodegenOptions);
    EXPECT_EQ(5, BindingsConstruct<tb::NativeTypeAttribute>({c.int32}, {&options})->CodegenOptions);
    tb::NativeTypeAttribute* headerType =
        BindingsConstruct<tb::NativeTypeAttribute>({c.string}, {osk::NewString("Runtime/Math/Rect.h")});
    EXPECT_EQ("Runtime/Math/Rect.h", BindingsText(headerType->Header));
    EXPECT_EQ(0, headerType->CodegenOptions);
    // A lone string is stored as the header, but a string that follows the options is stored as
    // the intermediate struct name.
    tb::NativeTypeAttribute* structType = BindingsConstruct<tb::NativeTypeAttribute>(
        {c.int32, c.string}, {&options, osk::NewString("ScriptHumanBone")});
    EXPECT_EQ(5, structType->CodegenOptions);
    EXPECT_EQ("ScriptHumanBone", BindingsText(structType->IntermediateScriptingStructName));

    // The form without parameters leaves the attribute disabled, while giving a condition enables
    // it.
    EXPECT_FALSE(BindingsConstruct<tb::NativeConditionalAttribute>({}, {})->Enabled);
    tb::NativeConditionalAttribute* conditional =
        BindingsConstruct<tb::NativeConditionalAttribute>({c.string}, {osk::NewString("PLATFORM_IOS")});
    EXPECT_TRUE(conditional->Enabled);
    EXPECT_EQ("PLATFORM_IOS", BindingsText(conditional->Condition));

    int32_t accessorKind = 2;
    tb::StaticAccessorAttribute* accessor = BindingsConstruct<tb::StaticAccessorAttribute>(
        {c.string, c.int32}, {osk::NewString("GetPhysicsManager().GetPhysicsQuery()"), &accessorKind});
    EXPECT_EQ("GetPhysicsManager().GetPhysicsQuery()", BindingsText(accessor->Name));
    EXPECT_EQ(2, accessor->Type);

    // The two adjacent literals join into one text, which is why the expected declaration below is
    // a single string.
    tb::NativeClassAttribute* nativeClass = BindingsConstruct<tb::NativeClassAttribute>(
        {c.string, c.string}, {osk::NewString("Rectf"), osk::NewString("template<typename T> class RectT; "
                                                                        "typedef RectT<float> Rectf;")});
    EXPECT_EQ("Rectf", BindingsText(nativeClass->QualifiedNativeName));
    EXPECT_EQ("template<typename T> class RectT; typedef RectT<float> Rectf;", BindingsText(nativeClass->Declaration));

    tb::NativeAsStructAttribute* asStruct =
        BindingsConstruct<tb::NativeAsStructAttribute>({c.string}, {osk::NewString("ColorRGBAf")});
    EXPECT_EQ("ColorRGBAf", BindingsText(asStruct->StructName));
    // The constructor takes only the struct name and derives this text by putting "struct " in
    // front of it.
    EXPECT_EQ("struct ColorRGBAf", BindingsText(asStruct->Declaration));

    osk::Array* names = osk::NewArray(c.string, 1);
    osk::SetArrayElement(names, 0, osk::NewString("PlayableHandle"));
    tb::NativeCategoryAttribute* category = BindingsConstruct<tb::NativeCategoryAttribute>(
        {c.string, osk::GetArrayClass(c.string, 1)}, {osk::NewString("playable"), names});
    EXPECT_EQ("playable", BindingsText(category->Category));
    // Compares references, not contents: the attribute must hold the very array it was given.
    EXPECT_EQ(names, category->Names);

    EXPECT_TRUE(BindingsConstruct<tb::ThreadSafeAttribute>({}, {})->ThreadSafe);
    EXPECT_TRUE(BindingsConstruct<tb::NativeThrowsAttribute>({}, {})->ThrowsException);
    EXPECT_TRUE(BindingsConstruct<tb::NotNullAttribute>({}, {})->IsNotNull);
    // Nothing is read back from these two. The check is that a constructor without parameters is
    // found and raises nothing.
    EXPECT_NE(nullptr, BindingsConstruct<tb::VisibleToOtherModulesAttribute>({}, {}));
    EXPECT_NE(nullptr, BindingsConstruct<tb::IgnoreAttribute>({}, {}));

    // Every field has its setter.
    tb::NativeMethodAttribute::set_IsThreadSafe(BindingsConstruct<tb::NativeMethodAttribute>({}, {}), true);
    tb::NativeTypeAttribute::set_CodegenOptions(plainType, 9);
    EXPECT_EQ(9, plainType->CodegenOptions);
    for (osk::Class* klass : {tb::NativeHeaderAttribute::GetClass(), tb::NativeMethodAttribute::GetClass(),
                              tb::NativeNameAttribute::GetClass(), tb::NativeTypeAttribute::GetClass(),
                              tb::NativeConditionalAttribute::GetClass(), tb::StaticAccessorAttribute::GetClass(),
                              tb::NativeClassAttribute::GetClass(), tb::NativeAsStructAttribute::GetClass(),
                              tb::NativeCategoryAttribute::GetClass(), tb::ThreadSafeAttribute::GetClass(),
                              tb::NativeThrowsAttribute::GetClass(), tb::NotNullAttribute::GetClass()})
    {
        EXPECT_TRUE(osk::IsSubclassOf(klass, osk::Corlib().attribute, false)) << klass->name;
        // For a field such as Header, a method named set_Header must be found by name through the
        // runtime, so a setter that merely compiles but is not declared to the class fails here.
        for (const osk::Field* field : klass->fields)
            EXPECT_NE(nullptr, osk::FindMethod(klass, ("set_" + std::string(field->name)).c_str(), 4 | 8 | 16 | 32,
                                               nullptr))
                << klass->name << "." << field->name;
    }
}

TEST(BindingsAttributes, CheckedNamesRefuseNullAndEmptyTexts)
{
    const osk::CorlibClasses& c = osk::Corlib();
    bool flag = true;
    struct Refusal
    {
        const char* what;
        osk::Class* exception;
        osk::Object* raised;
    };
    // All outcomes are gathered first and checked afterwards: two texts times five constructors
    // gives ten entries.
    std::vector<Refusal> refusals;
    // The cast gives both elements the type osk::String*, without which the braced list would have
    // no common type to loop over.
    for (osk::String* text : {static_cast<osk::String*>(nullptr), osk::NewString("")})
    {
        // Null and empty texts are refused with different exceptions, so the expected class
        // depends on the text of this round.
        osk::Class* expected = text == nullptr ? c.argumentNullException : c.argumentException;
        osk::Object* raised = nullptr;
        // Every call overwrites raised, with null if the constructor accepted the text, so an
        // entry cannot inherit the exception of the call before it.
        BindingsConstruct<tb::NativeHeaderAttribute>({c.string}, {text}, &raised);
        refusals.push_back({"header", expected, raised});
        BindingsConstruct<tb::NativeMethodAttribute>({c.string, c.boolean}, {text, &flag}, &raised);
        refusals.push_back({"method", expected, raised});
        BindingsConstruct<tb::FreeFunctionAttribute>({c.string}, {text}, &raised);
        refusals.push_back({"free function", expected, raised});
        BindingsConstruct<tb::NativeNameAttribute>({c.string}, {text}, &raised);
        refusals.push_back({"name", expected, raised});
        BindingsConstruct<tb::NativeTypeAttribute>({c.string}, {text}, &raised);
        refusals.push_back({"type header", expected, raised});
    }
    for (const Refusal& refusal : refusals)
    {
        // Fatal, because the following checks read through the pointer.
        ASSERT_NE(nullptr, refusal.raised) << refusal.what;
        EXPECT_EQ(refusal.exception, refusal.raised->klass) << refusal.what;
        // ArgumentNullException derives from ArgumentException, so one cast reads the parameter
        // name for both kinds.
        EXPECT_NE(nullptr, static_cast<osk::ArgumentException*>(refusal.raised)->paramName) << refusal.what;
    }
    // Unchecked texts are stored as given, null included.
    osk::Object* raised = nullptr;
    // The argument list holds one null entry and is therefore not empty: the constructor does
    // receive an argument, namely a null text.
    EXPECT_EQ(nullptr, BindingsConstruct<tb::StaticAccessorAttribute>({c.string}, {nullptr}, &raised)->Name);
    EXPECT_EQ(nullptr, raised);
}

TEST(BindingsAttributes, AnEngineScriptClassNamesItsNativeHeaderWhenAsked)
{
    struct Carrier
    {
        osk::Class* klass;
        const char* header;
    };
    const Carrier carriers[] = {
        {TevraEngine::Networking::CertificateHandler::GetClass(), "Modules/TevraWebRequest/Public/CertificateHandler.h"},
        {TevraEngine::RemoteConfigSettings::GetClass(), "Modules/TevraAnalytics/RemoteConfigSettings.h"},
    };
    for (const Carrier& carrier : carriers)
    {
        // Nothing is constructed by the test itself here. The runtime is asked for the class's
        // attributes, and the native header one is then picked from them by its class.
        ScriptingObjectPtr attribute = Scripting::GetCustomAttribute(Scripting::GetClassCustomAttributes(carrier.klass),
                                                                     tb::NativeHeaderAttribute::GetClass());
        // Stops before the dereference below if the class carries no such attribute.
        ASSERT_TRUE(attribute) << carrier.klass->name;
        // The cast relies on the query having asked for exactly this attribute class.
        EXPECT_EQ(carrier.header, BindingsText(static_cast<tb::NativeHeaderAttribute*>(attribute.Get())->Header));
    }
}
} // namespace bindingsattributetests
