// Headless contexts on Mesa's software driver: one per API, current per thread, and a view whose
// pixels read back top row first.
#include <gtest/gtest.h>
#include <EGL/egl.h>
#include <thread>
#include <vector>
#include "Platform/EGL/EAGLContext.h"
#include "Platform/EGL/EAGLView.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// F must be the exact function pointer type of the named entry point, as the cast checks nothing.
// The tests look functions up and call them while a context is current, since GL calls need one.
template <typename F>
F Function(const char* name)
{
    return reinterpret_cast<F>(GetGLProcAddressEGL(name));
}

TEST(EAGLContext, EachAPIGivesAContextThatBecomesCurrentOnThisThreadOnly)
{
    // Every context below needs an EGL display, so stopping here separates a missing display from
    // a failing Create.
    ASSERT_TRUE(IsDisplayAvailableEGL());
    for (int api : {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3, kEAGLRenderingAPIOpenGLCore})
    {
        EAGLContext* context = EAGLContext::Create(api);
        ASSERT_NE(nullptr, context) << "api " << api;
        EXPECT_EQ(api == kEAGLRenderingAPIOpenGLCore, context->IsDesktop());
        ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
        EXPECT_EQ(context, EAGLContext::GetCurrentContext());
        auto getString = Function<PFNGLGETSTRINGPROC>("glGetString");
        const char* version = reinterpret_cast<const char*>(getString(GL_VERSION));
        ASSERT_NE(nullptr, version);
        // Only the nine-character prefix is compared, in both directions: ES strings must have it
        // and desktop ones must not. The number after it is left unchecked because a driver may
        // report a higher compatible version than the one requested.
        EXPECT_EQ(api != kEAGLRenderingAPIOpenGLCore, strncmp(version, "OpenGL ES", 9) == 0) << version;

        // Starts as the non-null context, so a null afterwards can only have been written by the
        // thread. The join makes that write finish before the value is read.
        EAGLContext* elsewhere = context;
        std::thread([&elsewhere] { elsewhere = EAGLContext::GetCurrentContext(); }).join();
        EXPECT_EQ(nullptr, elsewhere) << "another thread has its own current context";

        ASSERT_TRUE(EAGLContext::SetCurrentContext(nullptr));
        EXPECT_EQ(nullptr, EAGLContext::GetCurrentContext());
        EAGLContext::Destroy(context);
    }
}

// EGL lets a context be current on one thread at a time, so the second thread's request has to
// fail while this thread still holds it.
TEST(EAGLContext, AContextCurrentOnOneThreadCannotBeMadeCurrentOnAnother)
{
    EAGLContext* context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, context);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
    // Starts true so that the false expected below must come from the call on the other thread.
    bool made = true;
    LogCapture capture;
    std::thread([&] { made = EAGLContext::SetCurrentContext(context); }).join();
    EXPECT_FALSE(made);
    EXPECT_TRUE(capture.Contains("could not be made current")) << capture.Text();
    // Destroying the current context clears it first.
    EAGLContext::Destroy(context);
    EXPECT_EQ(nullptr, EAGLContext::GetCurrentContext());
}

TEST(EAGLContext, BadRequestsAreRefused)
{
    LogCapture capture;
    EXPECT_EQ(nullptr, EAGLContext::Create(7));
    EAGLContext* es = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, es);
    // The share context is valid here; the differing API alone is the reason for refusal.
    EXPECT_EQ(nullptr, EAGLContext::Create(kEAGLRenderingAPIOpenGLCore, es)) << "sharing across APIs";
    EAGLContext::Destroy(es);
    EAGLContext::Destroy(nullptr);

    // Create does not make a context current, so none is bound at this point. The view therefore
    // fails to create, and reading from it must report failure too.
    EAGLView view;
    EXPECT_FALSE(view.Create(16, 16, false)) << "no current context";
    std::vector<uint8_t> pixels;
    EXPECT_FALSE(view.ReadPixels(pixels));
    EXPECT_TRUE(capture.Contains("no context is current")) << capture.Text();
}

