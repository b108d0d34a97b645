/*
 * Turns the fields of a script class into the flat command list for one transfer kind.
 * BuildSerializationCommands looks up the routine table and marker classes, then the class walk
 * emits the base class's commands before the class's own fields. Each field passes a filter, and
 * the first matching rule picks its routine. Nested types repeat the walk one level deeper, and
 * their commands are placed right behind the owner's. One depthWarning flag goes through the whole
 * recursion, so a build logs the depth limit at most once.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
constexpr const char* kCoreModule = "TevraEngine.CoreModule.dll";
// One of these bits is enough to leave a field out, even a public one or one marked
// SerializeField, because ShouldTransferField tests them first.
constexpr uint16_t kNotSerializedAttributes =
    osk::kFieldAttributeStatic | osk::kFieldAttributeInitOnly | osk::kFieldAttributeNotSerialized;
// The low three bits hold the access level as a number, so they are masked out and compared as a
// whole, not tested bit by bit.
constexpr uint16_t kFieldAccessMask = 0x7;

bool IsValueOrClassCode(int32_t code)
{
    return code == osk::kTypeValueType || code == osk::kTypeClass;
}

// A null on either side gives false, so a marker class that could not be found simply matches
// nothing.
bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && osk::IsSubclassOf(klass, base, true);
}

ScriptingClassPtr GetListElementClass(ScriptingClassPtr listClass)
{
    // Null for a class without exactly one generic argument; the field then gets no command.
    return listClass != nullptr && listClass->genericArguments.size() == 1 ? listClass->genericArguments[0] : nullptr;
}

core::string QualifiedFieldName(ScriptingFieldPtr field)
{
    // The class that declares the field may be a base of the class being built, and the message
    // names the declaring one.
    ScriptingClassPtr declaring = Scripting::GetFieldClass(field);
    const char* namespaze = declaring != nullptr ? Scripting::GetClassNamespace(declaring) : "";
    const char* className = declaring != nullptr ? Scripting::GetClassName(declaring) : "";
    core::string name;
    if (namespaze != nullptr && namespaze[0] != '\0')
        name = FormatString("%s::%s.%s", namespaze, className, Scripting::GetFieldName(field));
    else
        name = FormatString("%s.%s", className, Scripting::GetFieldName(field));
    return name;
}

void ReportDepthLimit(const FieldDescription& description)
{
    core::string hierarchy;
    // Numbers run from the rejected field outwards. For a field one level past the limit the first
    // line shows the limit plus 1 and the last line, the field of the outermost class, shows 0.
    int number = kSerializationDepthLimit + 1;
    // Each holder is a local description in a calling frame of the recursion, so the chain can be
    // followed only while the build is running.
    for (const FieldDescription* d = &description; d != nullptr; d = d->holder)
        hierarchy += FormatString("%i: %s\n", number--, QualifiedFieldName(d->field).c_str());
    TEVRA_LOG_WARNING("Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in "
                      "one or more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                      kSerializationDepthLimit, QualifiedFieldName(description.field).c_str(), hierarchy.c_str());
}

// Script classes of the loaded script assemblies may be nested or referenced; the class
// library's may not.
bool IsFromScriptAssembly(ScriptingClassPtr klass)
{
    ScriptingImagePtr image = Scripting::GetClassImage(klass);
    if (image == nullptr || image == Scripting::GetCorlibImage())
        return false;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Without a manager there is no assembly list to check against, so every class outside the
    // class library passes.
    return manager == nullptr || manager->GetAssemblyIndexOfImage(image) >= 0;
}

// With allowAbstract the field's type may be an abstract class, or an interface even without the
// serializable mark, as used for arrays marked SerializeReference. Without it only marked,
// concrete types pass, since nested data needs a type that can be created.
bool IsSerializableClass(ScriptingClassPtr klass, bool allowAbstract)
{
    if (klass == nullptr)
        return false;
    const bool marked = (Scripting::GetClassFlags(klass) & osk::kTypeAttributeSerializable) != 0;
    const bool isInterface = Scripting::IsInterface(klass);
    bool passes;
    if (marked)
        passes = allowAbstract || (!Scripting::IsAbstract(klass) && !isInterface);
    else
        passes = allowAbstract && isInterface;
    return passes && IsFromScriptAssembly(klass);
}

// The table entry of a value class; null when the type has none (rejected 64-bit enums included).
const TransferTraitsEntry* FindTypeEntry(const TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass,
                                         const FieldDescription& description)
{
    if (klass == nullptr)
        return nullptr;
    if (Scripting::IsEnum(klass))
    {
        ScriptingClassPtr underlying = Scripting::GetClassFromType(Scripting::GetEnumBaseType(klass));
        if (underlying == GetSerializableTypeClass(kSerializableInt64) ||
            underlying == GetSerializableTypeClass(kSerializableUInt64))
        {
            TEVRA_LOG_ERROR("Unsupported enum type '%s' used for field '%s' in class '%s'",
                            underlying != nullptr ? Scripting::GetClassName(underlying) : "", description.name,
                            Scripting::GetClassName(Scripting::GetFieldClass(description.field)));
            return nullptr;
        }
        // An enum is transferred as its underlying integer, so an enum based on int takes the
        // entry for int.
        klass = underlying;
    }
    // Only the exact class matches here. Entries without a class are passed over.
    for (const TransferTraitsEntry& entry : traits.typeEntries)
    {
        if (entry.klass != nullptr && entry.klass == klass)
            return &entry;
    }
    // Engine object classes share one entry whatever their class. The test comes after the table,
    // so an entry for a specific class wins.
    if (klass->typeCode == osk::kTypeClass && DerivesFrom(klass, description.coreClasses->engineObject))
        return &traits.objectEntry;
    return nullptr;
}

// Fills in what is known from the field alone and leaves execute null for the caller to choose.
// The element members start out describing the field's own class, and the array and fixed buffer
// branches overwrite them.
SerializationCommand CommandForField(const FieldDescription& description)
{
    SerializationCommand command;
    command.field = description.field;
    command.name = description.name;
    command.fieldClass = description.fieldClass;
    command.className = description.fieldClass != nullptr ? Scripting::GetClassName(description.fieldClass) : "";
    command.typeCode = description.typeCode;
    command.offset = Scripting::GetFieldOffset(description.field);
    command.elementClass = description.fieldClass;
    command.elementTypeCode = description.fieldClass != nullptr ? description.fieldClass->typeCode : 0;
    command.isValueType = description.fieldClass != nullptr && Scripting::IsValueType(description.fieldClass);
    return command;
}

// Builds the list of a nested class one level down; the caller appends it behind its command.
void BuildChildList(const SerializationCommandBuilder& builder, ScriptingClassPtr klass,
                    const FieldDescription& description, SerializationCommandList& children, bool& depthWarning)
{
    // The changes are made to a copy, so the owner's remaining fields are still built at the old
    // depth. The description passed on becomes the holder of the nested fields, which is what
    // ReportDepthLimit follows. The nested class is not treated as a base class, so it gets its
    // own callback commands.
    SerializationCommandBuilder child = builder;
    child.klass = klass;
    child.depth = builder.depth + 1;
    EmitSerializationCommandsForClass(child, children, depthWarning, false, &description);
}

void AppendWithChildren(SerializationCommandList& list, SerializationCommand command,
                        const SerializationCommandList& children)
{
    // The list of children is already flat, so the count covers all levels below. A type with two
    // plain fields and a struct of three fields has 2 + 1 + 3 = 6 children, and taking 6 commands
    // steps over the whole subtree.
    command.childCount = static_cast<int32_t>(children.size());
    list.push_back(command);
    for (const SerializationCommand& child : children)
        list.push_back(child);
}

bool FieldHas(ScriptingFieldPtr field, ScriptingClassPtr attribute)
{
    return attribute != nullptr && Scripting::FieldHasAttribute(field, attribute);
}

void AppendCallback(const SerializationCommandBuilder& builder, SerializationCommandList& list, const char* name,
                    bool before)
{
    // The method is looked up on the interface first, and the virtual lookup then finds the
    // implementation that builder.klass uses.
    ScriptingMethodPtr declared = Scripting::GetMethodByName(builder.coreClasses->callbackReceiver, name, 0);
    if (declared == nullptr)
        return;
    SerializationCommand command;
    command.execute = builder.traits->invokeCallback;
    command.method = osk::GetVirtualMethod(builder.klass, declared);
    command.beforeSerialize = before ? 1 : 0;
    command.afterDeserialize = before ? 0 : 1;
    // A kind whose table has no callback routine gets no callback commands, so a null routine
    // never enters the list.
    if (command.execute != nullptr && command.method != nullptr)
        list.push_back(command);
}
} // namespace

// Accepts concrete serializable classes only. Structs fail the type code test, and engine objects
// are refused even when marked serializable.
bool CanBeHeldByReference(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->typeCode == osk::kTypeClass && IsSerializableClass(klass, false) &&
           !DerivesFrom(klass, GetCoreScriptingClasses().object);
}

// Optional classes that are not found stay null. The tests on them then answer false, so a missing
// callbackReceiver, for example, means that no callback commands are built.
void SerializationCoreClasses::Resolve()
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    engineObject = core.object;
    scriptBehaviour = core.scriptBehaviour;
    scriptableObject = core.scriptableObject;
    serializeField = Scripting::GetOptionalClass(kCoreModule, "TevraEngine", "SerializeField");
    serializeReference = Scripting::GetOptionalClass(kCoreModule, "TevraEngine", "SerializeReference");
    serializePrivateVariables = Scripting::GetOptionalClass(kCoreModule, "TevraEngine", "SerializePrivateVariables");
    callbackReceiver = Scripting::GetOptionalClass(kCoreModule, "TevraEngine", "ISerializationCallbackReceiver");
    if (CommonScriptingClasses* common = GetCommonScriptingClasses())
    {
        multicastDelegate = common->multicastDelegate;
        fixedBufferAttribute = common->fixedBufferAttribute;
    }
}

// Decides whether a field takes part at all. The exclusions come first and apply whatever the
// field's access or attributes; only then does a field qualify by being public or by carrying a
// marker.
bool ShouldTransferField(bool& depthWarning, ScriptingClassPtr klass, int32_t depth,
                         const FieldDescription& description, const SerializationCoreClasses& coreClasses)
{
    if ((description.attributes & kNotSerializedAttributes) != 0)
        return false;
    if (Scripting::IsGenericDictionary(description.fieldClass))
        return false;
    if (description.typeCode == osk::kTypeClass)
    {
        if (DerivesFrom(description.fieldClass, coreClasses.multicastDelegate))
            return false;
        // A field of the class's own type, like the next pointer of a list node, would nest
        // without end, so it is dropped without a message. Engine objects are exempt, since their
        // fields are handled by the object entry and not nested. Longer cycles, such as A holding
        // B holding A, are stopped by the depth limit below.
        if (description.fieldClass == klass && !DerivesFrom(klass, coreClasses.engineObject))
            return false;
    }
    // Only classes, arrays and lists are cut off here. Structs may go on past the limit because a
    // struct cannot contain itself, so their nesting ends by itself.
    if (depth > kSerializationDepthLimit &&
        (description.typeCode == osk::kTypeClass || description.typeCode == osk::kTypeSZArray ||
         Scripting::IsGenericList(description.fieldClass)))
    {
        // The flag silences only the message; each further field past the limit is still dropped.
        if (!depthWarning)
        {
            ReportDepthLimit(description);
            depthWarning = true;
        }
        return false;
    }
    if (strchr(description.name, '.') != nullptr)
        return false;
    if ((description.attributes & kFieldAccessMask) == osk::kFieldAttributePublic)
        return true;
    ScriptingClassPtr declaring = Scripting::GetFieldClass(description.field);
    // The attribute is looked for on the class that declares the field, so a marked derived class
    // does not open up the private fields of its base.
    if (coreClasses.serializePrivateVariables != nullptr && declaring != nullptr &&
        Scripting::ClassHasAttribute(declaring, coreClasses.serializePrivateVariables))
        return true;
    return FieldHas(description.field, coreClasses.serializeField) ||
           FieldHas(description.field, coreClasses.serializeReference);
}

// The rules are tried in a fixed order: arrays and lists, fixed buffers, types with a table entry,
// SerializeReference, then nested serializable types. A field that fits none of them gets no
// command and is skipped silently.
void EmitSerializationCommandsForField(const SerializationCommandBuilder& builder, const FieldDescription& description,
                                       SerializationCommandList& list, bool& depthWarning)
{
    const TransferFunctionScriptingTraits& traits = *builder.traits;
    const bool referencesOnly = builder.kind == kTransferKindRemapReferencesOnly;
    const bool serializeReference = FieldHas(description.field, builder.coreClasses->serializeReference);
    SerializationCommand command = CommandForField(description);

    if (description.typeCode == osk::kTypeSZArray || Scripting::IsGenericList(description.fieldClass))
    {
        ScriptingClassPtr element =
            description.typeCode == osk::kTypeSZArray
                ? (description.fieldClass != nullptr ? description.fieldClass->elementClass : nullptr)
                : GetListElementClass(description.fieldClass);
        if (element == nullptr)
            return;
        command.execute = traits.arrayExecutor;
        command.elementClass = element;
        command.elementTypeCode = element->typeCode;
        // The table is asked before the SerializeReference mark is looked at, so an element type
        // with its own array routine uses that routine even in a marked field.
        if (const TransferTraitsEntry* entry = FindTypeEntry(traits, element, description);
            entry != nullptr && entry->transferArray != nullptr)
        {
            // In a references-only list an array of such elements has nothing to remap, so it gets
            // no command.
            if (referencesOnly && entry->holdsReferences == 0)
                return;
            command.elementRoutine = entry->transferArray;
            command.metaFlags |= entry->metaFlags;
            list.push_back(command);
            return;
        }
        // What is left must be a struct or a class. Other element kinds, such as an array inside
        // an array, end here without a command.
        if (!IsValueOrClassCode(element->typeCode))
            return;
        command.typeName = Scripting::GetClassName(element);
        if (serializeReference)
        {
            // The declared element type may be abstract or an interface here, because the elements
            // are held by reference and can be of a derived class.
            if (IsSerializableClass(element, true) && !referencesOnly)
            {
                command.elementRoutine = traits.referenceEntry.transferArray;
                command.referenceElements = 1;
                list.push_back(command);
            }
            return;
        }
        if (IsSerializableClass(element, false))
        {
            SerializationCommandList children(kMemTempAlloc);
            BuildChildList(builder, element, description, children, depthWarning);
            // No children means that nothing inside the element type can hold a reference. The
            // other kinds keep the command even when it has no children.
            if (referencesOnly && children.empty())
                return;
            command.elementRoutine = traits.nestedEntry.transferArray;
            AppendWithChildren(list, command, children);
        }
        return;
    }

    // C# allows fixed-size buffers only inside structs, and a struct's fields are reached at depth
    // 1 or more, so the attribute lookup is skipped for the outermost class.
    if (description.typeCode == osk::kTypeValueType && builder.depth > 0 &&
        FieldHas(description.field, builder.coreClasses->fixedBufferAttribute))
    {
        // The buffer's struct has one field of this name, and the type of that field is the
        // element type of the buffer.
        ScriptingFieldPtr elementField = Scripting::GetFieldByName(description.fieldClass, "FixedElementField");
        ScriptingClassPtr element = Scripting::GetClassFromType(Scripting::GetFieldType(elementField));
        for (const TransferTraitsEntry& entry : traits.typeEntries)
        {
            if (entry.klass == nullptr || entry.klass != element || entry.transferFixedBuffer == nullptr)
                continue;
            command.execute = entry.transferFixedBuffer;
            command.elementClass = element;
            command.elementTypeCode = element->typeCode;
            // The extra flag marks the command as a fixed buffer on top of the flags of its
            // element type.
            command.metaFlags |= entry.metaFlags | kMetaFixedBuffer;
            list.push_back(command);
            break;
        }
        // Returns even when no entry matched. Going on would treat the buffer as an ordinary
        // nested struct with a single field.
        return;
    }

    if (const TransferTraitsEntry* entry = FindTypeEntry(traits, description.fieldClass, description))
    {
        command.metaFlags |= entry->metaFlags;
        // A type that has an entry never falls through to the nested case: without a field routine
        // it gets no command at all.
        if ((referencesOnly && entry->holdsReferences == 0) || entry->transferField == nullptr)
            return;
        command.execute = entry->transferField;
        list.push_back(command);
        return;
    }
    if (!IsValueOrClassCode(description.typeCode))
        return;
    if (serializeReference)
    {
        // The field stores a pointer: a struct field marked so has no room for one.
        if (description.typeCode != osk::kTypeClass)
            return;
        command.execute = traits.referenceEntry.transferField;
        command.referenceElements = 1;
        if (command.execute != nullptr)
            list.push_back(command);
        return;
    }
    if (IsSerializableClass(description.fieldClass, false))
    {
        SerializationCommandList children(kMemTempAlloc);
        // The children have to be built before the owner's command is added, because the command
        // carries their count and a references-only list drops an owner without any.
        BuildChildList(builder, description.fieldClass, description, children, depthWarning);
        if (referencesOnly && children.empty())
            return;
        command.execute = traits.nestedEntry.transferField;
        command.typeName = Scripting::GetClassName(description.fieldClass);
        AppendWithChildren(list, command, children);
    }
}

void EmitSerializationCommandsForClass(const SerializationCommandBuilder& builder, SerializationCommandList& list,
                                       bool& depthWarning, bool isBaseClass, const FieldDescription* holder)
{
    const SerializationCoreClasses& core = *builder.coreClasses;
    // Left to the outermost call for a class. The base class calls would resolve the same
    // interface methods, so the callbacks would otherwise run once per level of inheritance.
    const bool callbacks =
        !isBaseClass && core.callbackReceiver != nullptr && DerivesFrom(builder.klass, core.callbackReceiver);
    // Placed ahead of all fields, inherited ones included, so that a writer sees the values the
    // script's method has prepared.
    if (callbacks)
        AppendCallback(builder, list, "OnBeforeSerialize", true);

    ScriptingClassPtr parent = Scripting::GetParentClass(builder.klass);
    // The walk stops below the engine's own base classes, whose fields therefore never get
    // commands.
    if (parent != nullptr && parent != core.scriptBehaviour && parent != core.scriptableObject &&
        parent != core.engineObject && !Scripting::IsGenericDictionary(parent))
    {
        // Depth and holder stay the same, because inherited fields belong to the same object and
        // are not nested in it. The recursion comes before the loop over the class's own fields,
        // so with C deriving from B and B from A the order is A, B, C.
        SerializationCommandBuilder base = builder;
        base.klass = parent;
        EmitSerializationCommandsForClass(base, list, depthWarning, true, holder);
    }

    Scripting::TempAllocVector<ScriptingFieldPtr> fields;
    Scripting::GetFields(builder.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        // Nested builds keep a pointer to this description as their holder, so it has to live
        // until the field's commands have been emitted.
        FieldDescription description;
        description.field = field;
        description.type = Scripting::GetFieldType(field);
        description.fieldClass = Scripting::GetClassFromType(description.type);
        description.typeCode = Scripting::GetTypeCode(description.type);
        description.attributes = Scripting::GetFieldAttributes(field);
        description.name = Scripting::GetFieldName(field);
        description.kind = builder.kind;
        description.depth = builder.depth;
        description.coreClasses = builder.coreClasses;
        description.holder = holder;
        if (ShouldTransferField(depthWarning, builder.klass, builder.depth, description, core))
            EmitSerializationCommandsForField(builder, description, list, depthWarning);
    }

    // Comes last so that a reader has filled all fields, nested ones included, before the script's
    // method runs.
    if (callbacks && builder.kind != kTransferKindRemapAll)
        AppendCallback(builder, list, "OnAfterDeserialize", false);
}

// Commands are added to what the list already holds, so callers pass an empty one. False means
// that there is no class or no routine table for the kind; a class without any transferable fields
// still gives true and an empty list.
bool BuildSerializationCommands(ScriptingClassPtr klass, uint16_t kind, SerializationCommandList& list)
{
    FAIL_IF_V(klass == nullptr, false, "Cannot build serialization commands without a script class");
    const TransferFunctionScriptingTraits* traits = GetScriptingTraits(kind);
    if (traits == nullptr)
        return false;
    // Lives only for this build. Commands keep class pointers and routines but no pointer to this
    // object, the builder or a description, so the list can outlast all of them.
    SerializationCoreClasses core;
    core.Resolve();
    SerializationCommandBuilder builder;
    builder.klass = klass;
    builder.coreClasses = &core;
    builder.kind = kind;
    builder.traits = traits;
    // A new flag for each build, so a class that goes past the limit can be reported once per
    // transfer kind.
    bool depthWarning = false;
    EmitSerializationCommandsForClass(builder, list, depthWarning, false, nullptr);
    return true;
}
