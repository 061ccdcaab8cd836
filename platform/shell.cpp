// The command shell as a child process, run the way system() runs one: SIGINT
// and SIGQUIT ignored and SIGCHLD held back in the program while it runs, the
// child started with the dispositions the program had. An exec that fails is
// reported back on a close-on-exec pipe, which an exec that works closes.
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace korva {

namespace {

// A text between single quotes, as the shell reads it back unchanged.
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

// What a prompt code shows (nothing for a code it does not know).
std::string PromptCode(char code) {
  switch (code) {
    case '_':
      return "\n";
    case 'P':
    case 'p':
      return "$PWD";
    case 'G':
    case 'g':
      return ">";
    case 'L':
    case 'l':
      return "<";
    case 'B':
    case 'b':
      return "|";
    case 'Q':
    case 'q':
      return "=";
    default:
      return "";
  }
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

// The pipe the start-up script is read from, already filled and closed for
// writing (the script names the descriptor it comes on); -1 when it could not
// be made, with the errno in `error`.
int ScriptPipe(const ShellPrompt& prompt, bool bash, int& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = errno;
    return -1;
  }
  // The script is far shorter than a pipe holds, so this write never waits.
  error = WriteAll(fds[1], ShellStartupScript(prompt, fds[0], bash));
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    return -1;
  }
  return fds[0];
}

// In the child: a shell on the terminal writes its prompts and errors there too,
// even when the program's own output or error report goes to a file.
void StreamsToTerminal() {
  if (!isatty(STDIN_FILENO)) return;
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (!isatty(fd)) dup2(STDIN_FILENO, fd);
  }
}

// In the child: only the standard descriptors and the script survive the exec.
[[noreturn]] void ExecShell(const std::vector<std::string>& words, int scriptFd, int reportFd,
                            bool bash) {
  StreamsToTerminal();
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  fcntl(scriptFd, F_SETFD, 0);
  if (!bash) setenv("ENV", ("/dev/fd/" + std::to_string(scriptFd)).c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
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

void WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// A shell with job control may leave its own process group in the terminal's
// foreground when it ends abnormally; the program takes the foreground back,
// or its next terminal write would stop it.
void TakeForeground() {
  const int fd = isatty(STDIN_FILENO) ? STDIN_FILENO : STDOUT_FILENO;
  const pid_t foreground = tcgetpgrp(fd);
  if (foreground < 0 || foreground == getpgrp()) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(fd, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

ShellPrompt ShellPromptFrom(const std::string& dosPrompt) {
  ShellPrompt prompt;
  std::string text;
  auto endText = [&] {
    if (text.empty()) return;
    prompt.texts.push_back(text);
    prompt.ps1 += "${korva_prompt_" + std::to_string(prompt.texts.size()) + "}";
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
    prompt.ps1 += PromptCode(dosPrompt[++i]);
  }
  endText();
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

std::string ShellStartupScript(const ShellPrompt& prompt, int scriptFd, bool bash) {
  std::string s = "exec " + std::to_string(scriptFd) + "<&-\n";
  if (bash) s += "[ -r \"$HOME/.bashrc\" ] && . \"$HOME/.bashrc\"\n";
  for (size_t k = 0; k < prompt.texts.size(); ++k) {
    s += "korva_prompt_" + std::to_string(k + 1) + "=" + SingleQuoted(prompt.texts[k]) + "\n";
  }
  s += "PS1=" + SingleQuoted(prompt.ps1) + "\n";
  for (const std::string& name : ExitSpellings()) s += name + "() { exit \"$@\"; }\n";
  return s;
}

bool IsBash(const std::string& path) {
  const size_t slash = path.rfind('/');
  return path.substr(slash == std::string::npos ? 0 : slash + 1) == "bash";
}

int RunShellChild(const std::string& shellPath, const std::string& dosPrompt) {
  const bool bash = IsBash(shellPath);
  int error = 0;
  const int scriptFd = ScriptPipe(ShellPromptFrom(dosPrompt), bash, error);
  if (scriptFd < 0) return error;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    close(scriptFd);
    return error;
  }
  const std::string scriptPath = "/dev/fd/" + std::to_string(scriptFd);
  std::vector<std::string> words = {shellPath};
  if (bash) words.insert(words.end(), {"--rcfile", scriptPath});
  words.push_back("-i");

  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  sigset_t child, oldMask;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, &oldMask);

  const pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    ExecShell(words, scriptFd, report[1], bash);
  }
  if (pid < 0) error = errno;
  close(report[1]);
  close(scriptFd);
  if (pid > 0) {
    error = ChildStartError(report[0]);
    WaitForChild(pid);
  }
  close(report[0]);
  TakeForeground();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  return error;
}

}  // namespace korva
