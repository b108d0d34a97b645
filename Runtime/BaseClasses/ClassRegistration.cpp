/*
 * Registers the engine's classes with the TypeManager by merging two sources: a constant table
 * describing the build's classes, and a linked list that ClassCodeRegistration objects join when
 * constructed. RegisterEngineClasses first registers the value types, then walks the table. For a
 * row whose class ID is found in the list, the linked code supplies the record, size, factory and
 * callbacks; otherwise a record owned by this registry is filled from the row. RegisterLinkedClass
 * bypasses the table and registers from the code alone. Class code has to be in the list before
 * RegisterEngineClasses runs, or its class is registered into the registry's own record instead.
 */
#include "Runtime/BaseClasses/ClassRegistration.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Shorthands for the flags column of the table; a 0 there means neither abstract nor sealed.
const uint32_t A = kTypeIsAbstract;
const uint32_t S = kTypeIsSealed;
// Shorthands for the attribute arrays. Each row that uses one gives 1 as its attribute count, and
// rows without attributes give null and 0.
const TypeAttribute* const kNoRefs = kNoObjectReferencesAttributes;
const TypeAttribute* const kHost = kManagedObjectHostAttributes;

// The build's classes, in registration order. Object (0) registers with the object tables.
const EngineClassDesc kEngineClasses[] = {
    {"Camera", 20, 8, "Core", 2288, S, "", nullptr, 0},
    {"Behaviour", 8, 2, "Core", 64, A, "", nullptr, 0},
    {"Component", 2, 18, "Core", 56, 0, "Tevra", nullptr, 0},
    {"EditorExtension", 18, 0, "Core", 48, A, "", nullptr, 0},
    {"ReflectionProbe", 215, 8, "Core", 224, S, "", nullptr, 0},
    {"QualitySettings", 47, 6, "Core", 80, 0, "", nullptr, 0},
    {"GlobalGameManager", 6, 9, "Core", 48, A, "", nullptr, 0},
    {"GameManager", 9, 0, "Core", 48, A, "", nullptr, 0},
    {"TrailRenderer", 96, 25, "Core", 576, 0, "", nullptr, 0},
    {"Renderer", 25, 2, "Core", 448, A, "", nullptr, 0},
    {"LineRenderer", 120, 25, "Core", 520, 0, "", nullptr, 0},
    {"Shader", 48, 130, "Core", 872, 0, "", nullptr, 0},
    {"NamedObject", 130, 18, "Core", 56, A, "", nullptr, 0},
    {"Material", 21, 130, "Core", 208, 0, "", nullptr, 0},
    {"Light", 108, 8, "Core", 104, S, "", nullptr, 0},
    {"MeshFilter", 33, 2, "Core", 64, 0, "", nullptr, 0},
    {"MeshRenderer", 23, 25, "Core", 528, S, "", nullptr, 0},
    {"GraphicsSettings", 30, 6, "Core", 288, 0, "", nullptr, 0},
    {"Mesh", 43, 130, "Core", 592, 0, "", kNoRefs, 1},
    {"Texture", 27, 130, "Core", 200, A, "", kNoRefs, 1},
    {"Texture2D", 28, 27, "Core", 264, 0, "", kNoRefs, 1},
    {"Cubemap", 89, 28, "Core", 288, 0, "", kNoRefs, 1},
    {"Texture3D", 117, 27, "Core", 240, 0, "", kNoRefs, 1},
    {"Texture2DArray", 187, 27, "Core", 248, 0, "", kNoRefs, 1},
    {"CubemapArray", 188, 27, "Core", 240, 0, "", kNoRefs, 1},
    {"RenderTexture", 84, 27, "Core", 320, 0, "", kNoRefs, 1},
    {"GUIElement", 133, 8, "Core", 64, A, "", nullptr, 0},
    {"GUILayer", 92, 8, "Core", 64, 0, "", nullptr, 0},
    {"Skybox", 45, 8, "Core", 72, S, "", nullptr, 0},
    {"FlareLayer", 124, 8, "Core", 64, S, "", nullptr, 0},
    {"Flare", 121, 130, "Core", 120, 0, "", nullptr, 0},
    {"GameObject", 1, 18, "Core", 128, 0, "", nullptr, 0},
    {"ScriptBehaviour", 114, 8, "Core", 304, S, "", kHost, 1},
    {"TextAsset", 49, 130, "Core", 96, 0, "", nullptr, 0},
    {"ComputeShader", 72, 130, "Core", 424, 0, "", nullptr, 0},
    {"LowerResBlitTexture", 1480428607, 27, "Core", 208, 0, "", kNoRefs, 1},
    {"PreloadData", 150, 130, "Core", 120, 0, "", kNoRefs, 1},
    {"RectTransform", 224, 4, "Core", 248, S, "UI", nullptr, 0},
    {"Transform", 4, 2, "Core", 184, 0, "", nullptr, 0},
    {"Sprite", 213, 130, "Core", 432, 0, "", nullptr, 0},
    {"SpriteAtlas", 1201, 130, "Core", 144, 0, "", nullptr, 0},
    {"NavMeshAgent", 195, 8, "AI", 144, 0, "", nullptr, 0},
    {"OffMeshLinkComponent", 191, 8, "AI", 136, 0, "", nullptr, 0},
    {"NavMeshObstacle", 1860, 8, "AI", 208, 0, "", nullptr, 0},
    {"ParticleSystem", 198, 2, "ParticleSystem", 152, S, "", nullptr, 0},
    {"ParticleSystemRenderer", 199, 25, "ParticleSystem", 1696, S, "", nullptr, 0},
    {"AudioClip", 83, 271, "Audio", 224, 0, "", nullptr, 0},
    {"SampleClip", 271, 130, "Audio", 208, 0, "", nullptr, 0},
    {"AudioListener", 81, 180, "Audio", 192, 0, "", nullptr, 0},
    {"AudioBehaviour", 180, 8, "Audio", 64, A, "", nullptr, 0},
    {"AudioSource", 82, 180, "Audio", 1016, 0, "", nullptr, 0},
    {"AnimatorOverrideController", 221, 93, "Animation", 320, 0, "", nullptr, 0},
    {"RuntimeAnimatorController", 93, 130, "Animation", 168, A, "", nullptr, 0},
    {"Animation", 111, 8, "Animation", 568, S, "", nullptr, 0},
    {"Collider", 56, 2, "Physics", 112, A, "", nullptr, 0},
    {"ScriptAsset", 115, 49, "Core", 248, 0, "", kNoRefs, 1},
    {"TevraConnectSettings", 310, 6, "TevraConnect", 544, 0, "", nullptr, 0},
    {"AudioManager", 11, 6, "Audio", 912, 0, "", nullptr, 0},
    {"PlayerSettings", 129, 6, "Core", 1048, 0, "", nullptr, 0},
    {"PhysicsManager", 55, 6, "Physics", 272, 0, "", nullptr, 0},
    {"TimeManager", 5, 6, "Core", 1064, 0, "", nullptr, 0},
    {"InputManager", 13, 6, "Core", 352, 0, "", nullptr, 0},
    {"TagManager", 78, 6, "Core", 1400, S, "", kNoRefs, 1},
    {"DelayedCallManager", 98, 6, "Core", 88, 0, "", nullptr, 0},
    {"BuildSettings", 141, 6, "Core", 376, 0, "", nullptr, 0},
    {"RuntimeInitializeOnLoadManager", 300, 6, "Core", 408, 0, "", nullptr, 0},
    {"ResourceManager", 147, 6, "Core", 112, 0, "", kNoRefs, 1},
    {"ScriptMapper", 94, 6, "Core", 112, 0, "", nullptr, 0},
    {"ManagedCodeManager", 116, 6, "Core", 552, 0, "", nullptr, 0},
    {"NavMeshProjectSettings", 126, 6, "AI", 1640, 0, "", nullptr, 0},
    {"LightmapSettings", 157, 3, "Core", 360, 0, "", nullptr, 0},
    {"LevelGameManager", 3, 9, "Core", 48, A, "", nullptr, 0},
    {"RenderSettings", 104, 3, "Core", 448, 0, "", nullptr, 0},
    {"AnimationClip", 74, 207, "Animation", 536, 0, "", nullptr, 0},
    {"Motion", 207, 130, "Animation", 128, A, "", nullptr, 0},
    {"Rigidbody", 54, 2, "Physics", 200, S, "", nullptr, 0},
    {"NavMeshSettings", 196, 3, "AI", 56, 0, "", nullptr, 0},
    {"NavMeshData", 238, 130, "AI", 272, 0, "", nullptr, 0},
    {"SphereCollider", 135, 56, "Physics", 128, S, "", nullptr, 0},
    {"BoxCollider", 65, 56, "Physics", 232, S, "", nullptr, 0},
    {"WindZone", 182, 8, "Core", 112, 0, "", nullptr, 0},
};
const uint32_t kEngineClassCount = sizeof(kEngineClasses) / sizeof(kEngineClasses[0]);
// Adding or removing a row means changing this number as well. s_DeclaredRecords is sized from the
// same count, so each row has a record at its own index.
static_assert(kEngineClassCount == 81, "the build registers 81 engine classes besides Object");

