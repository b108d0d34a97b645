/*
 * Makes a context current, sets the call layer up on it and resets its state; ok stays false if
 * creation or setup fails.
 */
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"

RealContextGLES::RealContextGLES(int contextAPI, int requestedLevel) : level(requestedLevel)
{
    context = EAGLContext::Create(contextAPI);
    if (context == nullptr || !EAGLContext::SetCurrentContext(context))
        return;
    if (!api.Init(level, &caps))
        return;
    api.ResetState(record);
    ok = true;
}

RealContextGLES::~RealContextGLES()
{
    EAGLContext::Destroy(context);
}
