#pragma once
// The pause and resume the shell records between frames, for the next frame's early update to
// deliver as "OnApplicationPause":
//
//   MarkPausePending();          // the shell resigns active
//   ... next frame ...
//   if (IsPausePending()) ...    // delivered, then cleared
//
// Main thread only.

void MarkPausePending();
void MarkResumePending();
bool IsPausePending();
bool IsResumePending();
// Start of a frame: a pending pause sends "OnApplicationPause" true to every active game object,
// then a pending resume sends it with false; each request is cleared once delivered.
void DeliverPlatformEvents();
