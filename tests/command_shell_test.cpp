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
#include <map>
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
}

TEST(ShellKind, ByNameOrByTheNameOfWhatItLinksTo) {
  TempDir tmp;
  std::filesystem::create_symlink("/usr/bin/zsh", tmp / "myshell");
  std::filesystem::create_symlink("/bin/dash", tmp / "sh");  // a link named sh stays sh
  const struct {
    std::string path;
    ShellKind kind;
  } cases[] = {
      {"/usr/bin/bash", ShellKind::Bash}, {"/bin/sh", ShellKind::Posix},
      {"/bin/dash", ShellKind::Posix},    {"/bin/mksh", ShellKind::Posix},
      {"/usr/bin/zsh", ShellKind::Zsh},   {"/usr/bin/fish", ShellKind::Fish},
      {"/bin/tcsh", ShellKind::Other},    {"/usr/bin/rbash-like", ShellKind::Other},
      {tmp / "myshell", ShellKind::Zsh},  {tmp / "sh", ShellKind::Posix},
  };
  for (const auto& c : cases) EXPECT_EQ(ShellKindOf(c.path), c.kind) << c.path;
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

using Variables = std::vector<std::pair<std::string, std::string>>;

// Runs `shell` in a child process whose standard input is `commands` and whose
// output goes to a file, as the platform runs it, with HOME the scratch folder
// and `env` in the environment. The child holds an open descriptor without
// close-on-exec, which the shell must not get.
ShellRun RunRealShell(const std::string& shell, const std::string& commands, TempDir& tmp,
                      const std::string& prompt = kShellPrompt, const Variables& env = {}) {
  ShellRun run;
  tmp.Write("commands", commands);
  const std::string out = tmp / "out", result = tmp / "result";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(tmp.path().c_str()) != 0) _exit(2);
    setenv("HOME", tmp.path().c_str(), 1);
    unsetenv("ENV");
    unsetenv("ZDOTDIR");
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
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
  std::string Shell() const { return GetParam(); }
  bool Fish() const { return Shell().ends_with("fish"); }
  // fish shows no prompt while its input is no terminal, but runs its prompt
  // function when asked.
  std::string Prompted(const std::string& commands) const {
    return (Fish() ? "fish_prompt\n" : "") + commands;
  }
  TempDir tmp;
};

TEST_P(RealShell, ShowsTheTwoLinePromptAndEndsOnExitInAnyCase) {
  for (const char* word : {"EXIT", "exit", "Exit"}) {
    SCOPED_TRACE(word);
    const ShellRun run = RunRealShell(
        Shell(), Prompted(std::string("echo ran-a-command\n") + word + "\necho after\n"), tmp);
    EXPECT_EQ(run.startError, 0);
    const std::string cwd = std::filesystem::canonical(tmp.path()).string();
    EXPECT_NE(run.output.find("\nType EXIT to return to KORVA\n" + cwd + ">"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("ran-a-command"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("after"), std::string::npos) << run.output;
  }
}

TEST_P(RealShell, ShowsThePromptTextAsItIs) {
  const ShellRun run =
      RunRealShell(Shell(), Prompted("EXIT\n"), tmp, "C:\\`id`$$(id)!!'\"\\n%~%%$_");
  EXPECT_NE(run.output.find("C:\\`id`$(id)!!'\"\\n%~%%\n"), std::string::npos) << run.output;
}

TEST_P(RealShell, GetsNoDescriptorOfTheProgramAndLeavesItsSignalsAsTheyWere) {
  // The shell's descriptors, and an interrupt aimed at the program that
  // started it, which ignores it while the shell runs.
  const bool fish = Fish();
  const std::string self = fish ? "$fish_pid" : "$$";
  const std::string parent = fish ? "(ps -o ppid= -p $fish_pid | string trim)" : "$PPID";
  // Listed twice: a shell holds a pipe of its own for a moment while it starts
  // a command (zsh does), a new one each time, where one of the program's
  // would stand in both lists.
  const std::string list = "ls -l /proc/" + self + "/fd";
  const ShellRun run = RunRealShell(
      Shell(), list + " >fds\n" + list + " >fds2\nkill -INT " + parent + "\nEXIT\n", tmp);
  EXPECT_EQ(run.startError, 0);
  const auto descriptors = [&](const std::string& file) {
    std::map<int, std::string> targets;
    std::istringstream lines(tmp.Read(file));
    for (std::string line; std::getline(lines, line);) {
      const size_t arrow = line.find(" -> ");
      if (arrow == std::string::npos) continue;
      targets[std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1))] = line.substr(arrow + 4);
    }
    return targets;
  };
  const std::map<int, std::string> first = descriptors("fds"), second = descriptors("fds2");
  for (const auto& [fd, target] : first) {
    const auto again = second.find(fd);
    if (again == second.end() || again->second != target) continue;
    // 0 to 2 are the shell's; a shell keeps private ones of its own (its
    // folder, an event counter, from 10 up a copy of its input).
    const bool programs = target == tmp / "commands" || target.starts_with("pipe:");
    EXPECT_TRUE(fd <= 2 || fd >= 10 || !programs)
        << "descriptor of the program's: " << fd << " -> " << target;
  }
  EXPECT_GE(first.size(), 3u);
  EXPECT_FALSE(run.interrupted);  // ignored while the shell ran
  EXPECT_TRUE(run.handlerBack);
}

