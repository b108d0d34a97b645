#pragma once
// The clock the shell's input sources stamp key repeats and controller motion with: seconds of
// the time of day, replaceable so that tests run on a clock they move themselves.

double ShellInputNow();
// Null returns to the time of day. Returns the clock installed before.
using ShellInputClockFunction = double (*)();
ShellInputClockFunction SetShellInputClock(ShellInputClockFunction clock);
