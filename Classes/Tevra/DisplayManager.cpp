/*
 * Keeps one connection for each registered screen, with its window, its view and the surface
 * record that rendering draws into, and runs the frame steps over them. The work on buffers goes
 * through a replaceable table of functions, which does nothing by default. The manager follows the
 * screen notifications and passes the screen list on to the engine, while the Shell functions at
 * the end answer the engine and build a missing surface on demand. One recursive mutex guards the
 * list of displays, and a surface rebuild takes the graphics device before that mutex.
 */
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/ScreenShellHookInstall.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include "Classes/DisplayList.h"
#include "Classes/LibEntryPoint.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/TevraAppController.h"
#include "Classes/ScreenEngineEntries.h"
#include "Classes/Tevra/GlesHelper.h"
#include "Platform/EGL/EAGLContext.h"
#include "Classes/UI/TevraView.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
const char kSource[] = "Classes/Tevra/DisplayManager";

// Answering false makes recreateSurface store a sample count of 0 and ignore the requested one.
bool NoMSAA()
{
    return false;
}
void NoBuffers(TevraDisplaySurfaceBase*) {}

// Holds the graphics device on the calling thread for the scope's life when another thread (a
// threaded mode's render thread) holds it; nothing on the device's own thread.
class DisplaySurfaceDeviceScope
{
public:
    DisplaySurfaceDeviceScope()
    {
        if (!IsGfxDevice() || IsGfxThread())
            return;
        GetGfxDevice().AcquireThreadOwnership();
        m_Acquired = true;
    }
    ~DisplaySurfaceDeviceScope()
    {
        // Goes by the recorded flag and does not ask again which thread holds the device, since
        // the answer changes once ownership has been taken.
        if (m_Acquired)
            GetGfxDevice().ReleaseThreadOwnership();
    }
    // A copy would carry the flag along and release the device twice.
    DisplaySurfaceDeviceScope(const DisplaySurfaceDeviceScope&) = delete;
    DisplaySurfaceDeviceScope& operator=(const DisplaySurfaceDeviceScope&) = delete;

private:
    bool m_Acquired = false;
};

// Nothing to resolve or blit headless; the render delegate still hears of each resolved frame of
// the main display, as it does from the other interfaces' presents.
void HeadlessPresent(TevraDisplaySurfaceBase* surface)
{
    TevraAppController* controller = TevraAppController::Get();
    // Every display with a surface is presented in turn, so without this test the delegate would
    // hear of one frame once per screen.
    if (controller == nullptr || controller->GetMainDisplay() == nullptr ||
        controller->GetMainDisplay()->surface() != surface)
        return;
    RenderPluginDelegate* delegate = controller->GetRenderDelegate();
    if (delegate != nullptr && delegate->RespondsToRenderEvent(kRenderPluginFrameResolved))
        delegate->OnFrameResolved();
}

// Each slot is filled because the callers invoke the table's functions without a null check.
const DisplaySurfaceBuilders kHeadlessBuilders = {
    &NoMSAA,    &NoBuffers, &NoBuffers,       &NoBuffers, &NoBuffers,
    &NoBuffers, &NoBuffers, &HeadlessPresent, &NoBuffers, &NoBuffers,
};
const DisplaySurfaceBuilders* s_Builders = &kHeadlessBuilders;

DisplayManager* s_Instance = nullptr;

// Before an interface is chosen this gives the none value, for which a plain base record is made
// that is neither Metal nor OpenGL ES.
int SelectedAPI()
{
    return IsRenderingAPISelected() ? RenderingAPI() : kTevraRenderingAPINone;
}

// Has to agree with IsMetal and IsGLES below: their answer is what permits the cast to the larger
// record, so a record they accept must have been allocated at that size.
size_t RecordSize(int api)
{
    if (api == kTevraRenderingAPIMetal)
        return sizeof(TevraDisplaySurfaceMTL);
    if (api == kTevraRenderingAPIOpenGLES2 || api == kTevraRenderingAPIOpenGLES3)
        return sizeof(TevraDisplaySurfaceGLES);
    return sizeof(TevraDisplaySurfaceBase);
}

