/*
 * Fills the binding attributes from their constructor arguments and declares each class to the
 * script runtime. Header and native name arguments pass through BindingsCheckedName before they
 * are stored; the other texts, and the values given to setters, are stored as they come. The
 * longer constructors of the method attributes call the shorter ones first, so a bad name raises
 * before a flag is written. The declarations in the second half tie each C++ function to its
 * script name, and the various Ctor functions all become ".ctor" there.
 */
#include "ScriptApi/SharedInternalsModule/BindingsAttributes.h"
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/SharedInternalsModule/SharedInternalsModuleImage.h"

namespace TevraEngine::Bindings
{
namespace
{
// The text itself, once it is known to be neither null nor empty.
osk::String* BindingsCheckedName(osk::String* text, const char* parameterName)
{
    // Null has to be ruled out first, because the next test reads the length.
    if (text == nullptr)
        osk::RaiseArgumentNullException(parameterName);
    // For the parameter "header" the message reads "header cannot be empty". The temporary string
    // lives until the whole call has ended, so the pointer from c_str() stays valid during it.
    if (text->length == 0)
        osk::RaiseArgumentException((std::string(parameterName) + " cannot be empty").c_str(), parameterName);
    return text;
}

// Passed by address to the NativeCategoryAttribute declaration, where the C++ type osk::Array*
// does not tell that the elements are strings.
osk::Class* BindingsStringArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().string, 1);
}

constexpr const char* kBindingsNamespace = "TevraEngine.Bindings";
// The trailing space is needed: NativeAsStructAttribute::Ctor appends the struct name directly to
// this text.
constexpr const char* kBindingsStructDeclarationPrefix = "struct ";
} // namespace

void NativeHeaderAttribute::Ctor(NativeHeaderAttribute* self, osk::String* header)
{
    // The check runs before the store, so a refused text leaves Header as it was.
    self->Header = BindingsCheckedName(header, "header");
}

// Stores the value unchecked, so null and empty texts are accepted here although the constructor
// refuses them.
void NativeHeaderAttribute::set_Header(NativeHeaderAttribute* self, osk::String* value)
{
    self->Header = value;
}

// Writes nothing: Name and both flags keep the values the object was allocated with.
void NativeMethodAttribute::Ctor(NativeMethodAttribute*) {}

void NativeMethodAttribute::CtorWithName(NativeMethodAttribute* self, osk::String* name)
{
    self->Name = BindingsCheckedName(name, "name");
}

// CtorWithName runs first, so a null or empty name raises before the flag is set.
void NativeMethodAttribute::CtorWithFreeFunction(NativeMethodAttribute* self, osk::String* name, bool isFreeFunction)
{
    CtorWithName(self, name);
    self->IsFreeFunction = isFreeFunction;
}

// Each longer overload adds one field to the shorter one. The arguments ("GetMaterial", true,
// false) set Name, then IsFreeFunction to true, then IsThreadSafe to false.
void NativeMethodAttribute::CtorWithThreadSafe(NativeMethodAttribute* self, osk::String* name, bool isFreeFunction,
                                               bool isThreadSafe)
{
    CtorWithFreeFunction(self, name, isFreeFunction);
    self->IsThreadSafe = isThreadSafe;
}

void NativeMethodAttribute::set_Name(NativeMethodAttribute* self, osk::String* value)
{
    self->Name = value;
}

void NativeMethodAttribute::set_IsFreeFunction(NativeMethodAttribute* self, bool value)
{
    self->IsFreeFunction = value;
}

void NativeMethodAttribute::set_IsThreadSafe(NativeMethodAttribute* self, bool value)
{
    self->IsThreadSafe = value;
}

// Sets the inherited flag directly, as there is no name to check; Name stays unset.
void FreeFunctionAttribute::Ctor(FreeFunctionAttribute* self)
{
    self->IsFreeFunction = true;
}

// The base overload checks the name and stores the fixed true, so this class needs no check of its
// own.
void FreeFunctionAttribute::CtorWithName(FreeFunctionAttribute* self, osk::String* name)
{
    NativeMethodAttribute::CtorWithFreeFunction(self, name, true);
}

