#pragma once
// Writes an archived event container of the given events into a folder, as a session that ended
// before the dispatcher started would have left it; returns the container's file name.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/TevraAnalytics/EventContainer.h"

inline std::string ArchiveTestEvents(const core::string& folder, const std::vector<std::string>& events,
                                     const char* header, const char* group = "")
{
    TevraEngine::Analytics::EventContainer container;
    container.SetFolder(folder);
    container.SetSessionHeader(header);
    if (group[0] != '\0')
        container.SetGroupHeader(group);
    for (const std::string& event : events)
        container.AddEvent(event.c_str(), 0);
    EXPECT_TRUE(container.Save());
    return container.GetName().c_str();
}
