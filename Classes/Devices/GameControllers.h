#pragma once
// Game controllers as the shell polls them each frame: every button and axis of every connected
// controller goes to the engine as a joystick axis, and pressed buttons as keys named
// "joystick <J> button <b>" (J counts controllers from 1). Main thread only.
#include <string>
#include <vector>

class GCController;

// Once per process: looks for the controller framework and its class.
void InitControllerSupport();
// The connected controllers; empty without the framework.
std::vector<GCController*> ConnectedControllers();
// Every controller is read; a key goes down when its button is first found pressed and up at
// the first poll that finds it released.
void PollGameControllers();
// "[extended|basic,unknown|wired|wireless] joystick <i+1> by <vendor>"; "unknown" for null.
std::string DescribeController(GCController* controller, int index);
std::vector<std::string> QueryControllerDescriptions();
// The pause handler the shell gives every controller: toggles that controller's pause flag when
// it is one of the first four.
void ControllerPauseHandler(GCController* controller);

// Rotation from a to b (unit quaternion x, y, z, w); the identity when either is near zero.
struct ControllerQuaternion
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};
ControllerQuaternion FromToRotation(float ax, float ay, float az, float bx, float by, float bz);

// Forgets pause flags, pressed keys and the motion history (tests, and a fresh process).
void ResetGameControllerState();
