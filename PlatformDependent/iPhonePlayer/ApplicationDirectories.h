#pragma once
// The folders the application shell hands to the engine, and the backup exclusion of files.
// They are the platform layer's (Platform/Foundation NSBundle, NSPathUtilities and
// BackupExclusion): zero-terminated UTF-8 texts that stay valid, and the same pointer, until the
// shell sets the bundle or the home folder again. A folder the platform cannot name is null and
// asked for again on the next call.

// The application bundle: the one the shell set, else the folder of the running executable.
const char* ShellBundleFolder();
// The user's folders under the home folder (XDG variables apply when the shell sets no home):
// documents "<home>/Documents", library "<home>/.local/share", caches "<home>/.cache".
const char* ShellDocumentsFolder();
const char* ShellLibraryFolder();
const char* ShellCachesFolder();
// The user's home folder: the one set by the shell, else HOME, else the password database's.
const char* GetHomeDirectory();

// flag set: excludes the path from device backups; flag clear: returns it to them. True on
// success; false for a missing path, and for a clear on a path that was never excluded.
bool ShellSetNoBackup(const char* path, bool flag);

// The shell's overrides (its bundle and home options). Call at start-up, before other threads
// read the folders; null returns to the default. The user's folders follow a new home folder. A
// relative home or a too long path is refused (false) and changes nothing.
bool SetApplicationBundlePath(const char* path);
bool SetHomeDirectory(const char* path);
