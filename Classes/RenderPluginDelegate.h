#pragma once
// The render delegate through which a native rendering plug-in learns about the main display's
// surface, its re-creation, resolved frames and the application's lifecycle. The application
// controller holds at most one; the array delegate fans every event out to a list of delegates.
#include <vector>
#include "Classes/LifeCycleListener.h"

struct TevraDisplaySurfaceBase;
struct RenderingSurfaceParams;

enum RenderPluginEvent
{
    kRenderPluginBeforeMainDisplaySurfaceRecreate,
    kRenderPluginAfterMainDisplaySurfaceRecreate,
    kRenderPluginFrameResolved,
};

class RenderPluginDelegate : public LifeCycleListener
{
public:
    // Ends the lifecycle observations this delegate started.
    ~RenderPluginDelegate() override;

    // Once, when the main display is ready: keeps the surface and starts observing the lifecycle
    // events the delegate responds to.
    virtual void MainDisplayInited(TevraDisplaySurfaceBase* surface);

    // The optional events; senders check RespondsToRenderEvent first.
    virtual bool RespondsToRenderEvent(RenderPluginEvent) const { return false; }
    // The parameters about to be applied; the delegate may change them.
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}

    TevraDisplaySurfaceBase* GetMainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    TevraDisplaySurfaceBase* m_MainDisplaySurface = nullptr; // not owned
};

// Forwards every event, in list order, to each element that responds to it. An element that
// hears a lifecycle event through the notification centre itself (a delegate registers in its
// own MainDisplayInited) is not sent it again, so each element receives each event once. The
// elements are not owned; the list cannot be replaced while an event is being forwarded.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    const std::vector<RenderPluginDelegate*>& GetDelegateArray() const { return m_DelegateArray; }
    // False, changing nothing, while an event is being forwarded.
    bool SetDelegateArray(std::vector<RenderPluginDelegate*> delegates);

    void MainDisplayInited(TevraDisplaySurfaceBase* surface) override;
    bool RespondsToRenderEvent(RenderPluginEvent) const override { return true; }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    // Every lifecycle event but the end of launching.
    bool RespondsTo(LifeCycleEvent event) const override;
    void OnLifeCycleEvent(LifeCycleEvent event, const NSNotification& notification) override;

private:
    template <typename Send>
    void ForEach(Send send);

    std::vector<RenderPluginDelegate*> m_DelegateArray;
    bool m_Forwarding = false;
};
