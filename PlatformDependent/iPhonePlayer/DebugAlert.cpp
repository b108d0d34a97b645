/*
 * Shows the attach pause as an alert and drives the main run loop until the alert closes. The
 * tracer check rereads the process status at each step, so a debugger attached during the wait
 * ends it.
 */
#include "PlatformDependent/iPhonePlayer/DebugAlert.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIAlertController.h"

bool IsDebuggerAttached()
{
    FILE* status = fopen("/proc/self/status", "re");
    if (status == nullptr)
        return false;
    char line[256];
    long tracer = 0;
    while (fgets(line, sizeof(line), status) != nullptr)
    {
        if (strncmp(line, "TracerPid:", 10) == 0)
        {
            // The kernel reports the tracing process's id, or 0 for none; strtol skips the tab
            // before the number.
            tracer = strtol(line + 10, nullptr, 10);
            break;
        }
    }
    fclose(status);
    return tracer != 0;
}

void ShowDebugAlert(const char* message, DebugAlertIdleCallback idle)
{
    UIAlertController alert("Debug", message);
    alert.addAction("Ok", nullptr, nullptr);
    alert.present(kDebugAlertTimeoutSeconds);
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    while (alert.isVisible())
    {
        if (idle != nullptr)
            idle();
        if (IsDebuggerAttached())
        {
            // Index 0 is "Ok", the alert's only action.
            alert.tapAction(0);
            break;
        }
        loop->runUntilDate(loop->currentTime() + 0.1);
    }
}
