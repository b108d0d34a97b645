/*
 * Lets animation curves read and write renderer state. CreateBinding packs a property path into
 * the 32-bit attribute of a GenericBinding, ResolveBinding later joins that attribute to a live
 * object in a BoundCurve, and the read and write calls work from bound.propertyIndex. The slot and
 * material-property bindings add no fields, so one instance of each serves many renderers.
 * RegisterRendererAnimationBindings creates the binding objects and hands them to the animation
 * interface, while the pointers in this file keep them until the unregister call deletes them.
 */
#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"
#include <cctype>
#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/IEnlighten.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/Animation/PropertyTableBinding.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// The mask and the two shifts must agree with each other, as CreateBinding packs with them and
// ReadFloat and WriteFloat unpack with them. For "material._Color.a" the component is 3 and the
// kind 1, so the top four bits are 0x70000000 and the low 28 bits hold the property.
constexpr uint32_t kPropertyBits = 0x0FFFFFFFu;
constexpr uint32_t kComponentShift = 28;
constexpr uint32_t kKindShift = 30;
constexpr char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
constexpr char kMaterialPropertyPrefix[] = "material.";

// Emissive real-time lighting follows an animated "_EmissionColor" of a renderer with a dynamic
// lightmap: once the blue component is written, the runtime (when there is one) gets the whole
// colour of the renderer's sheet.
void HandEmissionToRealtimeGI(const Renderer& renderer, const ShaderPropertySheet& sheet, int32_t id, int component)
{
    // Looked up once, on the first call, and then compared as a plain integer on each write.
    static const int32_t s_EmissionColor = FastPropertyName::FromName("_EmissionColor").index;
    // A float property arrives here with component 0 and so stops at this test, as do the red,
    // green and alpha components. Dynamic lightmap indices 0xFFFE and 0xFFFF are turned away too.
    if (component != 2 || id != s_EmissionColor || renderer.GetLightmapIndexDynamic() > 0xFFFD)
        return;
    IEnlighten* gi = GetIEnlighten();
    const int index = sheet.FindPropertyIndex(id, kShaderPropVector);
    if (gi == nullptr || index < 0)
        return;
    float value[4];
    sheet.GetVectorAt(index, value);
    gi->SetRendererEmission(renderer.GetInstanceID(), ColorRGBAf(value[0], value[1], value[2], value[3]));
}

// Gives null for a missing target as well as for one that is not a renderer, so callers need a
// single null test before they use the result.
Renderer* RendererOf(const BoundCurve& bound)
{
    return bound.targetObject != nullptr && bound.targetObject->Is<Renderer>()
               ? static_cast<Renderer*>(bound.targetObject)
               : nullptr;
}

// A decimal integer as the slot paths write it: leading blanks, an optional sign, then digits up
// to the first other character; no digits read as 0. Kept within 32 bits.
int64_t ParseSlotIndex(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    // The pointer moves past either sign, but only '-' sets the flag.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    // The cap is applied after each digit, so value * 10 + 9 cannot overflow 64 bits however long
    // the text is. "99999999999" ends as 4294967296, which is still above INT32_MAX and is
    // therefore refused by CreateBinding.
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = std::min<int64_t>(value * 10 + (*text - '0'), int64_t(1) << 32);
    return negative ? -value : value;
}

// Both bindings below answer only for renderers and have no stored property paths of their own.
class RendererBindingBase : public IAnimationBinding
{
public:
    core::string NameQuery(Object&, const char*) const override
    {
        return core::string(kMemAnimation);
    }
    core::string PathQuery(const BoundCurve&) const override
    {
        return core::string(kMemAnimation);
    }
};

