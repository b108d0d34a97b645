#pragma once
// The legacy input's steps in the player loop: axes follow the input state early in the frame,
// a text field gaining focus drops held input, and the frame's down/up bits, mouse movement,
// typed text and GUI events go at its end.
void InstallInputPlayerLoopSystems();

// The steps themselves, each a no-op while no input manager is loaded.
void UpdateInputManagerSystem();
void CheckTextFieldInputSystem();
void ResetInputAxisSystem();
void InputEndFrameSystem();
void GUIClearEventsSystem();
