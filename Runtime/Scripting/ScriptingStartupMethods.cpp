#include "Runtime/Scripting/ScriptingStartupMethods.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Logging/LogAssert.h"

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
        if (method == nullptr)
            return false;
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        Scripting::InvokeMethod(method, nullptr, nullptr, &exception);
        if (exception != SCRIPTING_NULL)
            TEVRA_LOG_ERROR("The start-up method %s.%s.%s raised an exception", namespaze.c_str(), className.c_str(),
                            methodName.c_str());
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
