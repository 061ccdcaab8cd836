// The command shell as a child process, run the way system() runs one: SIGINT
// and SIGQUIT ignored and SIGCHLD held back in the program while it runs, the
// child started with the dispositions the program had. An exec that fails is
// reported back on a close-on-exec pipe, which an exec that works closes.
#include "platform/shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/children.h"

namespace korva {

namespace {

// Without a descriptor for the shell's end, the wait looks again this often.
constexpr int kShellPollMilliseconds = 50;

// The prompt codes that show a character.
constexpr std::pair<char, const char*> kPromptSymbols[] = {
    {'G', ">"}, {'L', "<"}, {'B', "|"}, {'Q', "="}};

// A text between single quotes, as sh, bash and zsh read it back unchanged.
std::string SingleQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The same for fish, where a backslash escapes a quote or itself inside quotes.
std::string FishQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::optional<std::string> Environment(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::optional<ShellKind> KindOfName(const std::string& name) {
  if (name == "bash") return ShellKind::Bash;
  if (name == "zsh") return ShellKind::Zsh;
  if (name == "fish") return ShellKind::Fish;
  for (const char* posix : {"sh", "dash", "ash", "ksh", "ksh93", "mksh", "lksh", "posh"}) {
    if (name == posix) return ShellKind::Posix;
  }
  return std::nullopt;
}

// The file an interactive ksh or mksh reads when ENV is unset.
std::string DefaultEnvFile(const std::string& shellPath) {
  const std::string name = BaseName(shellPath);
  if (name == "ksh" || name == "ksh93") return "$HOME/.kshrc";
  if (name == "mksh" || name == "lksh") return "$HOME/.mkshrc";
  return "";
}

std::string ExitFunctions() {
  std::string s;
  for (const std::string& name : ExitSpellings()) s += name + "() { exit \"$@\"; }\n";
  return s;
}

std::string PosixPromptLines(const ShellPrompt& prompt) {
  std::string s;
  for (size_t k = 0; k < prompt.texts.size(); ++k) {
    s += "korva_prompt_" + std::to_string(k + 1) + "=" + SingleQuoted(prompt.texts[k]) + "\n";
  }
  return s + "PS1=" + SingleQuoted(prompt.ps1) + "\n";
}

// Puts a variable of the user's back as it was: set to `value`, or unset.
std::string RestoreVariable(const std::string& name, const std::optional<std::string>& value) {
  if (!value) return "unset " + name + "\n";
  return name + "=" + SingleQuoted(*value) + "; export " + name + "\n";
}

// For bash: the script that --rcfile names, on descriptor `fd`.
std::string BashScript(const std::string& dosPrompt, int fd) {
  return "exec " + std::to_string(fd) + "<&-\n" +
         "[ -r \"$HOME/.bashrc\" ] && . \"$HOME/.bashrc\"\n" +
         PosixPromptLines(ShellPromptFrom(dosPrompt)) + ExitFunctions();
}

// For sh and its kin: the script that ENV names, on descriptor `fd`. The
// user's ENV is put back and its file read, its name expanded as the shell
// expands ENV.
std::string PosixScript(const std::string& dosPrompt, int fd, const std::string& shellPath) {
  const std::optional<std::string> userEnv = Environment("ENV");
  std::string s = "exec " + std::to_string(fd) + "<&-\n" + RestoreVariable("ENV", userEnv);
  if (userEnv) {
    s += "eval \"korva_env=\\\"$ENV\\\"\"\n";
  } else {
    s += "korva_env=\"" + DefaultEnvFile(shellPath) + "\"\n";
  }
  s += "[ -n \"$korva_env\" ] && [ -r \"$korva_env\" ] && . \"$korva_env\"\n";
  s += "unset korva_env\n";
  return s + PosixPromptLines(ShellPromptFrom(dosPrompt)) + ExitFunctions();
}

// A prompt in a shell's own terms: what stands for a line end and for the
// directory, and how a piece of text goes in.
std::string RenderedPrompt(const std::string& dosPrompt, const std::string& lineEnd,
                           const std::string& directory,
                           const std::function<std::string(const std::string&)>& text) {
  std::string out;
  for (const PromptPiece& p : PromptPieces(dosPrompt)) {
    if (p.kind == PromptPiece::LineEnd) {
      out += lineEnd;
    } else if (p.kind == PromptPiece::Directory) {
      out += directory;
    } else {
      out += text(p.text);
    }
  }
  return out;
}

// A zsh prompt: percent escapes for the directory, every % of the text doubled.
std::string ZshPromptText(const std::string& dosPrompt) {
  return RenderedPrompt(dosPrompt, "\n", "%/", [](const std::string& t) {
    std::string escaped;
    for (char c : t) escaped += c == '%' ? std::string("%%") : std::string(1, c);
    return escaped;
  });
}

// The prompt shows as it is under the prompt options the user's files chose,
// which stay: a ! is doubled when prompt_bang is on, and under prompt_subst
// PS1 only names the variable that holds the prompt, whose value zsh does not
// expand again.
std::string ZshPrompt(const std::string& dosPrompt) {
  std::string s = "setopt prompt_percent\n";
  s += "korva_ps1=" + SingleQuoted(ZshPromptText(dosPrompt)) + "\n";
  s += "[[ -o prompt_bang ]] && korva_ps1=${korva_ps1//'!'/'!!'}\n";
  s += "if [[ -o prompt_subst ]]; then PS1='${korva_ps1}'; else PS1=$korva_ps1; unset korva_ps1; "
       "fi\n";
  return s;
}

// The two files of the private ZDOTDIR `dir`: .zshenv puts the user's ZDOTDIR
// back while the user's .zshenv runs, then points zsh at .zshrc here, which
// puts it back for good, reads the user's .zshrc and sets the prompt.
std::pair<std::string, std::string> ZshFiles(const std::string& dosPrompt, const std::string& dir) {
  std::string env = RestoreVariable("ZDOTDIR", Environment("ZDOTDIR"));
  env += "[[ -r ${ZDOTDIR:-$HOME}/.zshenv ]] && source ${ZDOTDIR:-$HOME}/.zshenv\n";
  env += "korva_zdotdir_set=${+ZDOTDIR} korva_zdotdir=${ZDOTDIR-}\n";
  env += "ZDOTDIR=" + SingleQuoted(dir) + "\n";
  std::string rc =
      "if (( korva_zdotdir_set )); then ZDOTDIR=$korva_zdotdir; else unset ZDOTDIR; fi\n";
  rc += "unset korva_zdotdir korva_zdotdir_set\n";
  rc += "[[ -r ${ZDOTDIR:-$HOME}/.zshrc ]] && source ${ZDOTDIR:-$HOME}/.zshrc\n";
  return {env, rc + ZshPrompt(dosPrompt) + ExitFunctions()};
}

// For fish: a prompt function and the exit functions, run after the user's
// configuration.
std::string FishCommands(const std::string& dosPrompt) {
  std::string s = "function fish_prompt; printf '%s' ''" +
                  RenderedPrompt(dosPrompt, " \\n", " \"$PWD\"",
                                 [](const std::string& t) { return " " + FishQuoted(t); }) +
                  "; end\n";
  for (const std::string& name : ExitSpellings()) s += "function " + name + "; exit $argv; end\n";
  return s;
}

int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// How one shell is started: its words, the variables its child gets, the
// descriptor of its start-up script and the private folder to remove after it.
struct Launch {
  std::vector<std::string> words;
  std::vector<std::pair<std::string, std::string>> env;
  int scriptFd = -1;
  std::string folder;
};

// A pipe holding `script`, closed for writing; -1 when it could not be made.
// `makeScript` gets the descriptor the script comes on.
int ScriptPipe(const std::function<std::string(int)>& makeScript, int& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = errno;
    return -1;
  }
  // The script is far shorter than a pipe holds, so this write never waits.
  error = WriteAll(fds[1], makeScript(fds[0]));
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    return -1;
  }
  return fds[0];
}

int WriteFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  const int e = WriteAll(fd, text);
  close(fd);
  return e;
}

void RemoveFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// The private folder goes under TMPDIR, or /tmp when TMPDIR cannot take it
// (a folder that is gone, a file).
int ZshFolder(const std::string& dosPrompt, Launch& launch) {
  const std::optional<std::string> tmp = Environment("TMPDIR");
  std::string pattern;
  for (const std::string& parent : {tmp.value_or(""), std::string("/tmp")}) {
    if (parent.empty()) continue;
    pattern = parent + "/korva-zsh.XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) break;
    pattern.clear();
  }
  if (pattern.empty()) return errno;
  launch.folder = pattern;
  const auto [env, rc] = ZshFiles(dosPrompt, pattern);
  int e = WriteFile(pattern + "/.zshenv", env);
  if (e == 0) e = WriteFile(pattern + "/.zshrc", rc);
  launch.env.emplace_back("ZDOTDIR", pattern);
  return e;
}

int PrepareLaunch(const std::string& shellPath, const std::string& dosPrompt, Launch& launch) {
  launch.words = {shellPath};
  int error = 0;
  switch (ShellKindOf(shellPath)) {
    case ShellKind::Bash:
      launch.scriptFd = ScriptPipe([&](int fd) { return BashScript(dosPrompt, fd); }, error);
      if (launch.scriptFd < 0) return error;
      launch.words.insert(launch.words.end(),
                          {"--rcfile", "/dev/fd/" + std::to_string(launch.scriptFd), "-i"});
      return 0;
    case ShellKind::Posix:
      launch.scriptFd =
          ScriptPipe([&](int fd) { return PosixScript(dosPrompt, fd, shellPath); }, error);
      if (launch.scriptFd < 0) return error;
      launch.env.emplace_back("ENV", "/dev/fd/" + std::to_string(launch.scriptFd));
      launch.words.push_back("-i");
      return 0;
    case ShellKind::Zsh:
      if (ZshFolder(dosPrompt, launch) != 0) {
        // No place for the files: zsh runs as it is, as any other shell. It
        // takes its prompt from PROMPT in the environment, which must then
        // be in its own terms, not the prompt codes.
        RemoveFolder(launch.folder);
        launch = Launch{};
        launch.words = {shellPath, "-i"};
        launch.env.emplace_back("PROMPT", ZshPromptText(dosPrompt));
        return 0;
      }
      launch.words.push_back("-i");
      return 0;
    case ShellKind::Fish:
      launch.words.insert(launch.words.end(), {"-i", "-C", FishCommands(dosPrompt)});
      return 0;
    case ShellKind::Other:
      return 0;
  }
  return 0;
}

