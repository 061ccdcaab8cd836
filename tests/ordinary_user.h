// Runs test cases as an ordinary user, for the cases whose files' permissions
// must hold: root may read and write where they say no.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace korva::testing {

// Runs `cases` in this process when it is not root; as root, in a child
// process switched to the user 'nobody' (the test is skipped when there is
// none). A failure in the child fails the test.
inline void AsOrdinaryUser(const std::function<void()>& cases) {
  if (geteuid() != 0) {
    cases();
    return;
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "running as root, and there is no user 'nobody' to run as";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
      _exit(77);
    }
    cases();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "running as root and cannot switch to 'nobody'";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cases failed as user 'nobody' (see above)";
}

}  // namespace korva::testing
