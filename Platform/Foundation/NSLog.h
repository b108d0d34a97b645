#pragma once
// The platform's log: one line on standard error, prefixed with the local time, the program name
// and the process and thread ids: "2026-01-31 12:00:00.123 TevraPlayer[4242:4243] text".
#include <cstdarg>

void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLogv(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