bool IsMetal(const TevraDisplaySurfaceBase* surface)
{
    return surface->api == kTevraRenderingAPIMetal;
}

bool IsGLES(const TevraDisplaySurfaceBase* surface)
{
    return surface->api == kTevraRenderingAPIOpenGLES2 || surface->api == kTevraRenderingAPIOpenGLES3;
}
} // namespace

const DisplaySurfaceBuilders& GetDisplaySurfaceBuilders()
{
    return *s_Builders;
}

// Keeps the pointer and not a copy, so the table must live as long as it is in use. Null brings
// the headless table back, which keeps s_Builders from ever being null. Records that exist already
// are later released through whichever table is set then.
void SetDisplaySurfaceBuilders(const DisplaySurfaceBuilders* builders)
{
    s_Builders = builders != nullptr ? builders : &kHeadlessBuilders;
}

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    screen->useCurrentModeAsPreferred();
    screen->setOverscanCompensation(2);
    m_ScreenSize = screen->currentModeSize();
    // A size of zero or less asks for no particular resolution, and recreateSurface then follows
    // the view's own size.
    m_RequestedRenderingSize.width = -1.0;
    m_RequestedRenderingSize.height = -1.0;
}

DisplayConnection::~DisplayConnection()
{
    if (m_Surface != nullptr)
    {
        // Buffers and wrappers go while the record and its context still exist, as both steps are
        // handed the record.
        s_Builders->releaseBuffers(m_Surface);
        s_Builders->releaseEngineWrappers(m_Surface);
        // The record's own context goes with it (cleared first where it is current).
        if (IsGLES(m_Surface))
            EAGLContext::Destroy(static_cast<EAGLContext*>(static_cast<TevraDisplaySurfaceGLES*>(m_Surface)->context));
        // Pairs with the calloc in initRendering. The record is raw memory, so no destructor runs
        // for it.
        free(m_Surface);
        m_Surface = nullptr;
    }
    // A window and view passed in from outside are only forgotten here. Those made by createView
    // are destroyed, the view before the window it may have been added to.
    m_View = nullptr;
    m_Window = nullptr;
    m_OwnedView.reset();
    m_OwnedWindow.reset();
}

// Borrows both pointers, so the caller or the owning members must keep them alive. The size is
// rounded in points before it is scaled: a width of 375.4 at scale 2 gives 750. A null view counts
// as scale 1 with empty bounds.
void DisplayConnection::createWithWindow(UIWindow* window, UIView* view)
{
    m_Window = window;
    m_View = view;
    const double scale = view != nullptr ? view->contentScaleFactor() : 1.0;
    const CGRect bounds = view != nullptr ? view->bounds() : CGRect();
    m_ScreenSize.width = scale * std::round(bounds.width);
    m_ScreenSize.height = scale * std::round(bounds.height);
}

// For screens other than the main one, whose window comes from outside. Once a view exists the
// call does nothing, so the first call decides whether it is a rendering view.
void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    NS_ASSERT(m_Screen != UIScreen::mainScreen(),
              "DisplayConnection for mainScreen should be created with createWithWindow:andView:", kSource, 318);
    if (m_View != nullptr)
        return;
    const CGRect bounds = m_Screen->bounds();
    m_OwnedWindow = std::make_unique<UIWindow>(bounds);
    m_OwnedWindow->setScreen(m_Screen);
    if (useForRendering)
        m_OwnedView = std::make_unique<TevraRenderingView>(bounds);
    else
        m_OwnedView = std::make_unique<UIView>(bounds);
    // Must come before createWithWindow, which reads the scale factor back to work out the screen
    // size in pixels.
    m_OwnedView->setContentScaleFactor(ScaleFactorForScreen(m_Screen));
    createWithWindow(m_OwnedWindow.get(), m_OwnedView.get());
    if (showRightAway)
    {
        m_Window->addSubview(m_View);
        m_Window->setHidden(false);
    }
}

// Hiding also takes the window off its screen. The connection keeps its own screen pointer, so
// showing can put the window back on the same one.
void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    m_Window->setHidden(!show);
    m_Window->setScreen(show ? m_Screen : nullptr);
}

