/*
 * Attaches a rule attribute to engine methods whose result type depends on an argument, and
 * defines that attribute. A table pairs method names with initialisers; at image registration each
 * matching method gets an entry holding the attribute class and its initialiser. Running the
 * initialiser on an attribute object calls CtorRule, which turns the rule number into its enum
 * name and stores it as the text ToString returns.
 */
#include "ScriptApi/CoreModule/ResultTypeRuleAttribute.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kNamespace = "TevraEngine.Internal";

// The attribute on the engine's methods, one initialiser per rule.
template <int32_t Rule>
void InitializeRule(osk::Object* attribute)
{
    // The initialiser's signature has no room for a rule, so the number is fixed at compile time
    // by the template argument and each rule gets its own function address for the table.
    ResultTypeRuleAttribute::CtorRule(static_cast<ResultTypeRuleAttribute*>(attribute), Rule);
}

// One table row: the script namespace, class and method name to match, and the function that fills
// in the attribute.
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
        // A class absent from the image is skipped and the remaining rows still apply.
        if (klass == nullptr)
            continue;
        for (osk::Method* method : klass->methods)
        {
            // The whole name must match, so the GetComponent row leaves GetComponentInChildren
            // alone. The loop goes on after a match because all non-generic overloads of the name
            // take the entry. Nothing checks for an existing entry, so a second run would attach
            // the attribute twice.
            if (std::strcmp(method->name, ruled.method) == 0 && !method->genericDefinition)
                method->customAttributes.entries.push_back({ResultTypeRuleAttribute::GetClass(), ruled.initialize});
        }
    }
}
// After every part that defines the classes named above.
osk::ImageRegistration s_ResultTypeRuleMethodsPart(kCoreModuleImageName, &AttachResultTypeRules, 10000);
} // namespace

void ResultTypeRuleAttribute::CtorRule(ResultTypeRuleAttribute* self, int32_t rule)
{
    // Rule 2, for example, is stored as "TypeOfFirstArgument", the name declared for it in the
    // enum block below.
    self->m_Rule = osk::NewString(osk::FormatEnumValue(GetRuleClass(), rule));
}

void ResultTypeRuleAttribute::CtorText(ResultTypeRuleAttribute* self, osk::String* rule)
{
    self->m_Rule = rule;
}

osk::String* ResultTypeRuleAttribute::ToString(ResultTypeRuleAttribute* self)
{
    return self->m_Rule;
}

OSK_DEFINE_ENUM(ResultTypeRule, kCoreModuleImageName, kNamespace)
{
    // These strings become the stored rule text through FormatEnumValue, so renaming one changes
    // what readers of the attribute see.
    d.Value<kResultTypeReferencedByFirstArgument>("TypeReferencedByFirstArgument");
    d.Value<kResultArrayOfTypeReferencedByFirstArgument>("ArrayOfTypeReferencedByFirstArgument");
    d.Value<kResultTypeOfFirstArgument>("TypeOfFirstArgument");
    d.Value<kResultTypeReferencedBySecondArgument>("TypeReferencedBySecondArgument");
}

OSK_DEFINE_CLASS(ResultTypeRuleAttribute, kCoreModuleImageName, kNamespace)
{
    d.Sealed();
    OSK_FIELD(m_Rule, osk::kPrivate);
    // Both constructors share the script name ".ctor" and differ by parameter type. The rule is an
    // int32_t in C++, so GetRuleClass supplies the enum type that scripts see.
    OSK_METHOD_NAMED(".ctor", CtorRule, osk::kReceiverFirst, osk::Param("rule", &ResultTypeRuleAttribute::GetRuleClass));
    OSK_METHOD_NAMED(".ctor", CtorText, osk::kReceiverFirst, "typeRule");
    OSK_METHOD(ToString, osk::kReceiverFirst, osk::kVirtual);
}
} // namespace TevraEngine
