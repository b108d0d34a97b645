#pragma once
// Whether the automatic memoryless depth mode may give the display's depth no backing memory.
// Raised when first asked for and again whenever a scene is unloaded; a pixel grab that needs
// the depth stored lowers it, so the back buffers made after it keep their depth until the next
// unload. The display surfaces read it when the memoryless depth mode is automatic. Main thread
// only.

bool GetMemorylessAutoFlag();
void SetMemorylessAutoFlag(bool raised);
