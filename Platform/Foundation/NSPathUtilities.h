#pragma once
// The user's folders, laid out XDG-style under the home folder:
//   Library (persistent application data)  <home>/.local/share  ($XDG_DATA_HOME)
//   Caches                                 <home>/.cache        ($XDG_CACHE_HOME)
//   Documents                              <home>/Documents     ($XDG_DOCUMENTS_DIR)
// The XDG variables (absolute paths only) apply when the shell has not set a home folder of its
// own; a home folder set by the shell is a sandbox. The folders are named, not created.
//
// Texts returned stay valid until the home folder is set again.

enum NSSearchPathDirectory
{
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
};

enum NSSearchPathDomainMask : unsigned
{
    NSUserDomainMask = 1,
};

// The first folder of the kind in the domains (there is one per kind, in the user domain), with
// the home folder written as "~" unless expandTilde; null when there is no home folder, no user
// domain is asked for, or the kind is unknown.
const char* NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, unsigned domainMask, bool expandTilde);

// The user's home folder: the shell's, else $HOME, else the password database's; null when
// there is none.
const char* NSHomeDirectory();

namespace foundation
{
// The shell's home folder (its home option); null or "" returns to the user's. Call at start-up,
// before other threads read the folders. Relative or too long paths are refused (false).
bool SetHomeDirectory(const char* path);
} // namespace foundation