// The driver's reason for a refused context reaches the log even when another context is
// current: the API bound again for it afterwards must not clear the error first.
TEST(EAGLContext, ARefusedContextLogsTheDriversError)
{
    ASSERT_TRUE(IsDisplayAvailableEGL());
    EAGLContext* current = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, current);
    // Gives the failing Create below a binding to put back, which is the step that could overwrite
    // the error.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(current));
    // A context to share with whose driver context is gone: the driver refuses it (bad context).
    EAGLContext* gone = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, gone);
    // Only the driver's context goes; the wrapper object stays and can still be passed as a share
    // context. The display is taken from the current context, so one must be bound here.
    ASSERT_TRUE(eglDestroyContext(eglGetCurrentDisplay(), static_cast<EGLContext>(gone->GetNativeContext())));
    LogCapture capture;
    EXPECT_EQ(nullptr, EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, gone));
    // eglGetError describes only the latest EGL call. Had the successful rebinding run before the
    // error was read, the log would show 0x3000, success, instead.
    EXPECT_TRUE(capture.Contains("(error 0x3006)")) << capture.Text();
    EAGLContext::Destroy(gone);
    EAGLContext::Destroy(current);
}

TEST(EAGLView, PixelsReadBackTopRowFirst)
{
    for (int api : {kEAGLRenderingAPIOpenGLES3, kEAGLRenderingAPIOpenGLCore})
    {
        EAGLContext* context = EAGLContext::Create(api);
        ASSERT_NE(nullptr, context);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
        {
            // The inner scope ends the view's life before its context is destroyed, while that
            // context is still current.
            EAGLView view;
            LogCapture capture;
            // A zero width is refused, and the failed attempt must leave the view able to be
            // created with a proper size next.
            EXPECT_FALSE(view.Create(0, 8, true));
            ASSERT_TRUE(view.Create(4, 6, true));
            auto bind = Function<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
            auto clearColor = Function<PFNGLCLEARCOLORPROC>("glClearColor");
            auto clear = Function<PFNGLCLEARPROC>("glClear");
            auto scissor = Function<PFNGLSCISSORPROC>("glScissor");
            auto enable = Function<PFNGLENABLEPROC>("glEnable");
            auto disable = Function<PFNGLDISABLEPROC>("glDisable");
            bind(GL_FRAMEBUFFER, view.GetFramebuffer());
            clearColor(0.0f, 0.0f, 1.0f, 1.0f);
            clear(GL_COLOR_BUFFER_BIT);
            // GL's rows count from the bottom: the upper two rows of the image are red.
            enable(GL_SCISSOR_TEST);
            // Clears obey the scissor box. Starting at y 4 with height 2, it covers GL rows 4 and
            // 5 of 6, which are image rows 0 and 1; the rest stays blue.
            scissor(0, 4, 4, 2);
            clearColor(1.0f, 0.0f, 0.0f, 1.0f);
            clear(GL_COLOR_BUFFER_BIT);
            disable(GL_SCISSOR_TEST);
            // With the view's framebuffer unbound, ReadPixels cannot rely on the caller's binding
            // to find the pixels.
            bind(GL_FRAMEBUFFER, 0);

            std::vector<uint8_t> pixels;
            ASSERT_TRUE(view.ReadPixels(pixels));
            // Four pixels by six rows at four bytes each is 96 bytes, so rows are tightly packed.
            ASSERT_EQ(4u * 6u * 4u, pixels.size());
            for (int row = 0; row < 6; ++row)
            {
                // A row is 4 pixels of 4 bytes, hence the step of 16; the first pixel stands for
                // its row, as both clears span the full width.
                const uint8_t* pixel = &pixels[static_cast<size_t>(row) * 16];
                // Without the flip to top row first, red would turn up in rows 4 and 5 instead.
                const bool red = row < 2;
                EXPECT_EQ(red ? 255 : 0, pixel[0]) << "row " << row;
                EXPECT_EQ(red ? 0 : 255, pixel[2]) << "row " << row;
                EXPECT_EQ(255, pixel[3]);
            }
        }
        EAGLContext::Destroy(context);
    }
}
} // namespace