void EndLaunch(Launch& launch) {
  if (launch.scriptFd >= 0) close(launch.scriptFd);
  launch.scriptFd = -1;
  RemoveFolder(launch.folder);
}

// The terminal the shell runs on: standard input, else standard output; -1
// when the program has none.
int TerminalFd() {
  if (isatty(STDIN_FILENO)) return STDIN_FILENO;
  if (isatty(STDOUT_FILENO)) return STDOUT_FILENO;
  return -1;
}

// Makes `group` the terminal's foreground, from a process that may be in the
// background (which would otherwise be stopped for it).
void GiveForeground(int tty, pid_t group) {
  if (tty < 0) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(tty, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// In the child: a shell on the terminal writes its prompts and errors there too,
// even when the program's own output or error report goes to a file.
void StreamsToTerminal() {
  if (!isatty(STDIN_FILENO)) return;
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (!isatty(fd)) dup2(STDIN_FILENO, fd);
  }
}

// In the child: a process group of its own in the terminal's foreground, and
// only the standard descriptors and the script survive the exec.
[[noreturn]] void ExecShell(const Launch& launch, int reportFd) {
  setpgid(0, 0);
  GiveForeground(TerminalFd(), getpid());
  StreamsToTerminal();
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (launch.scriptFd >= 0) fcntl(launch.scriptFd, F_SETFD, 0);
  for (const auto& [name, value] : launch.env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& w : launch.words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  const int e = errno;
  (void)!write(reportFd, &e, sizeof e);
  _exit(127);
}

// The errno the child reported before it ended, 0 when its exec worked.
int ChildStartError(int reportFd) {
  int e = 0;
  ssize_t n;
  do {
    n = read(reportFd, &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof e) ? e : 0;
}

// Ends the shell for the program's ending: a shell ignores SIGTERM while it is
// interactive but ends on SIGHUP and passes it on to its jobs, as when the
// terminal hangs up.
void EndShell(pid_t pid, int tty, double graceSeconds) {
  std::vector<pid_t> groups = {pid};
  const pid_t foreground = tty >= 0 ? tcgetpgrp(tty) : -1;
  if (foreground > 0 && foreground != pid && foreground != getpgrp()) groups.push_back(foreground);
  EndProcessGroups(pid, groups, {SIGHUP, SIGTERM}, graceSeconds);
}

void WaitForShell(pid_t pid, int tty, const ShellWatch& watch) {
  const int endFd = ChildEndFd(pid);
  const int wakeFd = watch.endNow ? watch.wakeFd : -1;
  for (;;) {
    if (ChildEnded(pid)) {
      ReapChild(pid);
      break;
    }
    pollfd fds[2] = {{endFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int n = poll(fds, 2, endFd >= 0 ? -1 : kShellPollMilliseconds);
    if (n > 0 && (fds[1].revents & POLLIN) && watch.endNow()) {
      EndShell(pid, tty, watch.graceSeconds);
      break;
    }
  }
  if (endFd >= 0) close(endFd);
}

}  // namespace

std::vector<PromptPiece> PromptPieces(const std::string& dosPrompt) {
  std::vector<PromptPiece> pieces;
  std::string text;
  auto endText = [&] {
    if (!text.empty()) pieces.push_back({PromptPiece::Text, text});
    text.clear();
  };
  for (size_t i = 0; i < dosPrompt.size(); ++i) {
    const bool code = dosPrompt[i] == '$' && i + 1 < dosPrompt.size() && dosPrompt[i + 1] != '$';
    if (!code) {
      text += dosPrompt[i];
      if (dosPrompt[i] == '$' && i + 1 < dosPrompt.size()) ++i;  // $$ is one $
      continue;
    }
    endText();
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPrompt[++i])));
    if (c == '_') pieces.push_back({PromptPiece::LineEnd, ""});
    if (c == 'P') pieces.push_back({PromptPiece::Directory, ""});
    for (const auto& [symbolCode, symbol] : kPromptSymbols) {
      if (c == symbolCode) pieces.push_back({PromptPiece::Symbol, symbol});
    }
  }
  endText();
  return pieces;
}

ShellPrompt ShellPromptFrom(const std::string& dosPrompt) {
  ShellPrompt prompt;
  for (const PromptPiece& p : PromptPieces(dosPrompt)) {
    switch (p.kind) {
      case PromptPiece::Text:
        prompt.texts.push_back(p.text);
        prompt.ps1 += "${korva_prompt_" + std::to_string(prompt.texts.size()) + "}";
        break;
      case PromptPiece::Symbol:
        prompt.ps1 += p.text;
        break;
      case PromptPiece::LineEnd:
        prompt.ps1 += "\n";
        break;
      case PromptPiece::Directory:
        prompt.ps1 += "$PWD";
        break;
    }
  }
  return prompt;
}

std::vector<std::string> ExitSpellings() {
  std::vector<std::string> names;
  for (int mask = 1; mask < 16; ++mask) {
    std::string name = "exit";
    for (int k = 0; k < 4; ++k) {
      if (mask & (1 << k)) name[k] = static_cast<char>(name[k] - 'a' + 'A');
    }
    names.push_back(name);
  }
  return names;
}

ShellKind ShellKindOf(const std::string& path) {
  if (std::optional<ShellKind> kind = KindOfName(BaseName(path))) return *kind;
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (!ec) {
    if (std::optional<ShellKind> kind = KindOfName(target.filename().string())) return *kind;
  }
  return ShellKind::Other;
}

namespace {

// The program's own handling of the keyboard's signals and of SIGCHLD, put
// back when the shell has ended (and in the shell before it starts).
struct SavedSignals {
  struct sigaction interrupt {};
  struct sigaction quit {};
  sigset_t mask{};
};

// While the shell runs, Ctrl-C and Ctrl-\ are the shell's alone, and the
// end of a child waits for WaitForShell to look.
SavedSignals HoldSignalsForShell() {
  SavedSignals saved;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved.interrupt);
  sigaction(SIGQUIT, &ignore, &saved.quit);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, &saved.mask);
  return saved;
}