// Makes the record once. Its kind is fixed by the interface selected at the first call, and a
// later call leaves an existing record as it is.
void DisplayConnection::initRendering()
{
    if (m_Surface != nullptr)
        return;
    const int api = SelectedAPI();
    // The zero fill below matters: a new record has sizes of 0 and null handles, so the first
    // recreateSurface for a view with a real size finds everything changed and builds it.
    const size_t size = RecordSize(api);
    // Shell memory: the record lives until the connection goes, which may be after the engine's
    // memory manager has shut down.
    m_Surface = static_cast<TevraDisplaySurfaceBase*>(calloc(1, size));
    // Callers have to cope with a null surface after this call, as recreateSurface does.
    if (m_Surface == nullptr)
        return;
    m_Surface->api = api;
    // The layer, context or device and queues come with the OpenGL ES and Metal surfaces; the
    // view stands for the layer until then.
    if (IsMetal(m_Surface))
    {
        static_cast<TevraDisplaySurfaceMTL*>(m_Surface)->layer = m_View;
        static_cast<TevraDisplaySurfaceMTL*>(m_Surface)->device = ShellMetalDevice();
    }
    else if (IsGLES(m_Surface))
    {
        TevraDisplaySurfaceGLES* gles = static_cast<TevraDisplaySurfaceGLES*>(m_Surface);
        gles->layer = m_View;
        // Each display renders with a context of its own in the share group of the context
        // made while the interface was chosen (none without one: every scope on the record then
        // switches to no context).
        gles->context = CreateSharedGLESContext(static_cast<EAGLContext*>(ShellSelectionContextGLES()));
    }
}

