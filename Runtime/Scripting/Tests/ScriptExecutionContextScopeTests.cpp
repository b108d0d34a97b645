// The scope around engine calls made on behalf of loading: the thread's execution context is
// put aside while it is open, and what script code set inside it does not outlive it.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Runtime/Scripting/ScriptExecutionContextScope.h"

TEST(ScriptExecutionContextScope, AContextSetInsideIsDroppedAndTheSavedOneComesBack)
{
    osk::ExecutionContext& context = osk::CurrentExecutionContext();
    osk::Object* saved = osk::AllocateObject(osk::Corlib().object);
    context.synchronizationContext = osk::NewStrongHandle(saved);
    context.executionContext = osk::NewStrongHandle(saved);
    const osk::ExecutionContext before = context;
    const uint32_t handles = osk::GetLiveHandleCount();
    {
        ScriptExecutionContextScope scope;
        EXPECT_EQ(0u, context.synchronizationContext);
        EXPECT_EQ(0u, context.executionContext);
        context.synchronizationContext = osk::NewStrongHandle(osk::AllocateObject(osk::Corlib().object));
    }
    EXPECT_EQ(before.synchronizationContext, context.synchronizationContext);
    EXPECT_EQ(before.executionContext, context.executionContext);
    EXPECT_EQ(saved, osk::GetHandleTarget(context.synchronizationContext));
    EXPECT_EQ(handles, osk::GetLiveHandleCount()) << "the handle set inside was freed";
    osk::FreeHandle(context.synchronizationContext);
    osk::FreeHandle(context.executionContext);
    context = osk::ExecutionContext{};
}
