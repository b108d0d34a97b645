#pragma once
// The process's last step before it exits, the counterpart of ShellEarlyInit: the shell's
// process-lived objects go in order while the platform objects they use still exist. Static
// destruction would take them in whatever order their first use happened to give, and the main
// run loop can go before the keyboard, whose pending hide is one of the loop's timers.
//
//   const int status = controller.Run();
//   ... the controller goes ...
//   ShellTeardown();
//
// Safe to call more than once, and when nothing was made.
void ShellTeardown();
