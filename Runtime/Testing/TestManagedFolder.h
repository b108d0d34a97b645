#pragma once
// The managed folder of a scripting test executable: a temporary folder holding the metadata file
// the scripting runtime starts from. Death tests run in re-executed children of the test process;
// they find the parent's folder through the environment and use it without making or removing
// one, so that no child leaves a folder behind when it dies.
#include <string>

class TestManagedFolder
{
public:
    // Makes the folder (under /tmp, named from the prefix) with its metadata file, or takes the
    // parent process's. Call before any thread starts (it sets an environment variable).
    bool Create(const char* prefix);
    // Removes the folder when this process made it.
    ~TestManagedFolder();

    const char* GetPath() const { return m_Path.c_str(); }

private:
    std::string m_Path;
    bool m_Owned = false;
};
