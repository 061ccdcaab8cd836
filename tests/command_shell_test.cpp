// The command shell: the program's side on the fake platform (PROMPT, the
// screen it leaves, the error handler, a shell that cannot start), and the
// real bash and dash started as the platform starts them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/shell.h"
#include "tests/test_dir.h"
#include "tests/ui_fixture.h"
#include "utilities/commandshell.h"

namespace korva {
namespace {

using testing::TempDir;

using CommandShell = testing::UiTest;

TEST_F(CommandShell, HandsOverWithPromptSetAndTheMainHandlerBackAfterwards) {
  Handler during = Handler::Main;
  bool cursorShown = false;
  uint8_t cleared = 0;
  std::optional<std::string> prompt;
  os.onShell = [&] {
    during = trap.handler;
    cursorShown = os.screen.cursorVisible;
    cleared = os.Attr(12, 40);
    prompt = os.GetEnv("PROMPT");
  };
  RunCommandShell(ui);
  EXPECT_EQ(os.shellRuns, 1);
  EXPECT_EQ(prompt, "$_Type EXIT to return to KORVA$_$P$G");
  EXPECT_EQ(during, Handler::Shell);
  EXPECT_TRUE(cursorShown);
  EXPECT_EQ(cleared, 0x0F);  // white on black
  EXPECT_EQ(trap.handler, Handler::Main);
  EXPECT_EQ(trap.ErrCode, 0);
  EXPECT_TRUE(os.sounds.empty());
}

TEST_F(CommandShell, AShellThatCannotStartIsReportedAndTheProgramGoesOn) {
  os.shellResult = 7;
  bool told = false;
  os.onWait = [&] { told |= os.Contains("Not enough memory for SHELL"); };
  const double start = os.Now();
  RunCommandShell(ui);  // returns: no fatal error
  EXPECT_TRUE(told);
  EXPECT_NEAR(os.Now() - start, 4, 0.2);
  EXPECT_EQ(trap.handler, Handler::Main);
}

TEST(ShellPrompt, FollowsThePromptCodesAndKeepsTheTextInVariables) {
  const struct {
    const char* prompt;
    const char* ps1;
    std::vector<std::string> texts;
  } cases[] = {
      {"$_Type EXIT to return to KORVA$_$P$G",
       "\n${korva_prompt_1}\n$PWD>",
       {"Type EXIT to return to KORVA"}},
      {"$p$g", "$PWD>", {}},
      {"$L$B$Q", "<|=", {}},
      {"a$xb", "${korva_prompt_1}${korva_prompt_2}", {"a", "b"}},  // $x shows nothing
      {"1$$2$", "${korva_prompt_1}", {"1$2$"}},                    // $$ and a last $ are a $
      {"C:\\`id`!$_", "${korva_prompt_1}\n", {"C:\\`id`!"}},
  };
  for (const auto& c : cases) {
    const ShellPrompt p = ShellPromptFrom(c.prompt);
    EXPECT_EQ(p.ps1, c.ps1) << c.prompt;
    EXPECT_EQ(p.texts, c.texts) << c.prompt;
  }
}

TEST(ShellPrompt, EverySpellingOfExitButTheCommandItself) {
  const std::vector<std::string> names = ExitSpellings();
  EXPECT_EQ(names.size(), 15u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 15u);
  for (const char* n : {"EXIT", "Exit", "eXiT", "exiT"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  }
  EXPECT_EQ(std::find(names.begin(), names.end(), "exit"), names.end());
  EXPECT_TRUE(IsBash("/usr/bin/bash"));
  EXPECT_FALSE(IsBash("/bin/sh"));
  EXPECT_FALSE(IsBash("/usr/bin/rbash-like"));
}

// --- The real shells -----------------------------------------------------------

struct ShellRun {
  int startError = -1;
  bool handlerBack = false;  // the program's SIGINT handler is in force again
  bool interrupted = false;  // it ran: an interrupt reached the program
  std::string output;        // what the shell wrote, prompts included
};

volatile sig_atomic_t interruptArrived = 0;
void OnInterrupt(int) {
  interruptArrived = 1;
}

// Runs `shell` in a child process whose standard input is `commands` and whose
// output goes to a file, as the platform runs it. The child holds an open
// descriptor without close-on-exec, which the shell must not get.
ShellRun RunRealShell(const std::string& shell, const std::string& commands, TempDir& tmp,
                      const std::string& prompt = kShellPrompt) {
  ShellRun run;
  tmp.Write("commands", commands);
  const std::string out = tmp / "out", result = tmp / "result";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(tmp.path().c_str()) != 0) _exit(2);
    setenv("HOME", tmp.path().c_str(), 1);
    unsetenv("ENV");
    const int in = open("commands", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(o, 1);
    dup2(o, 2);
    close(in);
    close(o);
    const int held = open("commands", O_RDONLY);  // no O_CLOEXEC
    (void)held;
    signal(SIGINT, OnInterrupt);
    const int e = RunShellChild(shell, prompt);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    FILE* r = std::fopen(result.c_str(), "w");
    std::fprintf(r, "%d %d %d\n", e, now.sa_handler == OnInterrupt ? 1 : 0,
                 static_cast<int>(interruptArrived));
    std::fclose(r);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.output = tmp.Read("out");
  int back = 0, interrupted = 0;
  if (std::sscanf(tmp.Read("result").c_str(), "%d %d %d", &run.startError, &back, &interrupted) ==
      3) {
    run.handlerBack = back == 1;
    run.interrupted = interrupted == 1;
  }
  return run;
}

class RealShell : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
  }
  TempDir tmp;
};

TEST_P(RealShell, ShowsTheTwoLinePromptAndEndsOnExitInAnyCase) {
  for (const char* word : {"EXIT", "exit", "Exit"}) {
    SCOPED_TRACE(word);
    const ShellRun run = RunRealShell(
        GetParam(), std::string("echo ran-a-command\n") + word + "\necho after\n", tmp);
    EXPECT_EQ(run.startError, 0);
    const std::string cwd = std::filesystem::canonical(tmp.path()).string();
    EXPECT_NE(run.output.find("\nType EXIT to return to KORVA\n" + cwd + ">"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("ran-a-command"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("after"), std::string::npos) << run.output;
  }
}

TEST_P(RealShell, ShowsThePromptTextAsItIs) {
  const ShellRun run = RunRealShell(GetParam(), "EXIT\n", tmp, "C:\\`id`$$(id)!!'\"\\n$_");
  EXPECT_NE(run.output.find("C:\\`id`$(id)!!'\"\\n\n"), std::string::npos) << run.output;
}

TEST_P(RealShell, GetsNoDescriptorOfTheProgramAndLeavesItsSignalsAsTheyWere) {
  // The shell's descriptors, and an interrupt aimed at the program that
  // started it, which ignores it while the shell runs.
  const ShellRun run =
      RunRealShell(GetParam(), "ls /proc/$$/fd >fds\nkill -INT $PPID\nEXIT\n", tmp);
  EXPECT_EQ(run.startError, 0);
  std::istringstream fds(tmp.Read("fds"));
  int count = 0;
  for (int fd; fds >> fd; ++count) {
    // 0 to 2 are the shell's; a shell keeps private ones of its own from 10 up.
    EXPECT_TRUE(fd <= 2 || fd >= 10) << "descriptor " << fd << " reached the shell";
  }
  EXPECT_GE(count, 3);
  EXPECT_FALSE(run.interrupted);  // ignored while the shell ran
  EXPECT_TRUE(run.handlerBack);
}

INSTANTIATE_TEST_SUITE_P(BashAndDash, RealShell, ::testing::Values("/bin/bash", "/bin/dash"),
                         [](const auto& info) { return std::string(info.param).substr(5); });

TEST(RealShellStart, AMissingShellIsReported) {
  EXPECT_EQ(RunShellChild("/nonexistent/shell", "$P$G"), ENOENT);
}

}  // namespace
}  // namespace korva