// Only the thread flag is left to the caller. The free function flag starts as true, though the
// inherited set_IsFreeFunction can still change it.
void FreeFunctionAttribute::CtorWithThreadSafe(FreeFunctionAttribute* self, osk::String* name, bool isThreadSafe)
{
    NativeMethodAttribute::CtorWithThreadSafe(self, name, true, isThreadSafe);
}

void NativeNameAttribute::Ctor(NativeNameAttribute* self, osk::String* name)
{
    // An exception raised here names the parameter "name", which matches the script parameter in
    // the declaration below.
    self->Name = BindingsCheckedName(name, "name");
}

void NativeNameAttribute::set_Name(NativeNameAttribute* self, osk::String* value)
{
    self->Name = value;
}

void NativeTypeAttribute::Ctor(NativeTypeAttribute* self)
{
    // Zero is the starting value for the options in each constructor that takes none; the two
    // texts are left unset.
    self->CodegenOptions = 0;
}

void NativeTypeAttribute::CtorWithOptions(NativeTypeAttribute* self, int32_t codegenOptions)
{
    self->CodegenOptions = codegenOptions;
}

// The header is checked before either field is written. The intermediate struct name stays unset.
void NativeTypeAttribute::CtorWithHeader(NativeTypeAttribute* self, osk::String* header)
{
    self->Header = BindingsCheckedName(header, "header");
    self->CodegenOptions = 0;
}

// The struct name is stored unchecked, so null is accepted, and Header is left unset.
void NativeTypeAttribute::CtorWithStructName(NativeTypeAttribute* self, int32_t codegenOptions,
                                             osk::String* intermediateStructName)
{
    self->CodegenOptions = codegenOptions;
    self->IntermediateScriptingStructName = intermediateStructName;
}

void NativeTypeAttribute::set_Header(NativeTypeAttribute* self, osk::String* value)
{
    self->Header = value;
}

void NativeTypeAttribute::set_IntermediateScriptingStructName(NativeTypeAttribute* self, osk::String* value)
{
    self->IntermediateScriptingStructName = value;
}

void NativeTypeAttribute::set_CodegenOptions(NativeTypeAttribute* self, int32_t value)
{
    self->CodegenOptions = value;
}

// Leaves Enabled unwritten; the overload with a condition is the one that turns it on.
void NativeConditionalAttribute::Ctor(NativeConditionalAttribute*) {}

void NativeConditionalAttribute::CtorWithCondition(NativeConditionalAttribute* self, osk::String* condition)
{
    self->Condition = condition;
    // Set whatever the condition holds, so a null or empty text enables the attribute too.
    self->Enabled = true;
}

// Changes the text alone. An object built without a condition is not enabled by setting one here;
// that takes set_Enabled as well.
void NativeConditionalAttribute::set_Condition(NativeConditionalAttribute* self, osk::String* value)
{
    self->Condition = value;
}

void NativeConditionalAttribute::set_Enabled(NativeConditionalAttribute* self, bool value)
{
    self->Enabled = value;
}

// Type is not written, so it keeps the value the object was allocated with.
void StaticAccessorAttribute::Ctor(StaticAccessorAttribute* self, osk::String* name)
{
    self->Name = name;
}

// The type is kept as a plain integer, with no range check.
void StaticAccessorAttribute::CtorWithType(StaticAccessorAttribute* self, osk::String* name, int32_t type)
{
    self->Name = name;
    self->Type = type;
}

void StaticAccessorAttribute::set_Name(StaticAccessorAttribute* self, osk::String* value)
{
    self->Name = value;
}

void StaticAccessorAttribute::set_Type(StaticAccessorAttribute* self, int32_t value)
{
    self->Type = value;
}

// Both texts come from the caller. The declaration is not built from the name, unlike in
// NativeAsStructAttribute.
void NativeClassAttribute::Ctor(NativeClassAttribute* self, osk::String* qualifiedName, osk::String* declaration)
{
    self->QualifiedNativeName = qualifiedName;
    self->Declaration = declaration;
}