// Compares the parameters with the record, stores them, and then runs only the build steps whose
// inputs changed. It also makes the record on first use, so callers need not call initRendering
// themselves.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    // Frame steps on the render thread read the record under the display lock, and the render
    // thread presents under it too. The build steps wait for the render thread (they take the
    // device from it), so a thread other than the device's takes the device first, before the
    // lock: the render thread then has carried out everything queued, its present included, and
    // never waits for the lock held by a thread waiting for it.
    DisplaySurfaceDeviceScope device;
    // Declared after the device scope so that it is destroyed first: the lock is let go before the
    // device is handed back.
    std::unique_lock<std::recursive_mutex> lock;
    // Without a manager the lock stays empty, because Instance() would create one. The mutex is
    // recursive since present reaches this point while enumerateDisplays already holds it.
    if (DisplayManager::HasInstance())
        lock = DisplayManager::Instance()->lockDisplays();
    initRendering();
    TevraDisplaySurfaceBase* surface = m_Surface;
    if (surface == nullptr)
        return;
    const double scale = m_View != nullptr ? m_View->contentScaleFactor() : 1.0;
    const CGRect bounds = m_View != nullptr ? m_View->bounds() : CGRect();
    const float contentScale = static_cast<float>(scale);
    // Points times scale, cut to whole pixels below: a view of 390 by 844 points at scale 3 gives
    // 1170 by 2532.
    m_ScreenSize.width = bounds.width * contentScale;
    m_ScreenSize.height = bounds.height * contentScale;
    const uint32_t newWidth = static_cast<uint32_t>(m_ScreenSize.width);
    const uint32_t newHeight = static_cast<uint32_t>(m_ScreenSize.height);
    const bool msaa = s_Builders->msaaSupported();

    const bool systemSizeChanged = newWidth != surface->systemWidth || newHeight != surface->systemHeight;
    const bool samplesChanged = msaa && params.sampleCount != surface->sampleCount;
    // A positive request is compared with the stored target, and any other follows the system
    // size. With a stored system size of 1920 by 1080 and a target of 960 by 540, a request of -1
    // by -1 reaches the third test, where 960 differs from 1920, so the target is rebuilt at full
    // size.
    bool targetChanged;
    if (params.renderWidth > 0 && uint32_t(params.renderWidth) != surface->targetWidth)
        targetChanged = true;
    else if (params.renderHeight > 0 && uint32_t(params.renderHeight) != surface->targetHeight)
        targetChanged = true;
    else if (params.renderWidth <= 0 && surface->targetWidth != surface->systemWidth)
        targetChanged = true;
    else
        targetChanged = params.renderHeight <= 0 && surface->targetHeight != surface->systemHeight;
    const bool textureCacheChanged = params.useTextureCache != surface->useTextureCache;
    const bool memorylessChanged = params.depthMemoryless != surface->depthMemoryless;
    const bool depthDisabledChanged = params.depthAndStencilDisabled != surface->depthAndStencilDisabled;

    // The record may only be overwritten after all the comparisons above, which need the old
    // values, and before the build steps below, which get nothing but the record.
    surface->depthAndStencilDisabled = params.depthAndStencilDisabled;
    surface->systemWidth = newWidth;
    surface->systemHeight = newHeight;
    surface->targetWidth = params.renderWidth > 0 ? uint32_t(params.renderWidth) : surface->systemWidth;
    surface->targetHeight = params.renderHeight > 0 ? uint32_t(params.renderHeight) : surface->systemHeight;
    surface->sampleCount = msaa ? params.sampleCount : 0;
    surface->srgbFormat = params.srgbFormat;
    surface->wideColorGamut = params.wideColorGamut;
    surface->useTextureCache = params.useTextureCache;
    surface->depthMemoryless = params.depthMemoryless;

    bool rebuilt = false;
    // A system buffer that was never built forces the step even when the size is the same, which
    // the two checks below find out for each interface.
    bool rebuildSystem = systemSizeChanged;
    if (IsMetal(surface))
    {
        TevraDisplaySurfaceMTL* metal = static_cast<TevraDisplaySurfaceMTL*>(surface);
        metal->framebufferOnly = params.metalFramebufferOnly;
        rebuildSystem = rebuildSystem || metal->systemColorTexture == nullptr;
    }
    else if (IsGLES(surface))
        rebuildSystem = rebuildSystem || static_cast<TevraDisplaySurfaceGLES*>(surface)->systemFramebuffer == 0;
    if (rebuildSystem)
    {
        s_Builders->buildSystemBuffers(surface);
        rebuilt = true;
    }
    // The steps run in the order system, target, depth, and a size change runs all three.
    if (samplesChanged || textureCacheChanged || systemSizeChanged || targetChanged)
    {
        s_Builders->buildTargetBuffers(surface);
        rebuilt = true;
    }
    // Depth settings alone touch only this buffer: if just depthMemoryless differs, the system and
    // target steps are skipped and only the depth buffer and the wrappers are built.
    if (depthDisabledChanged || memorylessChanged || samplesChanged || systemSizeChanged || targetChanged)
    {
        s_Builders->buildDepthBuffer(surface);
        rebuilt = true;
    }
    // Comes last and runs once, so the wrappers are made from the record with all its new buffers
    // in place.
    if (rebuilt)
        s_Builders->buildEngineWrappers(surface);
    TevraForgetDisplaySizes(m_Screen);
}

// A requested resolution takes effect after the present, so the finished frame is shown from the
// buffers it was drawn into before they are replaced.
void DisplayConnection::present()
{
    if (m_Surface == nullptr)
        return;
    s_Builders->present(m_Surface);
    if (!m_NeedRecreateSurface)
        return;
    // Only the size comes from the request. The settings copied here are read back from the record
    // so that a change of resolution keeps them.
    RenderingSurfaceParams params = {};
    params.sampleCount = m_Surface->sampleCount;
    params.renderWidth = static_cast<int32_t>(m_RequestedRenderingSize.width);
    params.renderHeight = static_cast<int32_t>(m_RequestedRenderingSize.height);
    params.srgbFormat = m_Surface->srgbFormat;
    params.wideColorGamut = m_Surface->wideColorGamut;
    params.depthAndStencilDisabled = m_Surface->depthAndStencilDisabled;
    params.useTextureCache = m_Surface->textureCache != nullptr ? 1 : 0;
    recreateSurface(params);
    m_NeedRecreateSurface = false;
    // Replaces the request with the size really used: a request of -1 by -1 on a 1920 by 1080 view
    // ends up as 1920 by 1080.
    m_RequestedRenderingSize.width = m_Surface->targetWidth;
    m_RequestedRenderingSize.height = m_Surface->targetHeight;
}

