// The programs KORVA starts (a printer command, the command shell), each at the
// head of a process group of its own, and how they are ended: the group is
// asked to end, and what is still there after a grace period is killed.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <vector>

namespace korva {

// A descriptor that becomes readable when the child `pid` ends (-1 where the
// kernel offers none; the caller then polls).
int ChildEndFd(pid_t pid);

// True when the child `pid` has ended; it is not reaped, so that its process
// id (and its group's) stays taken.
bool ChildEnded(pid_t pid);

// Waits for the child `pid` to end and reaps it; its wait status.
int ReapChild(pid_t pid);

// Ends the process groups `groups`: each gets `signals` (and SIGCONT, so that a
// stopped member acts on them), then SIGKILL when some of it is still there
// after `graceSeconds`. `child`, the program's own child at the head of one of
// them (-1 for none), is reaped meanwhile. Sleeps without acting on anything
// else. Returns the child's wait status (0 when there is none).
int EndProcessGroups(pid_t child, const std::vector<pid_t>& groups,
                     std::initializer_list<int> signals, double graceSeconds);

}  // namespace korva
