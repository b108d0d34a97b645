#pragma once
// Touches from the shell's scripted events: each finger (by the shell's own ID) becomes one
// UIKit touch on the main view that lives from its began to its ended or cancelled event, and
// every event is handed to ProcessTouches with all live touches as the event's touch set.
// Main thread only.

// phase: 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled; x, y in points of the main view
// from its top left. Events for fingers that are not down (other than began) are ignored, and a
// began for a finger already down ends the old touch first.
void DeliverShellTouch(int phase, int id, double x, double y, double timestamp);
// Forgets every live shell touch.
void ResetShellTouches();