// Records of the classes whose code is not linked into this program.
TypeRecord s_DeclaredRecords[kEngineClassCount];

// The value types that messages carry.
TypeRecord s_IntType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_BoolType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_FloatType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_ManagedObjectType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_CollisionType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Vector3fType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_RootMotionDataType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Collision2DType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_AudioMixerLiveUpdateFloatType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_AudioMixerLiveUpdateBoolType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_Polygon2DType = TEVRA_UNREGISTERED_TYPE_RECORD;
TypeRecord s_VoidType = TEVRA_UNREGISTERED_TYPE_RECORD;

// Head of the list of linked class code. The null is a constant initialiser, so it is in place
// before any constructor runs during static initialisation, and registrations in other translation
// units can join in whatever order they are constructed.
ClassCodeRegistration* s_FirstClassCode = nullptr;

// Returns the row number rather than the row, because the same number selects the record in
// s_DeclaredRecords. Class ID 8 gives 1, the second row; class ID 0 gives -1, since Object has no
// row.
int FindEngineClassRow(int32_t classID)
{
    for (uint32_t i = 0; i < kEngineClassCount; ++i)
    {
        if (kEngineClasses[i].classID == classID)
            return static_cast<int>(i);
    }
    return -1;
}

// The record an engine class is registered into: its code's, else the registry's own.
TypeRecord* EngineClassRecord(int32_t classID)
{
    // Object is answered before the look-ups because neither the table nor s_DeclaredRecords has a
    // place for it. Rows with base class ID 0, such as EditorExtension, get their base here.
    if (classID == 0)
        return &Object::s_TypeRecord;
    // Linked code takes precedence over the table, as it does in RegisterEngineClass. The two must
    // agree, or derived classes would point to a base record that is never filled.
    if (const ClassCodeRegistration* code = FindClassCodeRegistration(classID))
        return code->type;
    const int row = FindEngineClassRow(classID);
    return row >= 0 ? &s_DeclaredRecords[row] : nullptr;
}