// Kind 21: the material of one slot; the attribute is the slot index.
class RendererMaterialSlotBinding : public RendererBindingBase
{
public:
    // A slot holds an object reference, so the float calls have nothing to read or change.
    float ReadFloat(const BoundCurve&) const override { return 0.0f; }
    void WriteFloat(const BoundCurve&, float) const override {}
    void WriteObjectReference(const BoundCurve& bound, int32_t instanceID) const override
    {
        Renderer* renderer = RendererOf(bound);
        // Animation never grows the material list.
        if (renderer != nullptr && bound.propertyIndex >= 0 && bound.propertyIndex < renderer->GetMaterialCount())
            renderer->SetMaterialID(instanceID, bound.propertyIndex);
    }
    int32_t ReadObjectReference(const BoundCurve& bound) const override
    {
        const Renderer* renderer = RendererOf(bound);
        return renderer != nullptr ? renderer->GetMaterialID(bound.propertyIndex) : 0;
    }
    bool CreateBinding(const char* path, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        // The length leaves out the prefix's terminating zero, which makes this a test of how the
        // path starts and not of the whole path.
        if (path == nullptr || std::strncmp(path, kMaterialSlotPrefix, sizeof(kMaterialSlotPrefix) - 1) != 0 ||
            std::strchr(path, ']') == nullptr)
            return false;
        // The prefix ends in '[', so strchr is sure to find one here. "m_Materials.Array.data[2]"
        // gives slot 2, which becomes attribute 2.
        const int64_t slot = ParseSlotIndex(std::strchr(path, '[') + 1);
        // Float curves are refused even when the path fits, and outBinding is still untouched at
        // this point.
        if (slot < 0 || slot > INT32_MAX || !isPPtrCurve)
            return false;
        outBinding.attribute = static_cast<uint32_t>(slot);
        return true;
    }
    // A material slot's reference curves carry instance IDs: whole values.
    const AnimatedValueKind* ResolveBinding(Object& target, const GenericBinding& binding,
                                            BoundCurve& outBound) const override
    {
        // An attribute above INT32_MAX would turn negative in the cast to propertyIndex below, so
        // it is rejected first.
        if (!target.Is<Renderer>() || binding.attribute > uint32_t(INT32_MAX))
            return nullptr;
        outBound.targetObject = &target;
        outBound.propertyIndex = static_cast<int32_t>(binding.attribute);
        return GetAnimatedValueKind(kAnimatedInt);
    }
};

