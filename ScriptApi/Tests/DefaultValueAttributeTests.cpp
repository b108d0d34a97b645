// The attribute carrying the text of an optional parameter's default value: equality by the held
// text, and a hash that follows it.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/DefaultValueAttribute.h"

namespace
{
using TevraEngine::DefaultValueAttribute;

// Builds attributes holding equal, different and no text, then checks Equals against a table of
// pairs and GetHashCode on some of them. NewAttribute passes a null value on as a null reference
// and not as an empty string, which is what the cases without a value rely on.
DefaultValueAttribute* NewAttribute(const char* value)
{
    DefaultValueAttribute* attribute =
        static_cast<DefaultValueAttribute*>(osk::AllocateObject(DefaultValueAttribute::GetClass()));
    DefaultValueAttribute::Ctor(attribute, value != nullptr ? osk::NewString(value) : nullptr);
    return attribute;
}

TEST(DefaultValueAttribute, EqualsByTheHeldTextAndHashesLikeIt)
{
    ASSERT_EQ(TevraEngine::GetCoreModuleClass("TevraEngine.Internal", "DefaultValueAttribute"),
              DefaultValueAttribute::GetClass());
    DefaultValueAttribute* infinity = NewAttribute("Mathf.Infinity");
    DefaultValueAttribute* sameText = NewAttribute("Mathf.Infinity");
    DefaultValueAttribute* other = NewAttribute("DefaultRaycastLayers");
    DefaultValueAttribute* empty = NewAttribute(nullptr);
    DefaultValueAttribute* otherEmpty = NewAttribute(nullptr);
    // Same characters as infinity holds, but a plain string: equality has to look at the class as
    // well as the text.
    osk::Object* text = osk::NewString("Mathf.Infinity");
    // Collects while only local variables refer to the objects, so the comparisons below run on
    // objects that came through a collection.
    osk::Collect();

    const struct
    {
        const char* what;
        DefaultValueAttribute* self;
        osk::Object* other;
        bool equal;
    } cases[] = {
        {"same text", infinity, sameText, true},
        {"other text", infinity, other, false},
        {"null", infinity, nullptr, false},
        {"another class holding the text", infinity, text, false},
        {"neither holds a value", empty, otherEmpty, true},
        {"only the other holds one", empty, infinity, false},
        {"only this holds one", infinity, empty, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(DefaultValueAttribute::Equals(test.self, test.other), test.equal) << test.what;

    EXPECT_EQ(DefaultValueAttribute::GetHashCode(infinity), DefaultValueAttribute::GetHashCode(sameText));
    EXPECT_EQ(DefaultValueAttribute::GetHashCode(empty), DefaultValueAttribute::GetHashCode(empty));
    // Without a text the hash belongs to the object: repeated calls on one attribute agree, while
    // two separate attributes differ.
    EXPECT_NE(DefaultValueAttribute::GetHashCode(empty), DefaultValueAttribute::GetHashCode(otherEmpty));
}
} // namespace