// Only notes the size, and the next present applies it. Of several requests before that present
// the last one counts, and fractions are cut off there, so 960.7 becomes 960.
void DisplayConnection::requestRenderingResolution(CGSize size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

// A headless record passes the assertion and still gives null, so callers have to check the result
// even when a surface exists.
TevraDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    NS_ASSERT(m_Surface == nullptr || !IsMetal(m_Surface), "_surface->api != apiMetal", kSource, 410);
    // A record of another kind is smaller than the extension: it is never handed out as one.
    return m_Surface != nullptr && IsGLES(m_Surface) ? static_cast<TevraDisplaySurfaceGLES*>(m_Surface) : nullptr;
}

TevraDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    NS_ASSERT(m_Surface == nullptr || IsMetal(m_Surface), "_surface->api == apiMetal", kSource, 410);
    return m_Surface != nullptr && IsMetal(m_Surface) ? static_cast<TevraDisplaySurfaceMTL*>(m_Surface) : nullptr;
}

// Meant to run before the first use of Instance(), which would already have made the manager and
// would trip the assertion. The hooks are installed either way.
void DisplayManager::Initialize()
{
    NS_ASSERT(s_Instance == nullptr, "[DisplayManager Initialize] called after creating handler", kSource, 86);
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    InstallScreenShellHooks();
}

DisplayManager* DisplayManager::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return s_Instance;
}

// Lets a caller look for the manager without creating it, as Instance() would.
bool DisplayManager::HasInstance()
{
    return s_Instance != nullptr;
}

// The pointer is cleared only after the destructor has finished, so HasInstance still answers true
// while the connections are being torn down. A second call deletes null, which does nothing, and a
// later Instance() makes a new manager.
void DisplayManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

// The instance pointer is not set until this constructor returns, so nothing called from here may
// use Instance(): it would start building another manager.
DisplayManager::DisplayManager()
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    m_ConnectObserver = center->addObserver(UIScreenDidConnectNotification, &DisplayManager::OnConnect, this);
    m_DisconnectObserver = center->addObserver(UIScreenDidDisconnectNotification, &DisplayManager::OnDisconnect, this);
    for (UIScreen* screen : UIScreen::screens())
        registerScreen(screen);
    // Looked up once all the screens are registered, since registerScreen may have set this to
    // another screen along the way.
    m_MainDisplay = display(UIScreen::mainScreen());
}

DisplayManager::~DisplayManager()
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The observers carry a raw pointer to this manager, so they must be gone before its members
    // are destroyed.
    center->removeObserver(m_ConnectObserver);
    center->removeObserver(m_DisconnectObserver);
}

void DisplayManager::OnConnect(const NSNotification& notification, void* userData)
{
    static_cast<DisplayManager*>(userData)->screenDidConnect(static_cast<UIScreen*>(notification.object));
}

void DisplayManager::OnDisconnect(const NSNotification& notification, void* userData)
{
    static_cast<DisplayManager*>(userData)->screenDidDisconnect(static_cast<UIScreen*>(notification.object));
}

unsigned DisplayManager::displayCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return static_cast<unsigned>(m_Displays.size());
}

// Registering a screen again replaces its connection in place, so a screen never has two entries
// and keeps its position. Pointers to the old connection are invalid once this returns. A null
// screen is refused with null.
DisplayConnection* DisplayManager::registerScreen(UIScreen* screen)
{
    if (screen == nullptr)
        return nullptr;
    auto connection = std::make_unique<DisplayConnection>(screen);
    DisplayConnection* result = connection.get();
    std::unique_ptr<DisplayConnection> replaced;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        auto found = std::find_if(m_Displays.begin(), m_Displays.end(),
                                  [screen](const Entry& entry) { return entry.screen == screen; });
        if (found != m_Displays.end())
        {
            replaced = std::move(found->connection);
            found->connection = std::move(connection);
        }
        else
            m_Displays.push_back(Entry{screen, std::move(connection)});
        // Moves the main pointer over when the main connection was the one replaced. Both sides
        // are also null when a new screen arrives while there is no main display, and that screen
        // then becomes the main one.
        if (replaced.get() == m_MainDisplay)
            m_MainDisplay = result;
    }
    // The replaced connection releases its buffers outside the lock.
    return result;
}