// The registration of a class with the given identity; a linked class brings its factory,
// size, attributes and callbacks, and its own record to fill.
TypeRegistrationDesc MakeRegistration(const char* className, const char* classNamespace, const char* module,
                                      int32_t classID, uint32_t flags, const TypeRecord* base,
                                      const ClassCodeRegistration* code)
{
    // Without linked code, the record to fill and the size are left for the caller to supply, as
    // RegisterEngineClass does.
    TypeRegistrationDesc registration = {};
    TypeRecord& init = registration.init;
    init = TEVRA_UNREGISTERED_TYPE_RECORD;
    init.base = base;
    init.className = className;
    init.classNamespace = classNamespace != nullptr ? classNamespace : "";
    // The table names a module in each row, so this fallback serves RegisterLinkedClass calls that
    // pass a null module.
    init.module = module != nullptr ? module : "undefined";
    init.persistentTypeID = classID;
    // The flags are the caller's, not necessarily those of the linked code: an engine class takes
    // them from its table row even when its code is linked.
    init.isAbstract = (flags & kTypeIsAbstract) != 0;
    init.isSealed = (flags & kTypeIsSealed) != 0;
    if (code != nullptr)
    {
        // The abstract flag overrides the code's factory, so an abstract class is registered
        // without one even if its code provides it.
        init.factory = init.isAbstract ? nullptr : code->factory;
        init.size = code->size;
        init.attributes = code->attributes;
        init.attributeCount = code->attributeCount;
        registration.type = code->type;
        registration.initCallback = code->initCallback;
        registration.postInitCallback = code->postInitCallback;
        registration.cleanupCallback = code->cleanupCallback;
    }
    return registration;
}

