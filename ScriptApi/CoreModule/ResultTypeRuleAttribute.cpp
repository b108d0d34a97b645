#include "ScriptApi/CoreModule/ResultTypeRuleAttribute.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kNamespace = "TevraEngine.Internal";

osk::Class* s_AttributeClass = nullptr;
osk::Class* s_RuleClass = nullptr;

const int32_t kRuleValues[] = {0, 1, 2, 3};
const char* const kRuleNames[] = {"TypeReferencedByFirstArgument", "ArrayOfTypeReferencedByFirstArgument",
                                  "TypeOfFirstArgument", "TypeReferencedBySecondArgument"};

void DefineResultTypeRule(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder rule(image, kNamespace, "ResultTypeRule", sizeof(osk::Object) + 4);
    rule.Enum(c.int32).Sealed();
    const osk::Type* ruleType = osk::ByVal(rule.GetClass());
    for (size_t i = 0; i < 4; ++i)
        rule.StaticField(kRuleNames[i], ruleType, const_cast<int32_t*>(&kRuleValues[i]), osk::kEnumValueAttributes);
    s_RuleClass = rule.Done();

    typedef ResultTypeRuleAttribute A;
    s_AttributeClass =
        osk::ClassBuilder(image, kNamespace, "ResultTypeRuleAttribute", sizeof(A))
            .Parent(c.attribute)
            .Sealed()
            .Field("m_Rule", osk::ByVal(c.string), osk::OffsetOf(&A::m_Rule), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&A::CtorRule>::Invoke, osk::ByVal(c.voidClass), {{"rule", ruleType}})
            .Method(".ctor", &osk::InstanceInvoker<&A::CtorText>::Invoke, osk::ByVal(c.voidClass),
                    {{"typeRule", osk::ByVal(c.string)}})
            .Method("ToString", &osk::InstanceInvoker<&A::ToString>::Invoke, osk::ByVal(c.string), {},
                    osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
            .Done();
}
osk::ImageRegistration s_ResultTypeRulePart(kCoreModuleImageName, &DefineResultTypeRule, kCoreModuleValueTypesPart - 1);

// The attribute on the engine's methods, one initialiser per rule.
template <int32_t Rule>
void InitializeRule(osk::Object* attribute)
{
    ResultTypeRuleAttribute::CtorRule(static_cast<ResultTypeRuleAttribute*>(attribute), Rule);
}

struct RuledMethod
{
    const char* namespaze;
    const char* className;
    const char* method;
    void (*initialize)(osk::Object*);
};
const RuledMethod kRuledMethods[] = {
    {"TevraEngine", "GameObject", "GetComponent", &InitializeRule<kResultTypeReferencedByFirstArgument>},
    {"TevraEngine", "GameObject", "GetComponentInChildren", &InitializeRule<kResultTypeReferencedByFirstArgument>},
    {"TevraEngine", "Component", "GetComponent", &InitializeRule<kResultTypeReferencedByFirstArgument>},
    {"TevraEngine", "Component", "GetComponentInChildren", &InitializeRule<kResultTypeReferencedByFirstArgument>},
    {"TevraEngine", "Object", "FindObjectOfType", &InitializeRule<kResultTypeReferencedByFirstArgument>},
    {"TevraEngine", "Object", "FindObjectsOfType", &InitializeRule<kResultArrayOfTypeReferencedByFirstArgument>},
    {"TevraEngine", "Object", "Instantiate", &InitializeRule<kResultTypeOfFirstArgument>},
    {"TevraEngine", "Resources", "Load", &InitializeRule<kResultTypeReferencedBySecondArgument>},
};

// Every non-generic form of the methods above whose classes the module has.
void AttachResultTypeRules(osk::Image& image)
{
    for (const RuledMethod& ruled : kRuledMethods)
    {
        osk::Class* klass = osk::FindClass(&image, ruled.namespaze, ruled.className);
        if (klass == nullptr)
            continue;
        for (osk::Method* method : klass->methods)
        {
            if (std::strcmp(method->name, ruled.method) == 0 && !method->genericDefinition)
                method->customAttributes.entries.push_back({s_AttributeClass, ruled.initialize});
        }
    }
}
// After every part that defines the classes named above.
osk::ImageRegistration s_ResultTypeRuleMethodsPart(kCoreModuleImageName, &AttachResultTypeRules, 10000);
} // namespace

osk::Class* ResultTypeRuleAttribute::GetClass()
{
    return s_AttributeClass;
}

osk::Class* ResultTypeRuleAttribute::GetRuleClass()
{
    return s_RuleClass;
}

void ResultTypeRuleAttribute::CtorRule(ResultTypeRuleAttribute* self, int32_t rule)
{
    osk::StoreReference(&self->m_Rule, osk::NewString(osk::FormatEnumValue(s_RuleClass, rule)));
}

void ResultTypeRuleAttribute::CtorText(ResultTypeRuleAttribute* self, osk::String* rule)
{
    osk::StoreReference(&self->m_Rule, rule);
}

osk::String* ResultTypeRuleAttribute::ToString(ResultTypeRuleAttribute* self)
{
    return self->m_Rule;
}
} // namespace TevraEngine
