// The build's list of internal calls: names in their registered form, each once, found by the
// script-side signatures that bind them, and seen by the observers before the runtime has them.
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Observations of the test observer while `s_Observing` is set: the name, and whether the
// runtime already bound the name to that function when the observer saw it.
bool s_Observing = false;
std::vector<std::pair<std::string, bool>> s_Seen;

void Observe(const char* name, const void* function)
{
    if (s_Observing)
        s_Seen.emplace_back(name, osk::FindInternalCall(name) == function);
}

void AddObserverOnce()
{
    static bool s_Added = false;
    if (!s_Added)
        Scripting::AddInternalCallObserver(&Observe);
    s_Added = true;
}

int ProbeBody()
{
    return 3;
}
} // namespace

TEST(InternalCallRegistration, NamesAreClassAndMethodWithoutParametersAndEachIsListedOnce)
{
    std::set<std::string> names;
    for (const InternalCallEntry& entry : GetInternalCallList())
    {
        const std::string name = entry.name;
        EXPECT_NE(nullptr, entry.function) << name;
        EXPECT_EQ(std::string::npos, name.find('(')) << name;
        const size_t separator = name.find("::");
        ASSERT_NE(std::string::npos, separator) << name;
        EXPECT_NE(std::string::npos, name.rfind('.', separator)) << "a namespace-qualified class: " << name;
        EXPECT_EQ(std::string::npos, name.find("::", separator + 2)) << name;
        EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    }
}

TEST(InternalCallRegistration, ClassesComeInCaseInsensitiveOrderEachInOneBlock)
{
    // Rows of one class stay together, so that a body added to a class lands beside its siblings.
    const auto lowerClass = [](const char* name)
    {
        std::string text(name, std::strstr(name, "::") - name);
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::string previous;
    for (const InternalCallEntry& entry : GetInternalCallList())
    {
        const std::string current = lowerClass(entry.name);
        EXPECT_LE(previous, current) << entry.name;
        previous = current;
    }
}

TEST(InternalCallRegistration, ScriptSignaturesFindTheRegisteredBodies)
{
    // What the runtime's start-up does before its root domain exists (the test executable starts
    // the runtime directly); registering again replaces each name with the same body.
    RegisterAllInternalCalls();
    for (const InternalCallEntry& entry : GetInternalCallList())
    {
        const std::string byRef = std::string(entry.name) + "(TevraEngine.Vector3&)";
        EXPECT_EQ(entry.function, osk::FindInternalCall(byRef.c_str())) << byRef;
    }
    EXPECT_EQ(nullptr, osk::FindInternalCall("TevraEngine.Animation::Rewind(System.String)")) << "not registered";
    EXPECT_EQ(nullptr, osk::FindInternalCall("TevraEngine.Animation::Pla(System.String)"));
}

TEST(InternalCallRegistration, AnInjectedNameIsFoundByItsReferenceSignature)
{
    // A name of this test's own, so that no body of the build is replaced.
    Scripting::RegisterInternalCall("TevraEngine.RegistrationProbe::get_position_Injected", &ProbeBody);
    EXPECT_EQ(reinterpret_cast<const void*>(&ProbeBody),
              osk::FindInternalCall("TevraEngine.RegistrationProbe::get_position_Injected(TevraEngine.Vector3&)"));
    // A registered name that carries a parameter list is found by that exact signature only.
    Scripting::RegisterInternalCall("TevraEngine.RegistrationProbe::Exact(System.Int32)", &ProbeBody);
    EXPECT_EQ(reinterpret_cast<const void*>(&ProbeBody),
              osk::FindInternalCall("TevraEngine.RegistrationProbe::Exact(System.Int32)"));
    EXPECT_EQ(nullptr, osk::FindInternalCall("TevraEngine.RegistrationProbe::Exact(System.Single)"));
}

TEST(InternalCallRegistration, ObserversSeeEveryNameInListOrderBeforeTheRuntimeHasIt)
{
    AddObserverOnce();
    s_Seen.clear();
    s_Observing = true;
    RegisterAllInternalCalls();
    const char* fresh = "TevraEngine.RegistrationProbe::Fresh";
    Scripting::RegisterInternalCall(fresh, &ProbeBody);
    s_Observing = false;

    const std::span<const InternalCallEntry> list = GetInternalCallList();
    ASSERT_EQ(list.size() + 1, s_Seen.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].name, s_Seen[i].first) << i;
    EXPECT_EQ(fresh, s_Seen.back().first);
    EXPECT_FALSE(s_Seen.back().second) << "the observer runs before the name is added";
    EXPECT_EQ(reinterpret_cast<const void*>(&ProbeBody), osk::FindInternalCall(fresh));
}
