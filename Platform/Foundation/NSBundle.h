#pragma once
// Application bundles: folders. The main bundle holds the "Data" folder, the bundle's resources
// and its information dictionary, the property list "Info.plist" (a JSON document on this
// platform, see NSPropertyList.h) with keys such as "CFBundleIdentifier" and
// "CFBundleShortVersionString".
//
// The main bundle's path is the one the shell set (its bundle option), else the folder of the
// running executable. The text returned stays valid until the bundle path is set again.
#include <memory>
#include <string>
#include "Platform/Foundation/NSPropertyList.h"

class NSBundle
{
public:
    static NSBundle* mainBundle();
    // The bundle in the folder at path; null when path is not a folder.
    static std::unique_ptr<NSBundle> bundleWithPath(const std::string& path);

    // Null when there is none.
    const char* bundlePath();
    // "<bundle>/<name>.<type>" when that file or folder exists, else empty.
    std::string pathForResource(const char* name, const char* type);
    // The information dictionary's value for key; false when the bundle has no such value (or no
    // readable "Info.plist": that is logged once per bundle path).
    bool objectForInfoDictionaryKey(const char* key, NSPropertyListValue& out);
    // The information dictionary's "CFBundleIdentifier" when it is a string, else empty.
    std::string bundleIdentifier();

    // The shell's override; null or "" returns to the executable's folder. Call at start-up,
    // before other threads read the path. Paths longer than the platform's limit are refused
    // (false).
    static bool SetMainBundlePath(const char* path);

private:
    NSBundle() = default;
    std::string m_Path; // empty for the main bundle, whose path is process-wide state
};
