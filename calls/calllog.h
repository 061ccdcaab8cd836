// The call log "KORVA.LOG" and the notes written during a call.
//
// The log is a text file of CR LF lines in the settings directory: a heading
// of five lines, then for every logged call one entry line followed by its
// note lines. It is only ever added to.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace korva {

constexpr int kNoteLines = 10;
constexpr int kNoteWidth = 61;  // the width of the editing field

// Ten note lines, kept for the whole run and offered again at the next call
// until the user clears them; each right-trimmed, at most 61 characters.
struct CallNotes {
  std::array<std::string, kNoteLines> lines;
};

// What one logged call writes.
struct LogEntry {
  std::string startDate;  // "MM-DD-YYYY"
  std::string startTime;  // "HH:MM:SS"
  std::string elapsed;    // "HH:MM:SS", hours with two digits or more
  std::string name;
  std::string number;  // with its prefix letters expanded
};

// The five heading lines a new log begins with.
std::string LogHeading();
// The entry line and note lines 1 to noteCount, as the file holds them.
std::string LogEntryLines(const LogEntry& entry, const CallNotes& notes, int16_t noteCount);

// Appends the call to configPath + "KORVA.LOG", the prefix letters of
// entry.number expanded first (there, for the caller too); a new file gets its
// heading together with this first entry. Returns false after telling the
// user, on the message line for 4 seconds, that the file could not be opened
// or written.
bool WriteCallLog(Ui& ui, const std::string& configPath, LogEntry& entry, const CallNotes& notes,
                  int16_t noteCount);

// The note editor: the ten lines in a window, one edited at a time. Esc (or the
// right button) ends it, setting noteCount to the number of the last line that
// is not empty; F10 clears all ten. The screen comes back as it was.
void EditCallNotes(Ui& ui, CallNotes& notes, int16_t& noteCount);

}  // namespace korva