// Kind 22: a float, or one component of a vector or colour, that the renderer overrides for all
// its materials.
class RendererMaterialPropertyBinding : public RendererBindingBase
{
public:
    // Looks for the value in the order in which it takes effect: the renderer's own override
    // first, then its materials, and 0 when neither has it.
    float ReadFloat(const BoundCurve& bound) const override
    {
        const Renderer* renderer = RendererOf(bound);
        if (renderer == nullptr)
            return 0.0f;
        // The kind of a float property sets bit 31, which makes propertyIndex negative. Going back
        // to unsigned keeps the shifts below from dragging the sign along.
        const uint32_t attribute = static_cast<uint32_t>(bound.propertyIndex);
        const uint32_t kind = attribute >> kKindShift;
        // Two bits can hold 3, but the kinds end at 2.
        if (kind > kRendererPropertyFloat)
            return 0.0f;
        const int32_t id = static_cast<int32_t>(attribute & kPropertyBits);
        const int component = static_cast<int>((attribute >> kComponentShift) & 3u);
        float value = 0.0f;
        // Reading must not give the renderer an override sheet, hence the variant that does not
        // create one.
        if (const ShaderPropertySheet* sheet = renderer->GetCustomPropertiesNoCreate())
        {
            if (ReadSheet(*sheet, id, kind, component, value))
                return value;
        }
        // The first material, in slot order, that has the property.
        FastPropertyName name;
        name.index = id;
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            const Material* material = renderer->GetMaterial(slot);
            if (material == nullptr || !material->HasProperty(name) || material->GetSharedMaterialData() == nullptr)
                continue;
            // This can still fail after HasProperty succeeded, when the property is stored as a
            // different type than the curve expects; the search then goes on to the next slot.
            if (ReadSheet(material->GetSharedMaterialData()->properties, id, kind, component, value))
                return value;
        }
        return 0.0f;
    }
    // Writes go to the renderer's own sheet, which is created on first use; the materials are left
    // as they are.
    void WriteFloat(const BoundCurve& bound, float value) const override
    {
        Renderer* renderer = RendererOf(bound);
        if (renderer == nullptr)
            return;
        const uint32_t attribute = static_cast<uint32_t>(bound.propertyIndex);
        const uint32_t kind = attribute >> kKindShift;
        const int32_t id = static_cast<int32_t>(attribute & kPropertyBits);
        const int component = static_cast<int>((attribute >> kComponentShift) & 3u);
        ShaderPropertySheet& sheet = renderer->GetOrCreateCustomProperties();
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (kind == kRendererPropertyVectorComponent)
            sheet.SetVectorComponent(id, component, zero, 0, value);
        else if (kind == kRendererPropertyColorComponent)
            sheet.SetVectorComponent(id, component, zero, ShaderPropertySheet::kFlagGamma, value);
        else if (kind == kRendererPropertyFloat)
            sheet.SetFloat(id, 0, value);
        // Comes after the value is set, so that the hash is computed from the new contents. The
        // emission step also has to follow the write, because it reads the whole colour back from
        // this sheet.
        sheet.ComputeHash();
        HandEmissionToRealtimeGI(*renderer, sheet, id, component);
    }
    void WriteObjectReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadObjectReference(const BoundCurve&) const override { return 0; }
    // Accepts "material.<name>" as a float and "material.<name>.<letter>" as one component.
    // "material._Color.a" splits into the name "_Color" and the letter 'a', giving component 3 of
    // the colour kind.
    bool CreateBinding(const char* path, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        if (isPPtrCurve || path == nullptr ||
            std::strncmp(path, kMaterialPropertyPrefix, sizeof(kMaterialPropertyPrefix) - 1) != 0)
            return false;
        const char* property = path + sizeof(kMaterialPropertyPrefix) - 1;
        const char* dot = std::strchr(property, '.');
        core::string name(kMemAnimation);
        uint32_t component = 0;
        uint32_t kind = kRendererPropertyFloat;
        if (dot == nullptr)
        {
            name = property;
        }
        else
        {
            name.assign(property, static_cast<size_t>(dot - property));
            // Exactly one character may follow the dot. The zero test comes first so that dot[2]
            // is not read past the end of the text, and because strchr would match a zero with the
            // terminator of "rgba" and yield component 4.
            if (dot[1] == '\0' || dot[2] != '\0')
                return false;
            static const char kColorComponents[] = "rgba";
            static const char kVectorComponents[] = "xyzw";
            // The two letter sets do not overlap, so the letter alone decides between colour and
            // vector. The difference matters in WriteFloat, which passes the gamma flag for
            // colours only.
            if (const char* c = std::strchr(kColorComponents, dot[1]))
            {
                component = static_cast<uint32_t>(c - kColorComponents);
                kind = kRendererPropertyColorComponent;
            }
            else if (const char* v = std::strchr(kVectorComponents, dot[1]))
            {
                component = static_cast<uint32_t>(v - kVectorComponents);
                kind = kRendererPropertyVectorComponent;
            }
            else
            {
                return false;
            }
        }
        // Catches paths such as "material." and "material..r", which have the right shape but name
        // no property.
        if (name.empty())
            return false;
        // Interned now so that binding finds the property by its hash.
        FastPropertyName::FromName(name.c_str());
        // The hash is cut to 28 bits to make room for component and kind; ResolveBinding applies
        // the same mask before it looks the hash up.
        outBinding.attribute =
            (PropertyNameHash(name.c_str()) & kPropertyBits) | (component << kComponentShift) | (kind << kKindShift);
        return true;
    }
    // Whether the sheet or a material has the property is not tested here; ReadFloat gives 0 for
    // one that is found in neither.
    const AnimatedValueKind* ResolveBinding(Object& target, const GenericBinding& binding,
                                            BoundCurve& outBound) const override
    {
        if (!target.Is<Renderer>())
            return nullptr;
        // The name's hash becomes the property's id; a hash no interned name has matches nothing.
        const int32_t id = FindPropertyByNameHash(binding.attribute & kPropertyBits);
        // Only the low 28 bits change from hash to id. The component and kind bits are carried
        // over, so the layout stays the same for the read and write calls.
        const uint32_t resolved = (static_cast<uint32_t>(id) & kPropertyBits) | (binding.attribute & ~kPropertyBits);
        outBound.targetObject = &target;
        outBound.propertyIndex = static_cast<int32_t>(resolved);
        return GetAnimatedValueKind(kAnimatedFloat);
    }

private:
    // Returns false and leaves out unchanged when the sheet lacks the property in the requested
    // type, which lets ReadFloat try the next source.
    static bool ReadSheet(const ShaderPropertySheet& sheet, int32_t id, uint32_t kind, int component, float& out)
    {
        if (kind == kRendererPropertyFloat)
        {
            const int index = sheet.FindPropertyIndex(id, kShaderPropFloat);
            if (index < 0)
                return false;
            out = sheet.GetFloatAt(index);
            return true;
        }
        const int index = sheet.FindPropertyIndex(id, kShaderPropVector);
        if (index < 0)
            return false;
        float vector[4];
        sheet.GetVectorAt(index, vector);
        // The caller masks component with 3, so it stays within the four values.
        out = vector[component];
        return true;
    }
};