// The manager keeps ownership. The pointer is good until the screen disconnects or is registered
// again, and the lock does not protect it after the return.
DisplayConnection* DisplayManager::display(UIScreen* screen) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (const Entry& entry : m_Displays)
    {
        if (entry.screen == screen)
            return entry.connection.get();
    }
    return nullptr;
}

// The block runs with the lock held and may call back into locking methods, because the mutex is
// recursive. It must not add or remove screens, which would break the loop over the list. Displays
// without a surface are skipped, so the block can use surface() without a check.
void DisplayManager::enumerateDisplays(const std::function<void(DisplayConnection&)>& block) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (const Entry& entry : m_Displays)
    {
        if (entry.connection->surface() != nullptr)
            block(*entry.connection);
    }
}

void DisplayManager::enumerateNonMainDisplays(const std::function<void(DisplayConnection&)>& block) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (const Entry& entry : m_Displays)
    {
        // Compared by pointer, so while there is no main display every display with a surface is
        // visited.
        if (entry.connection.get() != m_MainDisplay && entry.connection->surface() != nullptr)
            block(*entry.connection);
    }
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplays([](DisplayConnection& connection) { s_Builders->startFrame(connection.surface()); });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplays([](DisplayConnection& connection) { s_Builders->endFrame(connection.surface()); });
}

void DisplayManager::present()
{
    // Goes through the connection and not straight to the table, because the connection also
    // carries out a pending change of resolution.
    enumerateDisplays([](DisplayConnection& connection) { connection.present(); });
}

void DisplayManager::updateDisplayListCacheInTevra()
{
    UIScreen* screens[kTevraMaxDisplays];
    int count = 0;
    UIScreen* main = UIScreen::mainScreen();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // The main screen goes first so that it gets index 0, the value ShellMainDisplayIndex
        // returns. The others follow in the order of registration, and those beyond the array's
        // size are left out.
        if (display(main) != nullptr)
            screens[count++] = main;
        for (const Entry& entry : m_Displays)
        {
            if (count < kTevraMaxDisplays && entry.screen != main)
                screens[count++] = entry.screen;
        }
    }
    // Called after the lock is released, on a local copy of the screen pointers.
    TevraUpdateDisplayList(screens, count);
}

void DisplayManager::screenDidConnect(UIScreen* screen)
{
    registerScreen(screen);
    updateDisplayListCacheInTevra();
}

void DisplayManager::screenDidDisconnect(UIScreen* screen)
{
    DisplayConnection* connection = display(screen);
    if (connection == nullptr)
        return;
    // Cameras leave the screen's buffers before they go; the engine may wait for the device
    // here, so the map is not held.
    if (TevraDisplaySurfaceBase* surface = connection->surface())
        GetShellScreenEntries().detachCamerasFromBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
    std::unique_ptr<DisplayConnection> removed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // Searched afresh because the lock was not held while the cameras were detached, and the
        // list may have changed meanwhile.
        auto found = std::find_if(m_Displays.begin(), m_Displays.end(),
                                  [screen](const Entry& entry) { return entry.screen == screen; });
        if (found != m_Displays.end())
        {
            removed = std::move(found->connection);
            m_Displays.erase(found);
        }
        // Done before the connection is destroyed, so that the main pointer never refers to freed
        // memory. Users of mainDisplay() must therefore expect null.
        if (removed.get() == m_MainDisplay)
            m_MainDisplay = nullptr;
    }
    // Destroys the connection here, outside the lock and before the engine is given the shorter
    // list.
    removed.reset();
    updateDisplayListCacheInTevra();
}

