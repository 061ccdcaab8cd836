// The user's command shell, run as a child with the terminal given back.
//
// The shell is $SHELL, or /bin/sh. Its start-up script, handed over on a pipe,
// gives it the prompt the program's PROMPT describes and makes EXIT end it in
// any case; bash reads the user's ~/.bashrc first. While the shell runs the
// program ignores SIGINT and SIGQUIT, as system() does, and the shell inherits
// no descriptor of the program's beyond standard input, output and error.
#pragma once

#include <string>
#include <vector>

namespace korva {

// The shell prompt that a DOS PROMPT text describes: $_ is a line end, $P the
// current directory, $G ">", $L "<", $B "|", $Q "=", $$ "$"; other codes show
// nothing. The text around the codes is held in shell variables that PS1 names,
// so that no character of it starts an expansion or a prompt escape.
struct ShellPrompt {
  std::string ps1;                 // the value of PS1
  std::vector<std::string> texts;  // the values of korva_prompt_1, korva_prompt_2 ...
};
ShellPrompt ShellPromptFrom(const std::string& dosPrompt);

// Every spelling of "exit" but the command itself: EXIT, Exit, eXiT ...
std::vector<std::string> ExitSpellings();

// The start-up script: it closes its own descriptor `scriptFd`, reads the
// user's ~/.bashrc when `bash`, sets the prompt and makes every spelling of
// EXIT end the shell.
std::string ShellStartupScript(const ShellPrompt& prompt, int scriptFd, bool bash);

// True when the shell at `path` is bash (it reads --rcfile, not $ENV).
bool IsBash(const std::string& path);

// Runs `shellPath` interactively with the prompt `dosPrompt` describes, and
// waits until it ends. The caller has given the terminal back. Returns 0, or
// the errno that kept the shell from starting.
int RunShellChild(const std::string& shellPath, const std::string& dosPrompt);

}  // namespace korva
