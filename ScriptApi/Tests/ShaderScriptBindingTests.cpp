// Shader-side entry points from script code: a compute shader's kernel search, property IDs, the
// material constructors (copying a material, refusing a null shader or a source text) and the
// texture scale and offset.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/ComputeShader.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// Calls the script-side ComputeShader, Shader and Material functions and compares what they give
// with the state of the native objects behind them. A test either makes a native object, records
// its instance ID in m_Created and wraps it for script code, or runs a script constructor and then
// follows m_CachedPtr to the native material it made. Refused input is checked by the class of the
// script exception and, where the text matters, by its message or the captured log.
TEST_F(EngineObjectsTest, FindKernelGivesTheIndexOrRaisesForAMissingName)
{
    ::ComputeShader* native = CreateObjectFromCode<::ComputeShader>();
    m_Created.push_back(native->GetInstanceID());
    // Three kernels of the running device's variant, the middle one without a name.
    ComputeShaderVariant& variant = native->GetVariant(::ComputeShader::kRunningDeviceRenderer, 0);
    variant.kernels.resize_initialized(3);
    variant.kernels[0].name = FastPropertyName::FromName("CSMain");
    variant.kernels[2].name = FastPropertyName::FromName("Blur");
    // The kernels are filled in before the shader awakes, the order in which a shader read from a
    // file would go through it.
    native->AwakeFromLoad(kAwakeFromLoadFromFile);
    te::ComputeShader* shader = Wrap<te::ComputeShader>(native);
    // The unnamed kernel still counts: Blur must be found at 2, while a search that numbered just
    // the named kernels would give 1.
    const struct
    {
        const char* name;
        int32_t kernel;
    } cases[] = {{"CSMain", 0}, {"Blur", 2}};
    for (const auto& c : cases)
    {
        // -2 is no expected index, so if the call raises and leaves it untouched, the comparison
        // below fails as well.
        int32_t found = -2;
        const RaisedScriptException raised =
            CatchScriptException([&] { found = te::ComputeShader::FindKernel(shader, osk::NewString(c.name)); });
        EXPECT_EQ("", raised.className) << raised.message;
        EXPECT_EQ(c.kernel, found) << c.name;
    }

    // "blur" differs from the name of kernel 2 in case alone, so it being refused shows that names
    // are matched case-sensitively.
    for (const char* missing : {"blur", "", "Sharpen"})
    {
        // A failed search both raises and logs. The capture has to exist before the call, and each
        // pass gets a new one, so text from an earlier name cannot satisfy the check.
        LogCapture capture;
        const RaisedScriptException raised =
            CatchScriptException([&] { te::ComputeShader::FindKernel(shader, osk::NewString(missing)); });
        EXPECT_EQ("System.ArgumentException", raised.className) << missing;
        EXPECT_EQ(std::string("Kernel '") + missing + "' not found.", raised.message);
        EXPECT_TRUE(capture.Contains((std::string("Kernel '") + missing + "' not found").c_str())) << missing;
    }
    // A null name is told apart from an unknown one by the more specific exception class.
    EXPECT_EQ("System.ArgumentNullException",
              CatchScriptException([&] { te::ComputeShader::FindKernel(shader, nullptr); }).className);
}

