// The user's command shell, run as a child with the terminal given back.
//
// The shell is $SHELL, or /bin/sh. The shells the program knows get the prompt
// the program's PROMPT describes, and EXIT in any case ends them, while their
// users' own start-up files are still read:
//   bash         --rcfile: a script on a pipe that reads ~/.bashrc first;
//   sh, dash,    ENV: a script on a pipe that puts the user's ENV back and
//   ksh, mksh    reads the file it names (ksh and mksh: their own file when
//                ENV is unset);
//   zsh          ZDOTDIR: a private folder whose .zshenv and .zshrc put the
//                user's ZDOTDIR back and read the user's files first;
//   fish         --init-command, which runs after the user's configuration.
// Any other shell is started as it is and ends on its own exit.
//
// The shell runs in a process group of its own in the terminal's foreground,
// so that the terminal's signals and size changes reach it and not the program.
// While it runs the program ignores SIGINT and SIGQUIT, as system() does, and
// the shell inherits no descriptor of the program's beyond standard input,
// output and error.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korva {

// A DOS PROMPT text in pieces: $_ is a line end, $P the current directory, $G
// ">", $L "<", $B "|", $Q "=", $$ "$"; other codes show nothing.
struct PromptPiece {
  enum Kind { Text, Symbol, LineEnd, Directory } kind;
  std::string text;  // of Text (as typed) and Symbol
  bool operator==(const PromptPiece&) const = default;
};
std::vector<PromptPiece> PromptPieces(const std::string& dosPrompt);

// The prompt for sh and bash. The text around the codes is held in shell
// variables that PS1 names, so that no character of it starts an expansion or
// a prompt escape.
struct ShellPrompt {
  std::string ps1;                 // the value of PS1
  std::vector<std::string> texts;  // the values of korva_prompt_1, korva_prompt_2 ...
};
ShellPrompt ShellPromptFrom(const std::string& dosPrompt);

// Every spelling of "exit" but the command itself: EXIT, Exit, eXiT ...
std::vector<std::string> ExitSpellings();

enum class ShellKind { Bash, Posix, Zsh, Fish, Other };
// Which shell `path` is, by its name (or the name of what it links to).
ShellKind ShellKindOf(const std::string& path);

// What the program does while its shell runs. `wakeFd` becomes readable when a
// signal arrives; `endNow` then acts on it and says whether the program must
// end. The shell is then ended first: its process group and the terminal's
// foreground group (a job the shell started) get SIGHUP and SIGTERM, and
// SIGKILL after `graceSeconds`.
struct ShellWatch {
  int wakeFd = -1;
  std::function<bool()> endNow;
  double graceSeconds = 1;
};

// Runs `shellPath` interactively with the prompt `dosPrompt` describes, and
// waits until it ends (or `watch` ends it). The caller has given the terminal
// back; the terminal's modes, its foreground and the program's signals are
// as they were before, afterwards. Returns 0, or the errno that kept the
// shell from starting.
int RunShellChild(const std::string& shellPath, const std::string& dosPrompt,
                  const ShellWatch& watch = {});

}  // namespace korva
