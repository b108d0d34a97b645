#pragma once
// Hardware keyboard keys on the rendering view. Each key command becomes an engine key press;
// the platform sends a command again while a key is held, so a key counts as down from its
// first command until processKeyboard finds its last one more than half a second old.
// Main thread only.
#include <vector>
#include "Platform/UIKit/UIKeyCommand.h"

// The commands the view answers to: none while the on-screen keyboard's status is 0 (text entry
// in progress, or never started); otherwise the list of createKeyboard.
const std::vector<UIKeyCommand>* keyCommands();
// Builds the list once and keeps it for the process.
const std::vector<UIKeyCommand>& createKeyboard();
bool isValidCodeForButton(int code);
// The action of every key command.
void handleCommand(const UIKeyCommand& command);
// Each frame: releases keys whose last command is more than 0.5 seconds old.
void processKeyboard();
// Keys held now (tests).
size_t HeldHardwareKeyCount();
// Releases nothing and forgets every held key (tests).
void ResetHardwareKeys();