INSTANTIATE_TEST_SUITE_P(EachShell, RealShell,
                         ::testing::Values("/bin/bash", "/bin/dash", "/usr/bin/zsh",
                                           "/usr/bin/fish"),
                         [](const auto& info) {
                           const std::string path = info.param;
                           return path.substr(path.rfind('/') + 1);
                         });

// The user's own start-up files are read before the program's setup, and the
// variables that carried the setup in are put back as the user had them.
TEST(RealShellStart, ReadsTheUsersStartUpFilesAndLeavesTheirVariablesAsTheyWere) {
  struct Case {
    const char* what;
    const char* shell;
    std::vector<std::pair<std::string, std::string>> files;  // in the home folder
    Variables env;                                           // "~" is the home folder
    std::string variables;  // the ENV and ZDOTDIR the shell's children see
  };
  const std::string rc = "korva_marker=from-user-rc\n";
  const std::vector<Case> cases = {
      {"bash", "/bin/bash", {{".bashrc", rc}}, {}, ""},
      {"dash, ENV with a variable in it",
       "/bin/dash",
       {{".shinit", rc}},
       {{"ENV", "$HOME/.shinit"}},
       "ENV=$HOME/.shinit\n"},
      {"dash without ENV", "/bin/dash", {{".shinit", rc}}, {}, ""},
      {"zsh", "/usr/bin/zsh", {{".zshenv", "korva_env=seen\n"}, {".zshrc", rc}}, {}, ""},
      {"zsh, ZDOTDIR of the user's",
       "/usr/bin/zsh",
       {{"zdot/.zshenv", "korva_env=seen\n"}, {"zdot/.zshrc", rc}},
       {{"ZDOTDIR", "~/zdot"}},
       "ZDOTDIR=~/zdot\n"},
      {"fish",
       "/usr/bin/fish",
       {{".config/fish/config.fish", "set -g korva_marker from-user-rc\n"}},
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!std::filesystem::exists(c.shell)) continue;
    TempDir tmp;
    auto home = [&](std::string text) {
      for (size_t at; (at = text.find('~')) != std::string::npos;) text.replace(at, 1, tmp.path());
      return text;
    };
    for (const auto& [name, text] : c.files) tmp.Write(name, text);
    Variables env;
    for (const auto& [name, value] : c.env) env.emplace_back(name, home(value));
    const bool zsh = std::string(c.shell).ends_with("zsh");
    const ShellRun run = RunRealShell(c.shell,
                                      std::string("echo \"marker=[$korva_marker]") +
                                          (zsh ? " env=[$korva_env]" : "") +
                                          "\"\nenv | grep -E '^(ENV|ZDOTDIR)=' >variables\nEXIT\n",
                                      tmp, kShellPrompt, env);
    const bool read = !std::string(c.what).ends_with("without ENV");
    EXPECT_NE(run.output.find(read ? "marker=[from-user-rc]" : "marker=[]"), std::string::npos)
        << run.output;
    if (zsh) {
      EXPECT_NE(run.output.find("env=[seen]"), std::string::npos) << run.output;
    }
    EXPECT_EQ(tmp.Read("variables"), home(c.variables));
  }
}

