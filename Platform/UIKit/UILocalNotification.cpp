/*
 * Defines the notification's constructor and its protected destructor, both defaulted.
 */
#include "Platform/UIKit/UILocalNotification.h"

UILocalNotification::UILocalNotification() = default;

UILocalNotification::~UILocalNotification() = default;
