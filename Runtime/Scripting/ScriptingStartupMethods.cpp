/*
 * Calls start-up methods by name through one stateless runner object that the three free functions
 * share. Installing hands its address to RuntimeInitializeOnLoadManager and removing sets null
 * there, while the getter returns the same object whether or not it is installed.
 */
#include "Runtime/Scripting/ScriptingStartupMethods.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
class ScriptingStartupRunner : public StartupMethodRunner
{
public:
    bool Run(const core::string& assembly, const core::string& namespaze, const core::string& className,
             const core::string& methodName) override
    {
        ScriptingClassPtr klass = Scripting::GetOptionalClass(assembly.c_str(), namespaze.c_str(), className.c_str());
        ScriptingMethodPtr method =
            Scripting::FindMethod(klass, methodName.c_str(), 0, Scripting::kFindMethodStaticOnly);
        // False means that no static method without parameters was found. Once the method has been
        // invoked the result is true, whatever the invocation did.
        if (method == nullptr)
            return false;
        // An escaping exception is logged (and ends the process while script exceptions are fatal).
        ScriptingInvocation(method).Invoke();
        return true;
    }
};

ScriptingStartupRunner s_Runner;
} // namespace

StartupMethodRunner& GetScriptingStartupMethodRunner()
{
    return s_Runner;
}

void InstallScriptingStartupMethodRunner()
{
    RuntimeInitializeOnLoadManager::SetMethodRunner(&s_Runner);
}

void RemoveScriptingStartupMethodRunner()
{
    RuntimeInitializeOnLoadManager::SetMethodRunner(nullptr);
}