void NativeClassAttribute::set_QualifiedNativeName(NativeClassAttribute* self, osk::String* value)
{
    self->QualifiedNativeName = value;
}

void NativeClassAttribute::set_Declaration(NativeClassAttribute* self, osk::String* value)
{
    self->Declaration = value;
}

// Builds the declaration from the name: "ColorRGBAf" is stored as StructName and gives the
// Declaration "struct ColorRGBAf".
void NativeAsStructAttribute::Ctor(NativeAsStructAttribute* self, osk::String* structName)
{
    self->StructName = structName;
    // A null name is treated as empty text and never reaches ToUtf8; the declaration is then just
    // the prefix.
    self->Declaration = osk::NewString(std::string(kBindingsStructDeclarationPrefix) +
                                       (structName != nullptr ? osk::ToUtf8(structName) : std::string()));
}

// Does not rebuild Declaration, which keeps the text made in the constructor until set_Declaration
// replaces it.
void NativeAsStructAttribute::set_StructName(NativeAsStructAttribute* self, osk::String* value)
{
    self->StructName = value;
}

void NativeAsStructAttribute::set_Declaration(NativeAsStructAttribute* self, osk::String* value)
{
    self->Declaration = value;
}

// Neither argument is checked, so a null category or a null array is stored as given.
void NativeCategoryAttribute::Ctor(NativeCategoryAttribute* self, osk::String* category, osk::Array* names)
{
    self->Category = category;
    self->Names = names;
}

void NativeCategoryAttribute::set_Category(NativeCategoryAttribute* self, osk::String* value)
{
    self->Category = value;
}

void NativeCategoryAttribute::set_Names(NativeCategoryAttribute* self, osk::Array* value)
{
    self->Names = value;
}

// Building the attribute is what turns the flag on; set_ThreadSafe can turn it off again.
void ThreadSafeAttribute::Ctor(ThreadSafeAttribute* self)
{
    self->ThreadSafe = true;
}

void ThreadSafeAttribute::set_ThreadSafe(ThreadSafeAttribute* self, bool value)
{
    self->ThreadSafe = value;
}

// As with ThreadSafeAttribute, the flag is true from construction and takes no argument.
void NativeThrowsAttribute::Ctor(NativeThrowsAttribute* self)
{
    self->ThrowsException = true;
}

void NativeThrowsAttribute::set_ThrowsException(NativeThrowsAttribute* self, bool value)
{
    self->ThrowsException = value;
}

void NotNullAttribute::Ctor(NotNullAttribute* self)
{
    self->IsNotNull = true;
}

void NotNullAttribute::set_IsNotNull(NotNullAttribute* self, bool value)
{
    self->IsNotNull = value;
}

// There is nothing to store: the presence of the attribute on a member is all it says.
void VisibleToOtherModulesAttribute::Ctor(VisibleToOtherModulesAttribute*) {}

void IgnoreAttribute::Ctor(IgnoreAttribute*) {}

OSK_DEFINE_CLASS(NativeHeaderAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(Header);
    // The texts after osk::kReceiverFirst name the script parameters in order. The C++ self is the
    // receiver and is not listed, so a function with two C++ parameters has one name here.
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "header");
    OSK_METHOD(set_Header, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(NativeMethodAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(Name);
    OSK_FIELD(IsFreeFunction);
    OSK_FIELD(IsThreadSafe);
    // The four overloads share one script name but have distinct C++ names, so each can be
    // referred to here without ambiguity. A new overload needs its own C++ function and its own
    // line.
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithName, osk::kReceiverFirst, "name");
    OSK_METHOD_NAMED(".ctor", CtorWithFreeFunction, osk::kReceiverFirst, "name", "isFreeFunction");
    OSK_METHOD_NAMED(".ctor", CtorWithThreadSafe, osk::kReceiverFirst, "name", "isFreeFunction", "isThreadSafe");
    OSK_METHOD(set_Name, osk::kReceiverFirst, "value");
    OSK_METHOD(set_IsFreeFunction, osk::kReceiverFirst, "value");
    OSK_METHOD(set_IsThreadSafe, osk::kReceiverFirst, "value");
}

