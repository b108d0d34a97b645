// Where a stored script class name leads when the class moved: the moved-from data of a class
// and the replacement an obsolete class names, as the engine asks for them by name, and the
// result-type rule attribute on the engine's type-driven methods.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "ScriptApi/CoreModule/APIUpdaterRuntimeHelpers.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/EngineAttributes.h"
#include "ScriptApi/CoreModule/ResultTypeRuleAttribute.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;
using te::APIUpdaterRuntimeHelpers;

constexpr const char* kNamespace = "Mechs.Tests.Moved";

void MovedWalker(osk::Object* attribute)
{
    auto* moved = static_cast<te::MovedFromAttribute*>(attribute);
    moved->m_ClassName = osk::NewString("Walker");
    moved->m_NameSpace = osk::NewString("Old.Mechs");
    moved->m_AssemblyName = osk::NewString("Old.Assembly");
}

void MovedNamespaceOnly(osk::Object* attribute)
{
    te::MovedFromAttribute::Ctor(static_cast<te::MovedFromAttribute*>(attribute), osk::NewString("Old.Mechs"));
}

// The obsolete messages of the redirection cases, one class each.
const char* const kObsoleteMessages[] = {
    "Use the new one (TevraUpgradable) -> [Other.Assembly] Some.Name.Space.NewClass",
    "(TevraUpgradable) -> NewClass",
    "(TevraUpgradable) -> [Broken",
    "Gone for good",
    "(TevraUpgradable) ->    ",
    "(TevraUpgradable) ->  \tSpace.Cls  ",
    "(TevraUpgradable) -> [Asm]Cls",
    "(TevraUpgradable) -> [Asm] .Cls",
    nullptr,
};
constexpr size_t kObsoleteCount = sizeof(kObsoleteMessages) / sizeof(kObsoleteMessages[0]);

template <size_t I>
void ObsoleteWith(osk::Object* attribute)
{
    if (kObsoleteMessages[I] != nullptr)
        osk::StoreReference(&static_cast<osk::ObsoleteAttribute*>(attribute)->_message,
                            osk::NewString(kObsoleteMessages[I]));
}

osk::Class* ObsoleteAttributeClass()
{
    return osk::Corlib().obsoleteAttribute;
}

