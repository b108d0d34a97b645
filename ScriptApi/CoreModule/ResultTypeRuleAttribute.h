#pragma once
// TevraEngine.Internal.ResultTypeRuleAttribute: on an engine method whose result's type follows
// from an argument, the rule that says how, by name. Tools read it; the engine does not.
//
//   0 TypeReferencedByFirstArgument         GetComponent(type), FindObjectOfType(type)
//   1 ArrayOfTypeReferencedByFirstArgument  FindObjectsOfType(type)
//   2 TypeOfFirstArgument                   Instantiate(original, ...)
//   3 TypeReferencedBySecondArgument        Resources.Load(path, type)
#include <cstdint>
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/DeclaredEnum.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
}

namespace TevraEngine
{
enum ResultTypeRule : int32_t
{
    kResultTypeReferencedByFirstArgument = 0,
    kResultArrayOfTypeReferencedByFirstArgument = 1,
    kResultTypeOfFirstArgument = 2,
    kResultTypeReferencedBySecondArgument = 3,
};
OSK_ENUM(ResultTypeRule);

struct ResultTypeRuleAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> m_Rule;

    static osk::Class* GetRuleClass() { return OskEnumClass(static_cast<ResultTypeRule*>(nullptr)); }
    // Stores the rule's name (its number for a value without name).
    static void CtorRule(ResultTypeRuleAttribute* self, int32_t rule);
    static void CtorText(ResultTypeRuleAttribute* self, osk::String* rule);
    static osk::String* ToString(ResultTypeRuleAttribute* self);
};
} // namespace TevraEngine