float GetReceiveShadows(Object& target)
{
    // The cast is unchecked, so these accessors may be called only with a renderer as the target.
    return static_cast<Renderer&>(target).GetReceiveShadows() != 0 ? 1.0f : 0.0f;
}
void SetReceiveShadows(Object& target, float value)
{
    // Curves deliver floats, so values within 0.001 of zero count as off: 0.0005 gives 0, while
    // 0.5 and -1 give 1. NaN fails both comparisons and gives 0.
    static_cast<Renderer&>(target).SetReceiveShadows(value < -0.001f || value > 0.001f ? 1 : 0);
}
float GetSortingOrder(Object& target)
{
    return static_cast<float>(static_cast<Renderer&>(target).GetSortingOrder());
}
// To the nearest integer, halves up (2.5 to 3, -2.5 to -2, -2.6 to -3), then to 16 bits. Values
// beyond 32 bits (and NaN) are held to them first, where a plain conversion would be undefined.
// The step below zero is taken in double precision: in float, -2.0 - 0.99999994 rounds to -3.
void SetSortingOrder(Object& target, float value)
{
    double t = double(value) + 0.5;
    // The integer conversion drops the fraction towards zero, so negative values need this step to
    // round downwards. -2.6 becomes -2.1, then -3.09999994 and finally -3; -2.5 becomes -2.0, then
    // -2.99999994 and finally -2.
    if (t < 0.0)
        t -= 0.99999994;
    // NaN fails the comparisons below and keeps this 0.
    int32_t whole = 0;
    if (t >= 2147483647.0)
        whole = INT32_MAX;
    else if (t <= -2147483648.0)
        whole = INT32_MIN;
    else if (!std::isnan(t))
        whole = static_cast<int32_t>(t);
    // The low 16 bits are kept, so larger values wrap and are not clamped: 40000 becomes -25536,
    // and INT32_MAX becomes -1.
    static_cast<Renderer&>(target).SetSortingOrder(static_cast<int16_t>(static_cast<uint16_t>(whole & 0xFFFF)));
}

// Kind 26: the plain settings, through a property table.
class RendererPropertyBinding : public PropertyTableBinding<Renderer>
{
public:
    RendererPropertyBinding()
    {
        m_Table.Register("m_ReceiveShadows", kGenericPropertyBool, &GetReceiveShadows, &SetReceiveShadows);
        m_Table.Register("m_SortingOrder", kGenericPropertyInt, &GetSortingOrder, &SetSortingOrder, true);
    }
};

// This pointer also tells whether the whole set is registered; the three are set and cleared
// together.
RendererMaterialSlotBinding* s_SlotBinding = nullptr;
RendererMaterialPropertyBinding* s_PropertyBinding = nullptr;
RendererPropertyBinding* s_SettingsBinding = nullptr;
} // namespace

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || s_SlotBinding != nullptr)
        return;
    s_SlotBinding = TEVRA_NEW(RendererMaterialSlotBinding, kMemAnimation)();
    s_PropertyBinding = TEVRA_NEW(RendererMaterialPropertyBinding, kMemAnimation)();
    s_SettingsBinding = TEVRA_NEW(RendererPropertyBinding, kMemAnimation)();
    animation->RegisterBinding(TypeOf<Renderer>(), kRendererMaterialSlotBinding, s_SlotBinding);
    animation->RegisterBinding(TypeOf<Renderer>(), kRendererMaterialPropertyBinding, s_PropertyBinding);
    animation->RegisterBinding(TypeOf<Renderer>(), kRendererPropertyBinding, s_SettingsBinding);
}

void UnregisterRendererAnimationBindings()
{
    if (s_SlotBinding == nullptr)
        return;
    TEVRA_DELETE(s_SlotBinding, kMemAnimation);
    TEVRA_DELETE(s_PropertyBinding, kMemAnimation);
    TEVRA_DELETE(s_SettingsBinding, kMemAnimation);
    // Once cleared, the pointers let a later registration create a new set; otherwise it would
    // return early.
    s_SlotBinding = nullptr;
    s_PropertyBinding = nullptr;
    s_SettingsBinding = nullptr;
}