// The obsolete classes of the cases, one per message.
#define OBSOLETE_CASE(I) \
    struct Obsolete##I : osk::Object \
    { \
        OSK_CLASS(osk::Object); \
    }; \
    OSK_DEFINE_CLASS(Obsolete##I, te::kCoreModuleImageName, kNamespace) \
    { \
        d.Attribute(&ObsoleteAttributeClass, &ObsoleteWith<I>); \
    }
OBSOLETE_CASE(0)
OBSOLETE_CASE(1)
OBSOLETE_CASE(2)
OBSOLETE_CASE(3)
OBSOLETE_CASE(4)
OBSOLETE_CASE(5)
OBSOLETE_CASE(6)
OBSOLETE_CASE(7)
OBSOLETE_CASE(8)
#undef OBSOLETE_CASE
static_assert(kObsoleteCount == 9, "one obsolete class per message");

osk::Class* ObsoleteClass(size_t index)
{
    osk::Class* const classes[] = {Obsolete0::GetClass(), Obsolete1::GetClass(), Obsolete2::GetClass(),
                                   Obsolete3::GetClass(), Obsolete4::GetClass(), Obsolete5::GetClass(),
                                   Obsolete6::GetClass(), Obsolete7::GetClass(), Obsolete8::GetClass()};
    return classes[index];
}

// Moved classes: moved whole, moved twice, only the namespace moved, not moved, a moved class's
// subclass (attributes of a base class are not the derived class's own), and an obsolete class
// with two messages.
struct Walker : osk::Object
{
    OSK_CLASS(osk::Object);
};
struct Twice : osk::Object
{
    OSK_CLASS(osk::Object);
};
struct Crane : osk::Object
{
    OSK_CLASS(osk::Object);
};
struct Bay : osk::Object
{
    OSK_CLASS(osk::Object);
};
struct WalkerChild : Walker
{
    OSK_CLASS(Walker);
};
struct ObsoleteTwice : osk::Object
{
    OSK_CLASS(osk::Object);
};

OSK_DEFINE_CLASS(Walker, te::kCoreModuleImageName, kNamespace)
{
    d.Attribute(&te::MovedFromAttribute::GetClass, &MovedWalker);
}
OSK_DEFINE_CLASS(Twice, te::kCoreModuleImageName, kNamespace)
{
    d.Attribute(&te::MovedFromAttribute::GetClass, &MovedWalker);
    d.Attribute(&te::MovedFromAttribute::GetClass, &MovedNamespaceOnly);
}
OSK_DEFINE_CLASS(Crane, te::kCoreModuleImageName, kNamespace)
{
    d.Attribute(&te::MovedFromAttribute::GetClass, &MovedNamespaceOnly);
}
OSK_DEFINE_CLASS(Bay, te::kCoreModuleImageName, kNamespace) {}
OSK_DEFINE_CLASS(WalkerChild, te::kCoreModuleImageName, kNamespace) {}
OSK_DEFINE_CLASS(ObsoleteTwice, te::kCoreModuleImageName, kNamespace)
{
    d.Attribute(&ObsoleteAttributeClass, &ObsoleteWith<0>);
    d.Attribute(&ObsoleteAttributeClass, &ObsoleteWith<1>);
}

struct Answer
{
    bool found = false;
    std::string assembly, nameSpace, className; // "<null>" for null
};

std::string Text(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : "<null>";
}

template <class Lookup>
Answer Ask(Lookup lookup, osk::Class* klass)
{
    osk::String* assembly = osk::NewString("stale");
    osk::String* nameSpace = osk::NewString("stale");
    osk::String* className = osk::NewString("stale");
    Answer answer;
    answer.found = lookup(te::TypeObjectFromHandle(klass), assembly, nameSpace, className);
    answer.assembly = Text(assembly);
    answer.nameSpace = Text(nameSpace);
    answer.className = Text(className);
    return answer;
}

void ExpectAnswer(const Answer& answer, bool found, const char* assembly, const char* nameSpace, const char* className,
                  const std::string& label)
{
    EXPECT_EQ(answer.found, found) << label;
    EXPECT_EQ(answer.assembly, assembly) << label;
    EXPECT_EQ(answer.nameSpace, nameSpace) << label;
    EXPECT_EQ(answer.className, className) << label;
}

TEST(TypeRedirection, AClassWithExactlyOneMovedFromAttributeSaysWhereItCameFrom)
{
    struct Case
    {
        osk::Class* (*klass)();
        bool found;
        const char* assembly;
        const char* nameSpace;
        const char* className;
    };
    const Case cases[] = {
        {&Walker::GetClass, true, "Old.Assembly", "Old.Mechs", "Walker"},
        {&Crane::GetClass, true, "<null>", "Old.Mechs", "<null>"},
        {&Twice::GetClass, false, "<null>", "<null>", "<null>"},
        {&Bay::GetClass, false, "<null>", "<null>", "<null>"},
        {&WalkerChild::GetClass, false, "<null>", "<null>", "<null>"},
    };
    for (const Case& c : cases)
        ExpectAnswer(Ask(&APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType, c.klass()), c.found, c.assembly,
                     c.nameSpace, c.className, c.klass()->name);
}

TEST(TypeRedirection, AnObsoleteClassNamesItsReplacementAfterTheMarker)
{
    struct Case
    {
        size_t index;
        bool found;
        const char* assembly;
        const char* nameSpace;
        const char* className;
    };
    const Case cases[] = {
        {0, true, "Other.Assembly", "Some.Name.Space", "NewClass"},
        {1, true, "TevraEngine.CoreModule", kNamespace, "NewClass"},
        {2, false, "<null>", "<null>", "<null>"},
        {3, false, "<null>", "<null>", "<null>"},
        {4, false, "<null>", "<null>", "<null>"},
        {5, true, "TevraEngine.CoreModule", "Space", "Cls"},
        {6, true, "Asm", kNamespace, "Cls"},
        {7, true, "Asm", kNamespace, "Cls"},
    };
    for (const Case& c : cases)
        ExpectAnswer(Ask(&APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, ObsoleteClass(c.index)), c.found,
                     c.assembly, c.nameSpace, c.className, kObsoleteMessages[c.index]);
    ExpectAnswer(Ask(&APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, ObsoleteTwice::GetClass()), false, "<null>", "<null>",
                 "<null>", "two obsolete attributes");
    ExpectAnswer(Ask(&APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, Walker::GetClass()), false, "<null>", "<null>",
                 "<null>", "not obsolete");
}

TEST(TypeRedirection, ANullMessageOrANullTypeIsANullReference)
{
    osk::String* assembly = nullptr;
    osk::String* nameSpace = nullptr;
    osk::String* className = nullptr;
    osk::Object* nullMessage = te::TypeObjectFromHandle(ObsoleteClass(kObsoleteCount - 1));
    EXPECT_EQ(
        CatchScriptException(
            [&] { APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection(nullMessage, assembly, nameSpace, className); })
            .className,
        "System.NullReferenceException");
    EXPECT_EQ(
        CatchScriptException(
            [&]
            { APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType(nullptr, assembly, nameSpace, className); })
            .className,
        "System.NullReferenceException");
}

// The engine reaches the lookup by name, through its table of core script methods (built while
// the scripting manager is loaded).
class TypeRedirectionFromEngine : public EngineObjectsTest
{
protected:
    LogCapture m_Capture;
};

TEST_F(TypeRedirectionFromEngine, TheEngineFindsAMovedClassThroughTheMethodItCallsByName)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().apiUpdaterRuntimeHelpersGetMovedFromAttributeDataForType;
    ASSERT_NE(method, nullptr);
    ASSERT_NE(GetCoreScriptingClasses().apiUpdaterRuntimeHelpersGetObsoleteTypeRedirection, nullptr);
    // The out arguments land in locals of this (attached) thread.
    osk::String* assembly = nullptr;
    osk::String* nameSpace = nullptr;
    osk::String* className = nullptr;
    ScriptingInvocation invocation(method);
    invocation.AddObject(Scripting::GetSystemTypeObject(Walker::GetClass()));
    invocation.AddOutPointer(&assembly);
    invocation.AddOutPointer(&nameSpace);
    invocation.AddOutPointer(&className);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    EXPECT_TRUE(invocation.InvokeBool(&exception));
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Text(assembly), "Old.Assembly");
    EXPECT_EQ(Text(nameSpace), "Old.Mechs");
    EXPECT_EQ(Text(className), "Walker");
}

