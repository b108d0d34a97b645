#pragma once
// The attribute that excludes a file or folder from device backups. On Linux it is the extended
// attribute "user.com.apple.MobileBackup" with the one-byte value 1 (ordinary users may keep
// attributes only in the "user." namespace).

// Sets (excluded) or removes the attribute. True when the path is then as asked: removing an
// attribute the path does not have succeeds. False when the path is missing or the file system
// refuses (errno tells why).
bool SetExcludedFromBackup(const char* path, bool excluded);
// True when the path carries the attribute.
bool IsExcludedFromBackup(const char* path);