// Registers one table row. The name, namespace, module, class ID and flags are taken from the row;
// the rest depends on whether code for that class ID is linked.
void RegisterEngineClass(uint32_t row)
{
    const EngineClassDesc& desc = kEngineClasses[row];
    const ClassCodeRegistration* code = FindClassCodeRegistration(desc.classID);
    // The base may not be registered yet: Camera is the first row, while its base Behaviour (8) is
    // the second. Only the record's address is taken here, and that is fixed before the record is
    // filled.
    const TypeRecord* base = EngineClassRecord(desc.baseClassID);
    if (code != nullptr)
    {
        // A differing name is only reported. Registration goes on under the table's name, because
        // MakeRegistration is given the row's name.
        if (strcmp(code->className, desc.className) != 0)
            TEVRA_LOG_ERROR("Class ID %d belongs to %s, but the linked class is %s", desc.classID, desc.className,
                            code->className);
        // Bases are compared by record address, so equal class names on two different records
        // still count as a mismatch.
        if (code->baseType != base)
        {
            TEVRA_LOG_ERROR("Class %s derives from %s in code, but the build registers it under %s", desc.className,
                            code->baseType != nullptr ? code->baseType->className : "nothing",
                            base != nullptr ? base->className : "nothing");
            // Here the code wins over the table, even when its base is null, so the registered
            // hierarchy follows what the linked class declares.
            base = code->baseType;
        }
    }
    TypeRegistrationDesc registration =
        MakeRegistration(desc.className, desc.classNamespace, desc.module, desc.classID, desc.flags, base, code);
    if (code == nullptr)
    {
        // The row's size counts only for a class without linked code. Camera, for example, is
        // registered with 2288 in that case, and otherwise with the size its code reports.
        registration.init.size = desc.size;
        // This has to be the record at the same row number, because EngineClassRecord hands out
        // that address as the base of derived classes.
        registration.type = &s_DeclaredRecords[row];
    }
    // The build's attributes hold for a class whose code declares none.
    if (registration.init.attributes == nullptr)
    {
        // Array and count are replaced together so that the count keeps matching the array it
        // describes.
        registration.init.attributes = desc.attributes;
        registration.init.attributeCount = desc.attributeCount;
    }
    TypeManager::Get().RegisterType(registration);
}
} // namespace

// --- Linked class code ---

ClassCodeRegistration::ClassCodeRegistration(TypeRecord* type_, const TypeRecord* baseType_, const char* className_,
                                             const char* classNamespace_, int32_t classID_, int32_t size_,
                                             uint32_t flags_, TypeFactoryFunction factory_, TypeCallback initCallback_,
                                             TypeCallback postInitCallback_, TypeCallback cleanupCallback_,
                                             const TypeAttribute* attributes_, uint64_t attributeCount_)
    : type(type_),
      baseType(baseType_),
      className(className_),
      classNamespace(classNamespace_),
      classID(classID_),
      size(size_),
      flags(flags_),
      factory(factory_),
      initCallback(initCallback_),
      postInitCallback(postInitCallback_),
      cleanupCallback(cleanupCallback_),
      attributes(attributes_),
      attributeCount(attributeCount_),
      next(s_FirstClassCode)
{
    // The initialiser list has already saved the old head in next, so replacing the head loses
    // nothing. The list keeps the object's address and nothing here removes it, so a registration
    // must live as long as look-ups are made.
    s_FirstClassCode = this;
}