TEST_F(EngineObjectsTest, AMaterialCopyKeepsTheNameButNotTheHideFlagsAndASourceTextIsRefused)
{
    ::Material* source = ::Material::CreateMaterial(nullptr, 0);
    m_Created.push_back(source->GetInstanceID());
    source->SetName("Hull");
    // Any value but zero would do: a copy that took the flags along would then fail the check for
    // 0 below.
    source->SetHideFlags(61);
    // The constructors are static functions that take the object, so it is allocated first and
    // bound to a native material by the call that follows.
    te::Material* copy = static_cast<te::Material*>(osk::AllocateObject(te::Material::GetClass()));
    te::Material::CtorWithMaterial(copy, Wrap<te::Material>(source));
    ::Material* made = reinterpret_cast<::Material*>(copy->m_CachedPtr);
    ASSERT_NE(nullptr, made);
    m_Created.push_back(made->GetInstanceID());
    // The copy must own a native material apart from its source; sharing the pointer would let a
    // change to one show in the other.
    EXPECT_NE(source, made);
    EXPECT_STREQ("Hull", made->GetName());
    EXPECT_EQ(0u, made->GetHideFlags());

    LogCapture capture;
    te::Material* fromText = static_cast<te::Material*>(osk::AllocateObject(te::Material::GetClass()));
    // The text is refused by a log entry and not by an exception, so the call returns and the
    // object can be examined.
    te::Material::CtorWithString(fromText, osk::NewString("Shader \"X\" {}"));
    EXPECT_TRUE(capture.Contains("Trying to create a material from string - this is no longer supported."));
    ::Material* fallback = reinterpret_cast<::Material*>(fromText->m_CachedPtr);
    ASSERT_NE(nullptr, fallback) << "the script object is still bound to a material";
    m_Created.push_back(fallback->GetInstanceID());
}
// Null gives -1 and raises nothing, unlike the null kernel name above.
TEST_F(EngineObjectsTest, PropertyToIdOfNullIsMinusOne)
{
    EXPECT_EQ(-1, te::Shader::PropertyToID(nullptr));
    // Script and native code must agree on the index, because script code passes it back to
    // functions such as GetTextureScaleAndOffset, which take the number and not the name.
    EXPECT_EQ(FastPropertyName::FromName("_Color").index, te::Shader::PropertyToID(osk::NewString("_Color")));
}

TEST_F(EngineObjectsTest, AMaterialOfANullShaderRaisesForTheShaderArgument)
{
    te::Material* material = static_cast<te::Material*>(osk::AllocateObject(te::Material::GetClass()));
    // Declared outside the try block and left empty if nothing is raised, so both comparisons fail
    // in that case.
    std::string className, parameter;
    // The exception object itself is needed to read the parameter name, so it is caught here
    // directly.
    try
    {
        te::Material::CtorWithShader(material, nullptr);
    }
    catch (const osk::ScriptException& raised)
    {
        osk::Object* exception = raised.GetException();
        className = osk::GetFullName(exception->klass);
        // ArgumentNullException derives from ArgumentException, which is the class that holds
        // paramName.
        parameter = osk::ToUtf8(static_cast<osk::ArgumentException*>(exception)->paramName);
    }
    EXPECT_EQ("System.ArgumentNullException", className);
    EXPECT_EQ("shader", parameter);
    EXPECT_EQ(0, material->m_CachedPtr) << "no material was made";
}

TEST_F(EngineObjectsTest, TheTextureOffsetIsTheThirdAndFourthFloatOfTheScaleAndOffset)
{
    ::Material* native = ::Material::CreateMaterial(nullptr, 0);
    m_Created.push_back(native->GetInstanceID());
    const FastPropertyName mainTex = FastPropertyName::FromName("_MainTex");
    // Scale and offset share one vector, here (2, 3, 0.25, 0.75). All four numbers differ, so a
    // swapped pair or a wrong component would show.
    native->SetTextureScaleAndOffset(mainTex, Vector2f(2.0f, 3.0f), Vector2f(0.25f, 0.75f));
    te::Material* material = Wrap<te::Material>(native);
    // This overload takes the property index, while the offset functions below take the name; both
    // have to reach the same entry.
    const te::Vector4 all = te::Material::GetTextureScaleAndOffset(material, mainTex.index);
    EXPECT_EQ(2.0f, all.x);
    EXPECT_EQ(3.0f, all.y);
    const te::Vector2 offset = te::Material::GetTextureOffset(material, osk::NewString("_MainTex"));
    EXPECT_EQ(0.25f, offset.x);
    EXPECT_EQ(0.75f, offset.y);
    te::Vector2 moved;
    moved.x = 0.5f;
    moved.y = 0.125f;
    // Setting the offset must replace z and w alone, giving (2, 3, 0.5, 0.125), although all four
    // floats are stored together.
    te::Material::SetTextureOffset(material, osk::NewString("_MainTex"), moved);
    const Vector4f after = native->GetTextureScaleAndOffset(mainTex);
    EXPECT_EQ(2.0f, after.x) << "the scale stays";
    EXPECT_EQ(0.125f, after.w);
}
} // namespace
