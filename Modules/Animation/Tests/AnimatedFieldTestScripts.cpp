/*
 * Builds the script classes the animation tests drive and adds them to two test images. One
 * registered function supplies the animation module's own classes where they are missing, the
 * other defines the enumeration, value type, behaviour and plain classes with field offsets taken
 * from the C++ structs in the header. Tests can therefore write through the script side and read
 * the same memory through the structs. The second function requires the animation image itself,
 * because its classes need parents and attributes from there.
 */
#include "Modules/Animation/Tests/AnimatedFieldTestScripts.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

OSK_SCRIPT_CLASS(animatedfieldtests::DialObject);
OSK_SCRIPT_CLASS(animatedfieldtests::TuningObject);
OSK_SCRIPT_CLASS(animatedfieldtests::FineTuningObject);

namespace animatedfieldtests
{
namespace
{
// Size of the object header, from which the offsets of value type and enumeration layouts are
// counted.
constexpr int32_t kHeader = static_cast<int32_t>(sizeof(osk::Object));

// The animation module's attribute marking fields animation may not drive; the test
// executables carry no engine script classes, so the test image part adds it when missing.
void DefineAnimationModuleParts(osk::Image& image)
{
    if (osk::FindClass(&image, "TevraEngine.Animations", "NotKeyableAttribute") == nullptr)
        osk::ClassBuilder(image, "TevraEngine.Animations", "NotKeyableAttribute", kHeader)
            .Parent(osk::Corlib().attribute)
            .Done();
    // The animator's script classes, which the module's cache mark looks for; state-machine
    // behaviours are scriptable objects.
    if (osk::FindClass(&image, "TevraEngine", "StateMachineBehaviour") == nullptr)
        osk::ClassBuilder(image, "TevraEngine", "StateMachineBehaviour", sizeof(managertests::EngineObject))
            .Parent(managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "ScriptableObject"))
            .Done();
    if (osk::FindClass(&image, "TevraEngine", "SharedBetweenAnimatorsAttribute") == nullptr)
        osk::ClassBuilder(image, "TevraEngine", "SharedBetweenAnimatorsAttribute", kHeader)
            .Parent(osk::Corlib().attribute)
            .Done();
}

// The registration is made by this static object's constructor, so no test has to call the
// function.
osk::ImageRegistration s_AnimationModuleParts("TevraEngine.AnimationModule.dll", &DefineAnimationModuleParts, 525);

// The order of definitions matters: a field or parent takes a finished class pointer, so DialMode
// and Trim come before Dial, and Tuning before FineTuning.
void DefineAnimatedFieldTestClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* behaviour =
        managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "ScriptBehaviour");
    // Defined (with its parts) before the fields that carry its attribute.
    osk::Image* animationImage = osk::RequireImage("TevraEngine.AnimationModule.dll");
    // Stays null when the image is missing; Dial is then still defined, but its locked field
    // carries no mark.
    osk::Class* notKeyable = animationImage != nullptr
                                 ? osk::FindClass(animationImage, "TevraEngine.Animations", "NotKeyableAttribute")
                                 : nullptr;

    osk::Class* mode = osk::ClassBuilder(image, kNamespace, "DialMode", kHeader + 4).Enum(c.int32).Done();
    // The offsets are those of a value with a header in front. Embedded in another object the
    // value has no header, so bias ends up 4 bytes after the start of trim, not 4 bytes after a
    // header.
    osk::Class* trim = osk::ClassBuilder(image, kNamespace, "Trim", kHeader + sizeof(TrimValue))
                           .Flags(osk::kTypeAttributePublic | osk::kTypeAttributeSerializable)
                           .ValueType(sizeof(TrimValue))
                           .PointerFree()
                           .Field("level", osk::ByVal(c.single), kHeader + 0)
                           .Field("bias", osk::ByVal(c.single), kHeader + 4)
                           .Done();

    osk::ClassBuilder dial(image, kNamespace, "Dial", sizeof(DialObject));
    dial.Parent(behaviour)
        .Field("gain", osk::ByVal(c.single), osk::OffsetOf(&DialObject::gain))
        .Field("lit", osk::ByVal(c.boolean), osk::OffsetOf(&DialObject::lit))
        .Field("mode", osk::ByVal(mode), osk::OffsetOf(&DialObject::mode))
        .Field("locked", osk::ByVal(c.single), osk::OffsetOf(&DialObject::locked));
    // FieldAttribute takes no field name and marks the field added last, so this has to stay
    // between locked and count.
    if (notKeyable != nullptr)
        dial.FieldAttribute(notKeyable);
    dial.Field("count", osk::ByVal(c.int32), osk::OffsetOf(&DialObject::count))
        .Field("trim", osk::ByVal(trim), osk::OffsetOf(&DialObject::trim))
        .Done();

    osk::Class* tuning = osk::ClassBuilder(image, kNamespace, "Tuning", sizeof(TuningObject))
                             .Field("gain", osk::ByVal(c.single), osk::OffsetOf(&TuningObject::gain))
                             .Field("steps", osk::ByVal(c.int32), osk::OffsetOf(&TuningObject::steps))
                             .Field("on", osk::ByVal(c.boolean), osk::OffsetOf(&TuningObject::on))
                             .Field("wide", osk::ByVal(c.doubleClass), osk::OffsetOf(&TuningObject::wide))
                             .Done();
    // Both machine classes need a parent from the animation image and are left out when it is
    // absent.
    if (animationImage != nullptr)
    {
        osk::Class* machine = osk::FindClass(animationImage, "TevraEngine", "StateMachineBehaviour");
        osk::Class* shared = osk::FindClass(animationImage, "TevraEngine", "SharedBetweenAnimatorsAttribute");
        // Neither class adds fields, so the size of the engine object is enough.
        const int32_t size = sizeof(managertests::EngineObject);
        osk::ClassBuilder(image, kNamespace, "PlainMachine", size).Parent(machine).Done();
        osk::ClassBuilder(image, kNamespace, "SharedMachine", size).Parent(machine).Attribute(shared).Done();
    }

    // The script name "gain" repeats the base class's field while the C++ member is fineGain, so a
    // test can tell which of the two a lookup chose. The link field holds a reference, unlike
    // trim, whose bytes lie inside the object.
    osk::ClassBuilder(image, kNamespace, "FineTuning", sizeof(FineTuningObject))
        .Parent(tuning)
        .Field("gain", osk::ByVal(c.single), osk::OffsetOf(&FineTuningObject::fineGain))
        .Field("trim", osk::ByVal(trim), osk::OffsetOf(&FineTuningObject::trim))
        .Field("link", osk::ByVal(tuning), osk::OffsetOf(&FineTuningObject::link))
        .Done();
}

osk::ImageRegistration s_AnimatedFieldTestClasses(
    managertests::kCoreModuleImage, &DefineAnimatedFieldTestClasses, 530);
} // namespace
} // namespace animatedfieldtests
