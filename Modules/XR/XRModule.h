#pragma once
// The XR module's registration: at the module registry's initialisation it files the input
// table for plug-ins, makes sure the frame events sit in the player loop and loads the plug-ins
// of the XR plug-in folder; at cleanup it stops their subsystems and shuts them down. With no
// plug-in present the module only runs the input registry's (empty) updates each frame.
void RegisterXRModule();
void XRModuleInitialize();
void XRModuleCleanup();
bool IsXRModuleInitialized();
