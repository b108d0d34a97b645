#include "Platform/UIKit/UIApplication.h"

UIApplication* UIApplication::sharedApplication()
{
    static UIApplication s_Application;
    return &s_Application;
}