void RestoreSignals(const SavedSignals& saved) {
  sigaction(SIGINT, &saved.interrupt, nullptr);
  sigaction(SIGQUIT, &saved.quit, nullptr);
  sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
}

// Puts the terminal's modes back, with SIGTTOU held so that the change is
// made even before the program's group is in the foreground again.
void RestoreTerminalModes(int tty, const termios& modes) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetattr(tty, TCSADRAIN, &modes);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

int RunShellChild(const std::string& shellPath, const std::string& dosPrompt,
                  const ShellWatch& watch) {
  Launch launch;
  int error = PrepareLaunch(shellPath, dosPrompt, launch);
  int report[2];
  if (error == 0 && pipe2(report, O_CLOEXEC) != 0) error = errno;
  if (error != 0) {
    EndLaunch(launch);
    return error;
  }
  const int tty = TerminalFd();
  termios modes{};
  const bool haveModes = tty >= 0 && tcgetattr(tty, &modes) == 0;

  const SavedSignals saved = HoldSignalsForShell();
  const pid_t pid = fork();
  if (pid == 0) {
    RestoreSignals(saved);
    ExecShell(launch, report[1]);
  }
  if (pid < 0) error = errno;
  close(report[1]);
  if (launch.scriptFd >= 0) close(launch.scriptFd);
  launch.scriptFd = -1;
  if (pid > 0) {
    // Also here, so that the shell is in its group whichever process runs first.
    setpgid(pid, pid);
    GiveForeground(tty, pid);
    error = ChildStartError(report[0]);
    WaitForShell(pid, tty, watch);
  }
  close(report[0]);
  // A shell may leave its own process group in the foreground and the
  // terminal in its own modes when it ends abnormally.
  GiveForeground(tty, getpgrp());
  if (haveModes) RestoreTerminalModes(tty, modes);
  EndLaunch(launch);
  RestoreSignals(saved);
  return error;
}

}  // namespace korva
