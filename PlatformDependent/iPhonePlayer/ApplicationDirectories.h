#pragma once
// The folders the application shell hands to the engine: the application bundle (the folder
// that holds "Data") and the user's documents and caches directories under the home folder.
// They are the platform layer's (Platform/Foundation NSBundle and NSPathUtilities); a text
// stays valid until its override is set again.

// The application bundle's path: the one set by the shell, else the directory of the running
// executable.
const char* GetApplicationBundlePath();
// The user's documents directory: "$HOME/Documents" (or XDG_DOCUMENTS_DIR when set); null
// when there is no home folder.
const char* GetDocumentsDirectory();
// The user's caches directory: "$HOME/.cache" (or XDG_CACHE_HOME when set); null when there is
// no home folder.
const char* GetCachesDirectory();
// The user's home folder: the one set by the shell, else HOME, else the password database's.
const char* GetHomeDirectory();

// The shell's overrides (its bundle and home options). Call at start-up, before other threads
// read the folders; null returns to the default. The documents and caches directories follow a
// new home folder. A relative home or a too long path is refused (false) and changes nothing.
bool SetApplicationBundlePath(const char* path);
bool SetHomeDirectory(const char* path);
