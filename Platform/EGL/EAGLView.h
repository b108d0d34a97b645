#pragma once
// The drawable of a headless view: a framebuffer of the current context with an offscreen RGBA8
// colour renderbuffer (and, when asked, a 24-bit depth with 8-bit stencil renderbuffer). What is
// drawn into it is read back as rows of RGBA bytes, top row first.
//
//   EAGLView view;
//   if (view.Create(640, 480, true)) ...   // on the thread where the context is current
//   glBindFramebuffer(GL_FRAMEBUFFER, view.GetFramebuffer());
//   std::vector<uint8_t> pixels;
//   view.ReadPixels(pixels);
#include <cstdint>
#include <vector>

class EAGLContext;

class EAGLView
{
public:
    EAGLView() = default;
    ~EAGLView();
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    // Makes the framebuffer and its renderbuffers in the calling thread's current context.
    // False (logged) without a current context, for a size outside 1 to 16384, or when the
    // framebuffer is not complete. A view made before is released first.
    bool Create(int width, int height, bool withDepthStencil);
    // Deletes the GL objects; its context must be current (else they are left to the context).
    void Release();

    // Reads the colour renderbuffer into out (width * height * 4 bytes, top row first). False
    // (logged) when the view has no framebuffer or its context is not current. The caller's
    // framebuffer binding is kept.
    bool ReadPixels(std::vector<uint8_t>& out) const;

    uint32_t GetFramebuffer() const { return m_Framebuffer; }
    uint32_t GetColorRenderbuffer() const { return m_Color; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    EAGLContext* GetContext() const { return m_Context; }

private:
    EAGLContext* m_Context = nullptr;
    uint32_t m_Framebuffer = 0;
    uint32_t m_Color = 0;
    uint32_t m_DepthStencil = 0;
    int m_Width = 0;
    int m_Height = 0;
};