TEST(TypeRedirection, TheMovedFromConstructorRecordsAFormerNamespace)
{
    struct Case
    {
        const char* nameSpace;
        bool nameSpaceChanged;
    };
    for (const Case& c : {Case{"TevraEngine.Experimental.Rendering", true}, Case{nullptr, false}})
    {
        auto* attribute = static_cast<te::MovedFromAttribute*>(osk::AllocateObject(te::MovedFromAttribute::GetClass()));
        te::MovedFromAttribute::Ctor(attribute, c.nameSpace != nullptr ? osk::NewString(c.nameSpace) : nullptr);
        EXPECT_EQ(attribute->m_ClassName, nullptr);
        EXPECT_EQ(Text(attribute->m_NameSpace), c.nameSpace != nullptr ? c.nameSpace : "<null>");
        EXPECT_EQ(attribute->m_AssemblyName, nullptr);
        EXPECT_FALSE(attribute->m_ClassHasChanged);
        EXPECT_EQ(attribute->m_NameSpaceHasChanged, c.nameSpaceChanged);
        EXPECT_FALSE(attribute->m_AssemblyHasChanged);
        EXPECT_TRUE(attribute->m_AutoUpdateAPI);
    }
}

TEST(ResultTypeRule, TheAttributeHoldsItsRuleNameAndMarksTheTypeDrivenMethods)
{
    struct Case
    {
        int32_t rule;
        const char* name;
    };
    const Case cases[] = {{0, "TypeReferencedByFirstArgument"},
                          {1, "ArrayOfTypeReferencedByFirstArgument"},
                          {2, "TypeOfFirstArgument"},
                          {3, "TypeReferencedBySecondArgument"},
                          {9, "9"}};
    for (const Case& c : cases)
    {
        auto* attribute =
            static_cast<te::ResultTypeRuleAttribute*>(osk::AllocateObject(te::ResultTypeRuleAttribute::GetClass()));
        te::ResultTypeRuleAttribute::CtorRule(attribute, c.rule);
        EXPECT_EQ(Text(te::ResultTypeRuleAttribute::ToString(attribute)), c.name);
    }
    auto* text =
        static_cast<te::ResultTypeRuleAttribute*>(osk::AllocateObject(te::ResultTypeRuleAttribute::GetClass()));
    te::ResultTypeRuleAttribute::CtorText(text, osk::NewString("Custom"));
    EXPECT_EQ(Text(te::ResultTypeRuleAttribute::ToString(text)), "Custom");

    // GetComponent(Type) of GameObject carries rule 0; its generic form carries none.
    for (const osk::Method* method : te::GameObject::GetClass()->methods)
    {
        if (std::strcmp(method->name, "GetComponent") != 0)
            continue;
        ScriptingObjectPtr rule = Scripting::GetCustomAttribute(Scripting::GetMethodCustomAttributes(method),
                                                                te::ResultTypeRuleAttribute::GetClass());
        if (method->genericDefinition)
        {
            EXPECT_EQ(rule, nullptr);
            continue;
        }
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(Text(static_cast<te::ResultTypeRuleAttribute*>(rule.Get())->m_Rule), "TypeReferencedByFirstArgument");
    }
}
} // namespace
