/*
 * Copies the build's constant texts into new strings, joining version and revision for display.
 */
#include "Runtime/Utilities/BuildInfo.h"

core::string GetBuildBranch()
{
    return core::string(kBuildBranchText);
}

core::string GetFullVersion()
{
    core::string version(kEngineVersionText);
    version += " (";
    version += kBuildRevisionText;
    version += ")";
    return version;
}