// Brings a screen to the point where it can be drawn to, adding just what is missing: a view, then
// a surface. A screen that is already prepared returns early and its settings are left alone.
void ShellPrepareScreenForRendering(DisplayConnection* connection)
{
    if (connection == nullptr)
        return;
    if (connection->view() == nullptr)
        connection->createView(true);
    TevraDisplaySurfaceBase* surface = connection->surface();
    // A record can exist without buffers, so for OpenGL ES the framebuffer is checked and for
    // Metal the layer. A headless record has neither and is complete as soon as it exists.
    const bool missing = surface == nullptr ||
                         (IsGLES(surface) && static_cast<TevraDisplaySurfaceGLES*>(surface)->systemFramebuffer == 0) ||
                         (IsMetal(surface) && static_cast<TevraDisplaySurfaceMTL*>(surface)->layer == nullptr);
    if (!missing)
        return;
    const ShellScreenEntries& engine = GetShellScreenEntries();
    RenderingSurfaceParams params = {};
    params.sampleCount = engine.requestedSampleCount();
    // Not positive, so the target takes the size of the view.
    params.renderWidth = -1;
    params.renderHeight = -1;
    params.srgbFormat = engine.linearColorSpaceActive();
    params.metalFramebufferOnly = engine.metalFramebufferOnlySetting();
    params.depthMemoryless = engine.memorylessDepthWanted();
    params.depthAndStencilDisabled = engine.depthStencilDisabledSetting();
    connection->recreateSurface(params);
    // Rendering goes on in the main display's frame: its context and frame are current again.
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (main != nullptr && main->surface() != nullptr)
        s_Builders->startFrame(main->surface());
}

unsigned ShellDisplayCount()
{
    return DisplayManager::Instance()->displayCount();
}

namespace
{
// Leaves the outputs untouched for a null or unknown screen or when no surface could be made, so
// callers should set them beforehand. Either output may be null. Asking for a size can itself
// create the window, view and surface.
void WriteResolution(UIScreen* screen, int* width, int* height, bool target)
{
    if (screen == nullptr)
        return;
    DisplayConnection* connection = DisplayManager::Instance()->display(screen);
    if (connection == nullptr)
        return;
    ShellPrepareScreenForRendering(connection);
    const TevraDisplaySurfaceBase* surface = connection->surface();
    if (surface == nullptr)
        return;
    // The two sizes differ once a resolution was requested: on a 1920 by 1080 view rendering at
    // 960 by 540, the target is 960 by 540 and the system size stays 1920 by 1080.
    if (width != nullptr)
        *width = static_cast<int>(target ? surface->targetWidth : surface->systemWidth);
    if (height != nullptr)
        *height = static_cast<int>(target ? surface->targetHeight : surface->systemHeight);
}
} // namespace

void ShellScreenSystemResolution(UIScreen* screen, int* width, int* height)
{
    WriteResolution(screen, width, height, false);
}

void ShellScreenRenderingResolution(UIScreen* screen, int* width, int* height)
{
    WriteResolution(screen, width, height, true);
}

// Fixed because updateDisplayListCacheInTevra puts the main screen at the front of the list.
int ShellMainDisplayIndex()
{
    return 0;
}

void* ShellMainContextGLES()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // The surface is tested here as well as the display, and surfaceGLES then filters out a record
    // of another kind, so a headless run gets null.
    if (main == nullptr || main->surface() == nullptr)
        return nullptr;
    const TevraDisplaySurfaceGLES* surface = main->surfaceGLES();
    return surface != nullptr ? surface->context : nullptr;
}

int ShellMaxFrameRate()
{
    return UIScreen::mainScreen()->maximumFramesPerSecond();
}

void ShellBeginFrameRendering()
{
    DisplayManager::Instance()->startFrameRendering();
}

void ShellReleaseAllEngineWrappers()
{
    // Without displays there is nothing to release: no manager is made for it.
    if (!DisplayManager::HasInstance())
        return;
    // Only the wrappers go. The records and their buffers stay with the connections, and the
    // display lock is held throughout.
    DisplayManager::Instance()->enumerateDisplays([](DisplayConnection& connection)
                                                  { s_Builders->releaseEngineWrappers(connection.surface()); });
}

void ShellSetBrightness(float brightness)
{
    // Values outside the range are pulled to its ends: 1.5 sets 1.0 and -0.2 sets 0.0.
    UIScreen::mainScreen()->setBrightness(std::clamp(brightness, 0.0f, 1.0f));
}

float ShellGetBrightness()
{
    return static_cast<float>(UIScreen::mainScreen()->brightness());
}
