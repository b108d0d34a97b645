#pragma once
// Test helper: a headless context of Mesa's software driver, current on the calling thread for
// the helper's life, with the call layer set up on it at a level and reset to its defaults.
//
//   RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
//   ASSERT_TRUE(gles.ok);
//   gles.api.BindTexture(0, name, GL_TEXTURE_2D);
#include "Platform/EGL/EAGLContext.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

struct RealContextGLES
{
    RealContextGLES(int contextAPI, int requestedLevel);
    ~RealContextGLES();
    RealContextGLES(const RealContextGLES&) = delete;
    RealContextGLES& operator=(const RealContextGLES&) = delete;

    EAGLContext* context = nullptr;
    GraphicsCaps caps;
    ApiGLES api;
    ContextRecordGLES record;
    int level = 0;
    bool ok = false;
};
