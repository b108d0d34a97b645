/*
 * Connects render delegates to the main display and the lifecycle notifications, and fans events
 * out to a list of them. A delegate starts listening in MainDisplayInited and stops in its
 * destructor. The array delegate is itself such a listener, and its event handlers go through
 * ForEach, which skips null elements and marks the forwarding so that the list stays fixed
 * meanwhile.
 */
#include "Classes/RenderPluginDelegate.h"
#include <utility>
#include "Runtime/Logging/LogAssert.h"

RenderPluginDelegate::~RenderPluginDelegate()
{
    ShellRemoveLifeCycleListener(this);
}

void RenderPluginDelegate::MainDisplayInited(TevraDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    ShellAddLifeCycleListener(this);
}

bool RenderPluginArrayDelegate::SetDelegateArray(std::vector<RenderPluginDelegate*> delegates)
{
    // Replacing the vector here would invalidate the iterators that ForEach is still walking.
    FAIL_IF_V(m_Forwarding, false, "The render delegate array was changed while an event was forwarded to it");
    m_DelegateArray = std::move(delegates);
    return true;
}

template <typename Send>
void RenderPluginArrayDelegate::ForEach(Send send)
{
    // A handler may raise another event on the same array; just the outermost call clears the
    // flag, so the list stays locked until the first loop has ended.
    const bool outer = !m_Forwarding;
    m_Forwarding = true;
    for (RenderPluginDelegate* element : m_DelegateArray)
    {
        if (element != nullptr)
            send(*element);
    }
    if (outer)
        m_Forwarding = false;
}

void RenderPluginArrayDelegate::MainDisplayInited(TevraDisplaySurfaceBase* surface)
{
    // The base call registers the array itself, which is how lifecycle events reach
    // OnLifeCycleEvent for elements that do not observe them on their own.
    RenderPluginDelegate::MainDisplayInited(surface);
    ForEach([surface](RenderPluginDelegate& element) { element.MainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    ForEach(
        [params](RenderPluginDelegate& element)
        {
            if (element.RespondsToRenderEvent(kRenderPluginBeforeMainDisplaySurfaceRecreate))
                element.OnBeforeMainDisplaySurfaceRecreate(params);
        });
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    ForEach(
        [](RenderPluginDelegate& element)
        {
            if (element.RespondsToRenderEvent(kRenderPluginAfterMainDisplaySurfaceRecreate))
                element.OnAfterMainDisplaySurfaceRecreate();
        });
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    ForEach(
        [](RenderPluginDelegate& element)
        {
            if (element.RespondsToRenderEvent(kRenderPluginFrameResolved))
                element.OnFrameResolved();
        });
}

bool RenderPluginArrayDelegate::RespondsTo(LifeCycleEvent event) const
{
    return event != kLifeCycleDidFinishLaunching && event >= 0 && event < kLifeCycleEventCount;
}

void RenderPluginArrayDelegate::OnLifeCycleEvent(LifeCycleEvent event, const NSNotification& notification)
{
    if (!RespondsTo(event))
        return;
    ForEach(
        [event, &notification](RenderPluginDelegate& element)
        {
            if (element.RespondsTo(event) && !IsLifeCycleListenerObserving(&element, event))
                element.OnLifeCycleEvent(event, notification);
        });
}
