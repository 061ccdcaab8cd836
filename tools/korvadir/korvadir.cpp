// korvadir: lists KORVA directory files, exports their entries as CSV or
// vCards, and imports contacts from CSV or vCards into them.
//
//   korvadir list FILE
//   korvadir export FILE --csv | --vcard[=3.0|4.0]
//   korvadir export FILE --vdir DIR [--vcard[=3.0|4.0]]
//   korvadir import FILE [--csv | --vcard] < INPUT
//   korvadir import FILE --vdir DIR
//
// Exit status: 0 done (warnings included), 1 failed, 2 wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "tools/korvadir/csvformat.h"
#include "tools/korvadir/dirtool.h"
#include "tools/korvadir/entries.h"
#include "tools/korvadir/linereader.h"
#include "tools/korvadir/vcard.h"
#include "tools/korvadir/vdir.h"
#include "ui/ui.h"

namespace {

using namespace korva;

// Turns the command line into a Command and runs the one operation it names, whose return value is
// the exit status. main goes on past ReadCommandLine only when that returns -1; the verb and the
// presence of a vdir then pick ListOrExport, ExportToVdir or Import. These get the path from
// DirectoryPath, leave the work on the file to the functions they call and print what comes back.
// Results go to standard output, errors and warnings to standard error, so exported text sent
// through a pipe stays free of messages.
constexpr const char* kUsage =
    "Usage: korvadir list FILE\n"
    "       korvadir export FILE --csv | --vcard[=3.0|4.0]\n"
    "       korvadir export FILE --vdir DIR [--vcard[=3.0|4.0]]\n"
    "       korvadir import FILE [--csv | --vcard] < INPUT\n"
    "       korvadir import FILE --vdir DIR\n"
    "       korvadir --help | --version\n";

constexpr const char* kHelp =
    "Lists, exports and imports the entries of a KORVA directory file.\n"
    "\n"
    "  list FILE           show every entry, in the order of the file\n"
    "  export FILE --csv   write the entries as CSV with a header row\n"
    "  export FILE --vcard write them as vCards 3.0 (--vcard=4.0 for 4.0)\n"
    "  import FILE         add the contacts read from standard input, CSV or\n"
    "                      vCard (told apart by BEGIN:VCARD, or --csv/--vcard);\n"
    "                      FILE is made when it does not exist\n"
    "  --vdir DIR          export: one card an entry into the folder DIR (as\n"
    "                      vdirsyncer keeps one), each with a UID of its own;\n"
    "                      import: the cards of DIR that FILE lacks\n"
    "\n"
    "FILE without an extension stands for FILE.DIR. Input is UTF-8, UTF-16 or\n"
    "a character set a card names; the file holds code page 437: characters it\n"
    "lacks are replaced, and fields longer than 32 characters cut, with a\n"
    "warning. Input that cannot be read, or would pass 32,767 records, leaves\n"
    "FILE as it was. See korvadir(1).\n";

// Standard input, read as a stream.
class StandardInput : public InputSource {
 public:
  long Read(char* buffer, size_t size) override {
    const size_t n = std::fread(buffer, 1, size, stdin);
    // A short read still hands over the bytes that came; -1 is returned only when none did, so
    // text read before an error is not lost.
    if (n == 0 && std::ferror(stdin)) return -1;
    return static_cast<long>(n);
  }
};

struct Command {
  std::string verb, file;
  InputFormat format = InputFormat::Detect;
  VcardVersion version = VcardVersion::V3;
  std::string vdir;  // --vdir DIR
};

// Returns the exit status itself, so that a caller can report and return in one statement.
int UsageError(const std::string& why) {
  std::fprintf(stderr, "korvadir: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Needs `c.verb` set already: 4.0 is accepted for an export only, as an import learns the version
// from each card.
bool ReadFormatOption(const std::string& word, Command& c) {
  if (word == "--csv") {
    c.format = InputFormat::Csv;
  } else if (word == "--vcard" || word == "--vcard=3.0") {
    c.format = InputFormat::Vcard;
  } else if (word == "--vcard=4.0" && c.verb == "export") {
    c.format = InputFormat::Vcard;
    c.version = VcardVersion::V4;
  } else {
    return false;
  }
  return true;
}

// Reads the command line; returns -1 to go on, otherwise the exit status.
int ReadCommandLine(const std::vector<std::string>& words, Command& c) {
  if (words.empty()) return UsageError("no command given");
  if (words[0] == "--help" || words[0] == "-h") {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (words[0] == "--version") {
    std::printf("korvadir (KORVA) %s\n", kProgramVersion);
    return 0;
  }
  c.verb = words[0];
  if (c.verb != "list" && c.verb != "export" && c.verb != "import") {
    return UsageError("unknown command '" + c.verb + "'");
  }
  // Options and FILE may come in any order, so the checks on how they combine wait until the loop
  // is over.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if ((w == "--vdir" || w.starts_with("--vdir=")) && c.verb != "list") {
      // The separate form takes the next word and moves `i` past it; as the last word it leaves
      // the folder empty, which is refused below. In the joined form 7 is the length of "--vdir=",
      // so "--vdir=cards" gives "cards".
      c.vdir = w == "--vdir" ? (i + 1 < words.size() ? words[++i] : "") : w.substr(7);
      if (c.vdir.empty()) return UsageError("--vdir needs a folder");
    } else if (w.size() > 1 && w[0] == '-') {
      if (c.verb == "list" || !ReadFormatOption(w, c))
        return UsageError("unknown option '" + w + "'");
    } else if (c.file.empty()) {
      // A lone "-" also arrives here and is taken as a file name, since an option needs more than
      // one character.
      c.file = w;
    } else {
      return UsageError("one FILE only");
    }
  }
  if (c.file.empty()) return UsageError("no FILE given");
  if (!c.vdir.empty() && c.format == InputFormat::Csv) {
    return UsageError("a vdir holds vCards, not CSV");
  }
  if (!c.vdir.empty() && c.verb == "import" && c.format != InputFormat::Detect) {
    return UsageError("import --vdir takes no format; a vdir holds vCards");
  }
  // With --vdir the format may be left out: the cards are then written in the version Command
  // starts with, 3.0.
  if (c.verb == "export" && c.format == InputFormat::Detect && c.vdir.empty()) {
    return UsageError("export needs --csv or --vcard");
  }
  // Neither 0 nor 2 would do here, as both are exit statuses that end the program.
  return -1;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "korvadir: %s\n", message.c_str());
  return 1;
}

bool WriteToOutput(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// Writes the entries a part at a time, so that the output takes no more
// memory than a part of the file does.
int ListOrExport(const Command& c) {
  const bool csv = c.verb == "export" && c.format == InputFormat::Csv;
  size_t done = 0;
  bool written = true;
  // Writes the CSV header only while no entry has been counted, so the later parts do not repeat
  // it.
  const auto header = [&] {
    if (csv && done == 0) written = WriteToOutput(kCsvHeaderLine);
  };
  std::string failure;
  const bool read = ReadDirectoryInParts(
      DirectoryPath(c.file),
      [&](const std::vector<DirEntry>& part) {
        header();
        // `done` still counts the earlier parts only: after a first part of 100 entries, the
        // second is listed from 101. It must be raised after this call, not before.
        const std::string text = c.verb == "list" ? ListingText(part, done + 1)
                                 : csv            ? CsvRows(part)
                                                  : ExportVcards(part, c.version);
        done += part.size();
        // Once a write has failed, the header's included, nothing more is written.
        written = written && WriteToOutput(text);
        return written;
      },
      failure);
  if (!read) return Fail(failure);
  // When no part came, `done` is still 0 and the header goes out here, so an empty directory still
  // gives a CSV with its header row.
  header();
  // Text may still sit in the stdio buffer after fwrite has taken it; a full disk may show only at
  // this flush.
  if (!written || std::fflush(stdout) != 0) return Fail("standard output could not be written");
  return 0;
}

// Only 1 takes the singular: 0 gives "0 cards".
std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int ExportToVdir(const Command& c) {
  const std::string path = DirectoryPath(c.file);
  VdirExport report;
  std::string failure;
  const bool done = ExportVdir(path, c.vdir, report, failure, c.version);
  // Warnings are printed before the result is looked at, so a failed export shows them too; Import
  // prints its own only after success.
  for (const std::string& warning : report.warnings) {
    std::fprintf(stderr, "korvadir: warning: %s\n", warning.c_str());
  }
  if (!done) return Fail(failure);
  // The strings Plural returns live until the end of the whole printf statement, so their c_str()
  // pointers hold while it prints.
  std::printf("%s: %s written to %s, %d changed, %d as they were, %s removed", path.c_str(),
              Plural(report.added, "new card", "new cards").c_str(), c.vdir.c_str(), report.changed,
              report.unchanged, Plural(report.removed, "card", "cards").c_str());
  if (report.others > 0) {
    std::printf("; %s not written, the folder having their cards already",
                Plural(report.others, "entry", "entries").c_str());
  }
  if (report.changedOrGone > 0) {
    std::printf("; %s not written, having come from cards changed or removed since",
                Plural(report.changedOrGone, "entry", "entries").c_str());
  }
  std::printf("\n");
  return 0;
}

int Import(const Command& c) {
  const std::string path = DirectoryPath(c.file);
  ImportReport report;
  std::string failure;
  StandardInput input;
  const bool done = c.vdir.empty() ? ImportContacts(path, input, c.format, report, failure)
                                   : ImportVdir(path, c.vdir, report, failure);
  // Fail puts the program's prefix before the first line only, so the second line brings its own.
  if (!done) return Fail(failure + "\nkorvadir: " + NothingImported(path));
  for (const std::string& warning : report.warnings) {
    std::fprintf(stderr, "korvadir: warning: %s\n", warning.c_str());
  }
  std::printf("%s imported into %s%s, which holds %s\n",
              Plural(report.added, "entry", "entries").c_str(), path.c_str(),
              report.created ? " (new)" : "", Plural(report.entries, "entry", "entries").c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  korva::signals::CatchFileSizeLimit();  // past ulimit -f a write fails, and is taken back
  Command command;
  const int status = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc), command);
  if (status >= 0) return status;
  if (command.verb == "import") return Import(command);
  // `list` never has a vdir, since ReadCommandLine refuses the option for it, so it goes to
  // ListOrExport.
  return command.vdir.empty() ? ListOrExport(command) : ExportToVdir(command);
}