TEST(RealShellStart, AShellItCannotSetUpStillRunsAndReturnsOnExit) {
  TempDir tmp;
  std::filesystem::copy_file("/bin/dash", tmp / "othersh");  // a name the program does not know
  std::filesystem::permissions(tmp / "othersh", std::filesystem::perms::owner_all);
  const ShellRun run = RunRealShell(tmp / "othersh", "echo ran-a-command\nexit\necho after\n", tmp);
  EXPECT_EQ(run.startError, 0);
  EXPECT_NE(run.output.find("ran-a-command"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("after"), std::string::npos) << run.output;
}

// A user's .zshrc that turns on prompt_subst and prompt_bang (for a right
// prompt with $(...) in it, or a theme) keeps them, and the prompt text still
// shows as it is.
TEST(RealShellStart, ZshKeepsThePromptOptionsOfTheUsersZshrc) {
  if (!std::filesystem::exists("/usr/bin/zsh")) GTEST_SKIP() << "zsh is not installed";
  for (const char* options :
       {"setopt prompt_subst prompt_bang", "unsetopt prompt_subst prompt_bang"}) {
    SCOPED_TRACE(options);
    TempDir tmp;
    tmp.Write(".zshrc", std::string(options) + "\n");
    const ShellRun run =
        RunRealShell("/usr/bin/zsh",
                     "for o in prompt_subst prompt_bang; do [[ -o $o ]] && echo \"$o on\" ||"
                     " echo \"$o off\"; done\nEXIT\n",
                     tmp, "C:\\`id`$$(id)!!'\"\\n%~%%$_");
    const std::string state = std::string(options).starts_with("set") ? "on" : "off";
    EXPECT_NE(run.output.find("prompt_subst " + state), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("prompt_bang " + state), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("C:\\`id`$(id)!!'\"\\n%~%%\n"), std::string::npos) << run.output;
  }
}

// zsh's start-up files go in a folder of their own, made under TMPDIR. A
// TMPDIR that cannot take it (gone, or a file) must not leave zsh with the
// prompt codes as its prompt (zsh takes PROMPT from the environment) and
// without EXIT.
TEST(RealShellStart, ZshIsSetUpAlsoWhenTmpdirCannotTakeItsFolder) {
  if (!std::filesystem::exists("/usr/bin/zsh")) GTEST_SKIP() << "zsh is not installed";
  for (const char* tmpdir : {"/nonexistent", "/dev/null"}) {
    SCOPED_TRACE(tmpdir);
    TempDir tmp;
    const ShellRun run = RunRealShell("/usr/bin/zsh", "echo ran-a-command\nEXIT\necho after\n", tmp,
                                      kShellPrompt, {{"TMPDIR", tmpdir}, {"PROMPT", kShellPrompt}});
    EXPECT_EQ(run.startError, 0);
    EXPECT_NE(run.output.find("\nType EXIT to return to KORVA\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("$_"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ran-a-command"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("after"), std::string::npos) << run.output;
  }
}

TEST(RealShellStart, AMissingShellIsReported) {
  EXPECT_EQ(RunShellChild("/nonexistent/shell", "$P$G"), ENOENT);
}

}  // namespace
}  // namespace korva
