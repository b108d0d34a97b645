#pragma once
// What the script-class tests read of a script exception: its class and its message.
#include <string>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptException.h"

struct RaisedScriptException
{
    std::string className; // empty when nothing was raised
    std::string message;
};

// Runs body and reports the script exception it raised, if any.
template <class Body>
RaisedScriptException CatchScriptException(Body&& body)
{
    try
    {
        body();
    }
    catch (const osk::ScriptException& raised)
    {
        osk::Object* exception = raised.GetException();
        return {osk::GetFullName(exception->klass), osk::GetExceptionMessage(exception)};
    }
    return {};
}
