/*
 * Collects default values from the panes of the settings bundle into one dictionary and registers
 * it with the user-defaults store. Reading starts at the root pane and recurses into child panes,
 * with one set of visited panes shared by the whole walk. Loading is separate from registering, so
 * the defaults can be read without touching the store.
 */
#include "PlatformDependent/iPhonePlayer/SettingsBundle.h"
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The pane's identity: its real path, so that different spellings of one file are one pane.
std::string PaneIdentity(const char* path)
{
    char resolved[PATH_MAX];
    // realpath fails for a file that does not exist; the path as given then serves as the
    // identity.
    return realpath(path, resolved) != nullptr ? std::string(resolved) : std::string(path);
}

void AddPane(const char* panePath, NSPropertyListValue& defaults, NSBundle& settingsBundle,
             std::set<std::string>& readPanes)
{
    if (panePath == nullptr || panePath[0] == '\0')
        return;
    // The pane is marked before its items are read, which is what ends a cycle: if Root includes A
    // and A includes Root, the second visit to Root finds its mark and returns.
    if (!readPanes.insert(PaneIdentity(panePath)).second)
    {
        TEVRA_LOG_WARNING("The settings pane '%s' is included more than once (or includes itself); it is read once",
                          panePath);
        return;
    }
    NSPropertyListValue pane;
    std::string error;
    bool missing = false;
    if (!NSPropertyListReadFile(panePath, pane, error, &missing))
    {
        // A pane file that does not exist is skipped silently; only one that exists but cannot be
        // read is reported.
        if (!missing)
            TEVRA_LOG_WARNING("The settings pane '%s' is unreadable: %s", panePath, error.c_str());
        return;
    }
    const NSPropertyListValue* specifiers = pane.Find("PreferenceSpecifiers");
    if (specifiers == nullptr || specifiers->kind != NSPropertyListValue::kArray)
        return;
    for (const NSPropertyListValue& item : specifiers->array)
    {
        const NSPropertyListValue* key = item.Find("Key");
        const NSPropertyListValue* value = item.Find("DefaultValue");
        // The item's own default is set before its child pane is followed, so a child's item with
        // the same key replaces it.
        if (key != nullptr && key->kind == NSPropertyListValue::kString && value != nullptr)
            defaults.Set(key->string, *value);

        const NSPropertyListValue* type = item.Find("Type");
        if (type == nullptr || type->kind != NSPropertyListValue::kString || type->string != "PSChildPaneSpecifier")
            continue;
        const NSPropertyListValue* file = item.Find("File");
        if (file == nullptr || file->kind != NSPropertyListValue::kString)
            continue;
        const std::string childPath = settingsBundle.pathForResource(file->string.c_str(), "plist");
        // Recursing inside the loop keeps document order: if an item sets a key to 1, a child pane
        // then sets it to 2 and a later item here to 3, the result is 3.
        if (!childPath.empty())
            AddPane(childPath.c_str(), defaults, settingsBundle, readPanes);
    }
}
} // namespace

void AddSettingsPaneDefaults(const char* panePath, NSPropertyListValue& defaults, NSBundle& settingsBundle)
{
    std::set<std::string> readPanes;
    AddPane(panePath, defaults, settingsBundle, readPanes);
}

bool LoadSettingsDefaults(NSPropertyListValue& defaults)
{
    // Earlier content is dropped first, so a caller that gets false still holds an empty
    // dictionary.
    defaults = NSPropertyListValue();
    defaults.kind = NSPropertyListValue::kDictionary;
    const std::string settingsPath = NSBundle::mainBundle()->pathForResource("Settings", "bundle");
    std::unique_ptr<NSBundle> settingsBundle = NSBundle::bundleWithPath(settingsPath);
    if (settingsPath.empty() || settingsBundle == nullptr)
        return false;
    const std::string rootPath = settingsBundle->pathForResource("Root", "plist");
    AddSettingsPaneDefaults(rootPath.c_str(), defaults, *settingsBundle);
    return !defaults.dictionary.empty();
}

void RegisterSettingsDefaults()
{
    NSPropertyListValue defaults;
    if (LoadSettingsDefaults(defaults))
        NSUserDefaults::standardUserDefaults()->registerDefaults(defaults);
}
