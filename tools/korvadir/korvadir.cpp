// korvadir: lists KORVA directory files, exports their entries as CSV or
// vCards, and imports contacts from CSV or vCards into them.
//
//   korvadir list FILE
//   korvadir export FILE --csv | --vcard[=3.0|4.0]
//   korvadir import FILE [--csv | --vcard] < INPUT
//
// Exit status: 0 done (warnings included), 1 failed, 2 wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "tools/korvadir/csvformat.h"
#include "tools/korvadir/dirtool.h"
#include "tools/korvadir/entries.h"
#include "tools/korvadir/vcard.h"
#include "ui/ui.h"

namespace {

using namespace korva;

constexpr const char* kUsage =
    "Usage: korvadir list FILE\n"
    "       korvadir export FILE --csv | --vcard[=3.0|4.0]\n"
    "       korvadir import FILE [--csv | --vcard] < INPUT\n"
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
    "\n"
    "FILE without an extension stands for FILE.DIR. Text is UTF-8 outside and\n"
    "code page 437 in the file; characters it lacks are replaced, and fields\n"
    "longer than 32 characters cut, with a warning. Input that cannot be read,\n"
    "or would pass 32,767 records, leaves FILE as it was. See korvadir(1).\n";

// Inputs are read whole; this bounds the memory a stray stream can take.
constexpr size_t kInputLimit = size_t{512} << 20;

struct Command {
  std::string verb, file;
  InputFormat format = InputFormat::Detect;
  VcardVersion version = VcardVersion::V3;
};

int UsageError(const std::string& why) {
  std::fprintf(stderr, "korvadir: %s\n%s", why.c_str(), kUsage);
  return 2;
}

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
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() > 1 && w[0] == '-') {
      if (c.verb == "list" || !ReadFormatOption(w, c))
        return UsageError("unknown option '" + w + "'");
    } else if (c.file.empty()) {
      c.file = w;
    } else {
      return UsageError("one FILE only");
    }
  }
  if (c.file.empty()) return UsageError("no FILE given");
  if (c.verb == "export" && c.format == InputFormat::Detect) {
    return UsageError("export needs --csv or --vcard");
  }
  return -1;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "korvadir: %s\n", message.c_str());
  return 1;
}

int Write(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return Fail("standard output could not be written");
  }
  return 0;
}

int ListOrExport(const Command& c) {
  std::vector<DirEntry> entries;
  std::string failure;
  if (!ReadDirectory(DirectoryPath(c.file), entries, failure)) return Fail(failure);
  if (c.verb == "list") return Write(ListingText(entries));
  if (c.format == InputFormat::Csv) return Write(ExportCsv(entries));
  return Write(ExportVcards(entries, c.version));
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int Import(const Command& c) {
  std::string input;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    input.append(buffer, n);
    if (input.size() > kInputLimit)
      return Fail("the input is larger than 512 MB; nothing was imported");
  }
  if (std::ferror(stdin)) return Fail("standard input could not be read; nothing was imported");
  const std::string path = DirectoryPath(c.file);
  ImportReport report;
  std::string failure;
  if (!ImportContacts(path, input, c.format, report, failure)) {
    return Fail(failure + "\nkorvadir: nothing was imported; " + path + " is as it was");
  }
  if (report.counts.replaced > 0) {
    std::fprintf(stderr, "korvadir: warning: %s without a code page 437 form replaced\n",
                 Plural(report.counts.replaced, "character", "characters").c_str());
  }
  if (report.counts.cut > 0) {
    std::fprintf(stderr, "korvadir: warning: %s longer than 32 characters cut to 32\n",
                 Plural(report.counts.cut, "field", "fields").c_str());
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
  return command.verb == "import" ? Import(command) : ListOrExport(command);
}
