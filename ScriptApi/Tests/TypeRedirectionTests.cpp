// Where a stored script class name leads when the class moved: the moved-from data of a class
// and the replacement an obsolete class names, as the engine asks for them by name, and the
// result-type rule attribute on the engine's type-driven methods.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <utility>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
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

osk::Class* s_Obsolete[kObsoleteCount];
osk::Class* s_Moved = nullptr;
osk::Class* s_MovedTwice = nullptr;
osk::Class* s_MovedNamespace = nullptr;
osk::Class* s_NotMoved = nullptr;
osk::Class* s_ObsoleteTwice = nullptr;
osk::Class* s_MovedChild = nullptr;

// The class names are kept by the class records, which live as long as the process.
std::string s_Names[kObsoleteCount];

template <size_t... I>
void DefineObsoleteClasses(osk::Image& image, std::index_sequence<I...>)
{
    ((s_Names[I] = "Obsolete" + std::to_string(I)), ...);
    ((s_Obsolete[I] = osk::ClassBuilder(image, kNamespace, s_Names[I].c_str(), sizeof(osk::Object))
                          .Attribute(osk::Corlib().obsoleteAttribute, &ObsoleteWith<I>)
                          .Done()),
     ...);
}

void DefineMovedClasses(osk::Image& image)
{
    const size_t size = sizeof(osk::Object);
    osk::Class* moved = te::MovedFromAttribute::GetClass();
    s_Moved = osk::ClassBuilder(image, kNamespace, "Walker", size).Attribute(moved, &MovedWalker).Done();
    s_MovedTwice = osk::ClassBuilder(image, kNamespace, "Twice", size)
                       .Attribute(moved, &MovedWalker)
                       .Attribute(moved, &MovedNamespaceOnly)
                       .Done();
    s_MovedNamespace = osk::ClassBuilder(image, kNamespace, "Crane", size).Attribute(moved, &MovedNamespaceOnly).Done();
    s_NotMoved = osk::ClassBuilder(image, kNamespace, "Bay", size).Done();
    // Attributes of a base class are not the derived class's own.
    s_MovedChild = osk::ClassBuilder(image, kNamespace, "WalkerChild", size).Parent(s_Moved).Done();
    s_ObsoleteTwice = osk::ClassBuilder(image, kNamespace, "ObsoleteTwice", size)
                          .Attribute(osk::Corlib().obsoleteAttribute, &ObsoleteWith<0>)
                          .Attribute(osk::Corlib().obsoleteAttribute, &ObsoleteWith<1>)
                          .Done();
    DefineObsoleteClasses(image, std::make_index_sequence<kObsoleteCount>());
}
osk::ImageRegistration s_MovedPart(te::kCoreModuleImageName, &DefineMovedClasses, 907);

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
        osk::Class** klass;
        bool found;
        const char* assembly;
        const char* nameSpace;
        const char* className;
    };
    const Case cases[] = {
        {&s_Moved, true, "Old.Assembly", "Old.Mechs", "Walker"},
        {&s_MovedNamespace, true, "<null>", "Old.Mechs", "<null>"},
        {&s_MovedTwice, false, "<null>", "<null>", "<null>"},
        {&s_NotMoved, false, "<null>", "<null>", "<null>"},
        {&s_MovedChild, false, "<null>", "<null>", "<null>"},
    };
    for (const Case& c : cases)
        ExpectAnswer(Ask(&APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType, *c.klass), c.found, c.assembly,
                     c.nameSpace, c.className, (*c.klass)->name);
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
        ExpectAnswer(Ask(&APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, s_Obsolete[c.index]), c.found,
                     c.assembly, c.nameSpace, c.className, kObsoleteMessages[c.index]);
    ExpectAnswer(Ask(&APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, s_ObsoleteTwice), false, "<null>", "<null>",
                 "<null>", "two obsolete attributes");
    ExpectAnswer(Ask(&APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, s_Moved), false, "<null>", "<null>",
                 "<null>", "not obsolete");
}

TEST(TypeRedirection, ANullMessageOrANullTypeIsANullReference)
{
    osk::String* assembly = nullptr;
    osk::String* nameSpace = nullptr;
    osk::String* className = nullptr;
    osk::Object* nullMessage = te::TypeObjectFromHandle(s_Obsolete[kObsoleteCount - 1]);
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
    invocation.AddObject(Scripting::GetSystemTypeObject(s_Moved));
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