// Declares no fields: the name and both flags belong to NativeMethodAttribute, along with their
// setters.
OSK_DEFINE_CLASS(FreeFunctionAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithName, osk::kReceiverFirst, "name");
    OSK_METHOD_NAMED(".ctor", CtorWithThreadSafe, osk::kReceiverFirst, "name", "isThreadSafe");
}

OSK_DEFINE_CLASS(NativeNameAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(Name);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "name");
    OSK_METHOD(set_Name, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(NativeTypeAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(Header);
    OSK_FIELD(IntermediateScriptingStructName);
    OSK_FIELD(CodegenOptions);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    // This overload and the next both take one argument and differ by its type, an integer here
    // and a text there.
    OSK_METHOD_NAMED(".ctor", CtorWithOptions, osk::kReceiverFirst, "codegenOptions");
    OSK_METHOD_NAMED(".ctor", CtorWithHeader, osk::kReceiverFirst, "header");
    OSK_METHOD_NAMED(".ctor", CtorWithStructName, osk::kReceiverFirst, "codegenOptions", "intermediateStructName");
    OSK_METHOD(set_Header, osk::kReceiverFirst, "value");
    OSK_METHOD(set_IntermediateScriptingStructName, osk::kReceiverFirst, "value");
    OSK_METHOD(set_CodegenOptions, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(NativeConditionalAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(Condition);
    OSK_FIELD(Enabled);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithCondition, osk::kReceiverFirst, "condition");
    OSK_METHOD(set_Condition, osk::kReceiverFirst, "value");
    OSK_METHOD(set_Enabled, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(StaticAccessorAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(Name);
    OSK_FIELD(Type);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "name");
    OSK_METHOD_NAMED(".ctor", CtorWithType, osk::kReceiverFirst, "name", "type");
    OSK_METHOD(set_Name, osk::kReceiverFirst, "value");
    OSK_METHOD(set_Type, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(NativeClassAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(QualifiedNativeName);
    OSK_FIELD(Declaration);
    // The parameter names are separate from the C++ ones: the first is qualifiedName in the
    // function's own signature, but scripts see the text given here.
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "qualifiedCppName", "declaration");
    OSK_METHOD(set_QualifiedNativeName, osk::kReceiverFirst, "value");
    OSK_METHOD(set_Declaration, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(NativeAsStructAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(StructName);
    OSK_FIELD(Declaration);
    // Takes the name alone, since the constructor derives the declaration from it.
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "structName");
    OSK_METHOD(set_StructName, osk::kReceiverFirst, "value");
    OSK_METHOD(set_Declaration, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(NativeCategoryAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(Category);
    // The element type has to be given explicitly. The field, the constructor parameter and the
    // setter parameter name the same string array class, so a change to one belongs in all three.
    OSK_FIELD(Names, osk::TypeIs(&BindingsStringArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "category",
                     osk::Param("names", &BindingsStringArrayClass));
    OSK_METHOD(set_Category, osk::kReceiverFirst, "value");
    OSK_METHOD(set_Names, osk::kReceiverFirst, osk::Param("value", &BindingsStringArrayClass));
}

OSK_DEFINE_CLASS(ThreadSafeAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(ThreadSafe);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(set_ThreadSafe, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(NativeThrowsAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(ThrowsException);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(set_ThrowsException, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(NotNullAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    OSK_FIELD(IsNotNull);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(set_IsNotNull, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(VisibleToOtherModulesAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    // This marker and IgnoreAttribute are the sealed classes here. NativeMethodAttribute has to
    // stay open, as FreeFunctionAttribute derives from it.
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(IgnoreAttribute, kSharedInternalsModuleImageName, kBindingsNamespace)
{
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
}
} // namespace TevraEngine::Bindings
