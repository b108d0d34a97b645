#include "Classes/ShellTeardown.h"
#include "Classes/UI/KeyboardDelegate.h"

void ShellTeardown()
{
    // Cancels the keyboard's delayed hide on the main run loop, which is still there.
    KeyboardDelegate::Destroy();
}
