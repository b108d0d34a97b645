#pragma once
// The defaults of the application's settings bundle: the main bundle's "Settings.bundle" with
// its "Root.plist" pane, whose "PreferenceSpecifiers" items give a "Key" and a "DefaultValue";
// an item of "Type" "PSChildPaneSpecifier" names a further pane of the bundle by its "File".
// The defaults are registered with the user-defaults store, in memory only.
#include "Platform/Foundation/NSPropertyList.h"

class NSBundle;

// Called once at process start, before the boot options are read: registers the defaults of
// LoadSettingsDefaults when there are any.
void RegisterSettingsDefaults();

// The defaults of the main bundle's settings bundle; false when it has no settings bundle, no
// pane that reads, or no default.
bool LoadSettingsDefaults(NSPropertyListValue& defaults);

// Reads the pane file at panePath into defaults: a later item with the same key replaces an
// earlier one; a child pane is read at its place among the items. A pane is read at most once
// per call of LoadSettingsDefaults: one that includes itself, directly or through others, is
// reported and not read again.
void AddSettingsPaneDefaults(const char* panePath, NSPropertyListValue& defaults, NSBundle& settingsBundle);
