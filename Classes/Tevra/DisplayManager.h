#pragma once
// The shell's displays: one DisplayConnection per connected screen, keyed by the screen. A
// connection owns the screen's window and view (except the main screen's, which the application
// controller makes) and its display surface record, which it creates on first use, rebuilds when
// the wanted parameters change and presents each frame. The manager follows screens connecting
// and disconnecting and keeps the engine's display list current.
//
// Connects, disconnects, re-creation and the engine's display queries run on the main thread;
// present and the frame steps run on the graphics device's thread. The map is guarded: a frame
// step never walks it while the main thread adds or removes a screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include "Platform/UIKit/CGGeometry.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"

struct NSNotification;
class UIScreen;
class UIView;
class UIWindow;

// How a rendering interface builds and presents a record's buffers (OpenGL ES or Metal). The
// headless platform renders through the null device and has no buffers: every step is empty and
// MSAA is not supported. Tests install their own to watch the steps.
struct DisplaySurfaceBuilders
{
    bool (*msaaSupported)();
    void (*buildSystemBuffers)(TevraDisplaySurfaceBase* surface);
    void (*buildTargetBuffers)(TevraDisplaySurfaceBase* surface);
    void (*buildDepthBuffer)(TevraDisplaySurfaceBase* surface);
    void (*buildEngineWrappers)(TevraDisplaySurfaceBase* surface);
    // Releases everything the build steps made, the engine wrappers last.
    void (*releaseBuffers)(TevraDisplaySurfaceBase* surface);
    void (*releaseEngineWrappers)(TevraDisplaySurfaceBase* surface);
    void (*present)(TevraDisplaySurfaceBase* surface);
    void (*startFrame)(TevraDisplaySurfaceBase* surface);
    void (*endFrame)(TevraDisplaySurfaceBase* surface);
};
const DisplaySurfaceBuilders& GetDisplaySurfaceBuilders();
// Null returns to the platform's builders.
void SetDisplaySurfaceBuilders(const DisplaySurfaceBuilders* builders);

class DisplayConnection
{
public:
    explicit DisplayConnection(UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main screen's connection: the application controller's window and view (not owned).
    void createWithWindow(UIWindow* window, UIView* view);
    // A window and a view of the screen's bounds (a rendering view when useForRendering), shown
    // right away unless asked not to. Not for the main screen.
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // Makes the record when there is none yet.
    void initRendering();
    // Brings the record to the wanted parameters, rebuilding only what they change; the engine's
    // cached sizes of the screen are marked stale in every case.
    void recreateSurface(const RenderingSurfaceParams& params);
    // Presents the record; then applies a requested rendering resolution.
    void present();
    // Applied after the next present; 0 x 0 gives the native size.
    void requestRenderingResolution(CGSize size);

    UIScreen* screen() const { return m_Screen; }
    UIWindow* window() const { return m_Window; }
    UIView* view() const { return m_View; }
    CGSize screenSize() const { return m_ScreenSize; }
    TevraDisplaySurfaceBase* surface() const { return m_Surface; }
    // The same record as its OpenGL ES / Metal extension; null for a record of another kind (a
    // Metal record asked for as OpenGL ES, or the reverse, is a failed assertion).
    TevraDisplaySurfaceGLES* surfaceGLES() const;
    TevraDisplaySurfaceMTL* surfaceMTL() const;
    bool needsRecreateSurface() const { return m_NeedRecreateSurface; }
    CGSize requestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    UIScreen* m_Screen;
    UIWindow* m_Window = nullptr;
    UIView* m_View = nullptr;
    std::unique_ptr<UIWindow> m_OwnedWindow;
    std::unique_ptr<UIView> m_OwnedView;
    CGSize m_ScreenSize;
    CGSize m_RequestedRenderingSize;
    TevraDisplaySurfaceBase* m_Surface = nullptr;
    bool m_NeedRecreateSurface = false;
};

class DisplayManager
{
public:
    // Creates the singleton; a second call is a failed assertion and keeps the first.
    static void Initialize();
    // The singleton, created on first use.
    static DisplayManager* Instance();
    static bool HasInstance();
    // Ends the singleton (the shell's shutdown, and tests).
    static void Destroy();

    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    unsigned displayCount() const;
    // A new connection for the screen, replacing an earlier one.
    DisplayConnection* registerScreen(UIScreen* screen);
    // The connection of a screen, or null.
    DisplayConnection* display(UIScreen* screen) const;
    bool displayAvailable(UIScreen* screen) const { return display(screen) != nullptr; }
    // Every connection with a record, in connection order (the main one first); the map stays
    // unchanged while the block runs.
    void enumerateDisplays(const std::function<void(DisplayConnection&)>& block) const;
    void enumerateNonMainDisplays(const std::function<void(DisplayConnection&)>& block) const;
    // Holds the display map and the connections' surface records still, as frame steps do: a
    // connection's record is made and changed under it.
    std::unique_lock<std::recursive_mutex> lockDisplays() const { return std::unique_lock(m_Mutex); }

    void startFrameRendering();
    void endFrameRendering();
    void present();
    // Hands the engine's display list the main screen, then the others, at most 8.
    void updateDisplayListCacheInTevra();

    void screenDidConnect(UIScreen* screen);
    void screenDidDisconnect(UIScreen* screen);

private:
    DisplayManager();
    static void OnConnect(const NSNotification& notification, void* userData);
    static void OnDisconnect(const NSNotification& notification, void* userData);

    struct Entry
    {
        UIScreen* screen;
        std::unique_ptr<DisplayConnection> connection;
    };
    mutable std::recursive_mutex m_Mutex;
    std::vector<Entry> m_Displays;
    DisplayConnection* m_MainDisplay = nullptr;
    uint64_t m_ConnectObserver = 0;
    uint64_t m_DisconnectObserver = 0;
};

// Makes the screen's connection ready to render (view and record) when it is not yet.
void ShellPrepareScreenForRendering(DisplayConnection* connection);
