#pragma once
// The attribute that excludes a file or folder from device backups. On Linux it is the extended
// attribute "user.com.apple.MobileBackup" with the one-byte value 1 (ordinary users may keep
// attributes only in the "user." namespace).

// Sets (excluded) or removes the attribute. True when the attribute was set or removed; false
// when the path is missing, when the attribute to remove was never there (ENODATA), or when the
// file system refuses (errno tells why).
bool SetExcludedFromBackup(const char* path, bool excluded);
// True when the path carries the attribute.
bool IsExcludedFromBackup(const char* path);
