#pragma once
// The pause, resume and display changes the shell records between frames, for the next frame's
// early update to deliver to scripts:
//
//   MarkPausePending();          // the shell resigns active
//   ... next frame ...
//   DeliverPlatformEvents();     // "OnApplicationPause" true, then cleared
//
// Main thread only.

void MarkDisplaysChanged();
void MarkPausePending();
void MarkResumePending();
// Drops a resume that scripts have not been told of yet (the application resigned again first).
void CancelResumePending();
bool IsDisplaysChangedPending();
bool IsPausePending();
bool IsResumePending();
// Start of a frame, in this order: a display change re-sends the display list to scripts (the
// shell's hook); a pending pause sends "OnApplicationPause" true to every active game object;
// then a pending resume sends it with false. Each is cleared once delivered.
void DeliverPlatformEvents();
