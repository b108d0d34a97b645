// An image defined in parts from several registrations: the parts run by their order, whatever
// order they registered in, and a later part sees the classes of the earlier ones.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace
{
constexpr const char* kPartsImage = "ImagePartsTest.dll";

void DefineDerived(osk::Image& image)
{
    // Runs second although it registers first: its base must already be there.
    osk::Class* base = osk::FindClass(&image, "Parts", "Base");
    osk::ClassBuilder(image, "Parts", "Derived", base != nullptr ? base->instanceSize : 0)
        .Parent(base != nullptr ? base : osk::Corlib().object)
        .Done();
}

void DefineBase(osk::Image& image)
{
    osk::ClassBuilder(image, "Parts", "Base", sizeof(osk::Object)).Done();
}

void DefineLate(osk::Image& image)
{
    osk::ClassBuilder(image, "Parts", "Late", sizeof(osk::Object)).Done();
}

// An image that builds on another one registered after it.
constexpr const char* kDependentImage = "ImagePartsDependent.dll";
constexpr const char* kBaseImage = "ImagePartsBase.dll";

void DefineDependent(osk::Image& image)
{
    osk::Image* base = osk::RequireImage(kBaseImage);
    osk::Class* parent = base != nullptr ? osk::FindClass(base, "Parts", "Root") : nullptr;
    osk::ClassBuilder(image, "Parts", "Leaf", sizeof(osk::Object))
        .Parent(parent != nullptr ? parent : osk::Corlib().object)
        .Done();
}

void DefineBaseImage(osk::Image& image)
{
    osk::ClassBuilder(image, "Parts", "Root", sizeof(osk::Object)).Done();
}

osk::ImageRegistration s_Dependent(kDependentImage, &DefineDependent);
osk::ImageRegistration s_BaseImage(kBaseImage, &DefineBaseImage);
osk::ImageRegistration s_Derived(kPartsImage, &DefineDerived, 20);
osk::ImageRegistration s_Base(kPartsImage, &DefineBase, 10);
osk::ImageRegistration s_Late(kPartsImage, &DefineLate, 20);

TEST(ImageParts, RunInOrderOnOneImage)
{
    osk::DefineImages();
    osk::Image* image = osk::FindImage(kPartsImage);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->classes.size(), 3u);
    EXPECT_STREQ(image->classes[0]->name, "Base");
    // Equal orders keep their registration order.
    EXPECT_STREQ(image->classes[1]->name, "Derived");
    EXPECT_STREQ(image->classes[2]->name, "Late");
    EXPECT_EQ(image->classes[1]->parent, image->classes[0]);
    EXPECT_TRUE(image->defined);
}

TEST(ImageParts, AnImageRequiredByAnotherIsDefinedFirst)
{
    osk::DefineImages();
    osk::Image* dependent = osk::FindImage(kDependentImage);
    osk::Image* base = osk::FindImage(kBaseImage);
    ASSERT_NE(dependent, nullptr);
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(dependent->classes.size(), 1u);
    ASSERT_EQ(base->classes.size(), 1u);
    EXPECT_EQ(dependent->classes[0]->parent, base->classes[0]);
    // Defined once, with its one part.
    EXPECT_EQ(osk::RequireImage(kBaseImage), base);
    EXPECT_EQ(osk::RequireImage("NoSuchImage.dll"), nullptr);
}

TEST(ImageParts, AnImageIsDefinedOnce)
{
    osk::DefineImages();
    osk::ImageRegistration again(kPartsImage, &DefineLate, 30);
    osk::DefineImages();
    EXPECT_EQ(osk::FindImage(kPartsImage)->classes.size(), 3u);
}
} // namespace