ClassCodeRegistration* GetFirstClassCodeRegistration()
{
    return s_FirstClassCode;
}

const ClassCodeRegistration* FindClassCodeRegistration(int32_t classID)
{
    // The list runs from the newest registration to the oldest, so if two share a class ID, the
    // one constructed last is found.
    for (const ClassCodeRegistration* code = s_FirstClassCode; code != nullptr; code = code->next)
    {
        if (code->classID == classID)
            return code;
    }
    return nullptr;
}

// --- Registration ---

template <>
const TypeRecord* TypeOf<int>()
{
    // The address is valid at any time and can serve as the type's identity, but the record holds
    // its unregistered contents until RegisterEngineClasses has run.
    return &s_IntType;
}
template <>
const TypeRecord* TypeOf<bool>()
{
    return &s_BoolType;
}
template <>
const TypeRecord* TypeOf<float>()
{
    return &s_FloatType;
}
template <>
const TypeRecord* TypeOf<void>()
{
    return &s_VoidType;
}
template <>
const TypeRecord* TypeOf<Vector3f>()
{
    return &s_Vector3fType;
}

// Exposes the table itself, not a copy, in registration order. The count comes out as 81, which
// leaves out Object.
const EngineClassDesc* GetEngineClassTable(uint32_t& count)
{
    count = kEngineClassCount;
    return kEngineClasses;
}

bool IsEngineClassID(int32_t classID)
{
    // Object is accepted explicitly because it has no row. Linked code is not consulted, so a
    // class known only through its code is not an engine class here, although GetEngineClassRecord
    // does find its record.
    return classID == 0 || FindEngineClassRow(classID) >= 0;
}

// The record can be returned before it has been registered, so a non-null result does not show
// that its fields are filled. An ID that is neither Object's, nor linked, nor in the table gives
// null.
const TypeRecord* GetEngineClassRecord(int32_t classID)
{
    return EngineClassRecord(classID);
}

void RegisterEngineClasses()
{
    TypeManager& types = TypeManager::Get();
    // The IDs cover 100000 to 100011 without gaps, although the calls do not follow that order,
    // and none of them equals a class ID in the table. A new value type needs an ID that is free
    // in both sets.
    types.RegisterNonObjectType(100000, &s_IntType, "int", "");
    types.RegisterNonObjectType(100001, &s_BoolType, "bool", "");
    types.RegisterNonObjectType(100002, &s_FloatType, "float", "");
    types.RegisterNonObjectType(100011, &s_VoidType, "void", "");
    types.RegisterNonObjectType(100010, &s_Polygon2DType, "Polygon2D", "");
    types.RegisterNonObjectType(100005, &s_Vector3fType, "Vector3f", "");
    types.RegisterNonObjectType(100009, &s_AudioMixerLiveUpdateBoolType, "AudioMixerLiveUpdateBool", "");
    types.RegisterNonObjectType(100008, &s_AudioMixerLiveUpdateFloatType, "AudioMixerLiveUpdateFloat", "");
    types.RegisterNonObjectType(100004, &s_CollisionType, "Collision", "");
    types.RegisterNonObjectType(100007, &s_Collision2DType, "Collision2D", "");
    types.RegisterNonObjectType(100003, &s_ManagedObjectType, "ManagedObject", "");
    types.RegisterNonObjectType(100006, &s_RootMotionDataType, "RootMotionData", "");
    for (uint32_t row = 0; row < kEngineClassCount; ++row)
        RegisterEngineClass(row);
}

// Registers a class from its code alone: identity, flags and base come from the registration
// object, and no name or base is compared with the table. It is meant for classes without a row,
// since RegisterEngineClasses already covers linked classes that have one.
void RegisterLinkedClass(const ClassCodeRegistration& code, const char* module)
{
    TypeManager::Get().RegisterType(
        MakeRegistration(code.className, code.classNamespace, module, code.classID, code.flags, code.baseType, &code));
}
