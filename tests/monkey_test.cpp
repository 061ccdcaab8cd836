// The monkey test: the whole main program on the fake platform under a long
// stream of random keys and clicks, biased towards the keys its screens use,
// with a modem that answers dials in every way it can. Whenever the program
// stands in the main menu, and at the end, the directory file on disk must
// hold exactly the entries the program shows, whole and behind an intact
// header; every copy a save leaves behind must be a complete directory file.
// The program may quit (it is started again), but it must not crash, hang or
// fail.
//
// KORVA_MONKEY_SEED picks the seed (a fixed one by default) and
// KORVA_MONKEY_EVENTS the number of events; a failure names the seed.
//
// A resize of the terminal is not among the events: the terminal platform
// redraws the same 80 x 25 image (or the notice to enlarge the terminal) on
// its own, and the program is never told, so on the fake platform it is a
// no-op.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "directory/dirfile.h"
#include "directory/dirupdate.h"
#include "main/mainloop.h"
#include "main/program.h"
#include "platform/files.h"
#include "tests/fake_modem.h"
#include "tests/fake_platform.h"
#include "tests/menu_choice.h"
#include "tests/program_fixture.h"
#include "tests/test_dir.h"

namespace korva {
namespace {

using testing::FakeModem;
using testing::FakePlatform;
using testing::TempDir;

constexpr uint32_t kDefaultSeed = 20261223;
constexpr long kDefaultEvents = 100000;
// A program that makes this many platform calls, or lets this much virtual
// time pass, without taking the next event in is hung.
constexpr long kMostCallsPerEvent = 200000;
constexpr double kMostSecondsPerEvent = 4 * 3600.0;
constexpr size_t kMostKeysQueued = 32;  // a keyboard buffer that is not read fills
// The main menu's row of QUIT THIS PROGRAM: item k stands on row 9 + k.
int QuitRow() {
  return 9 + testing::NumberOf(MainMenuItems(), "QUIT THIS PROGRAM");
}

struct MonkeyHang {
  std::string what;
};

long NumberFromEnv(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return *end == '\0' && v >= 0 ? v : fallback;
}

// The keys the screens use, each as often as it appears here.
constexpr std::array kScreenKeys = {
    key::Up,    key::Up,       key::Down,      key::Down,    key::Down,    key::Left,
    key::Right, key::Home,     key::End,       key::PgUp,    key::PgDn,    key::Enter,
    key::Enter, key::Enter,    key::Enter,     key::Enter,   key::Esc,     key::Esc,
    key::Tab,   key::ShiftTab, key::Backspace, key::Ins,     key::Del,     key::F1,
    key::F2,    key::F3,       key::F4,        key::F5,      key::F6,      key::F7,
    key::F8,    key::F9,       key::F10,       KeyCode{' '}, KeyCode{'C'}, KeyCode{'c'}};

// The fake platform with a monkey at the keyboard: whenever the script is
// empty, the next random event is scheduled a short virtual time ahead, so it
// reaches the program at any wait, timed or idle, as a real user's key does.
class MonkeyPlatform : public FakePlatform {
 public:
  std::mt19937 rng;
  long eventsLeft = 0;
  long eventsGiven = 0;
  // Once the events run out, Esc, the right button and Enter until `stop` is set.
  long windDownLeft = 500;
  bool stop = false;
  bool inMainMenu = false;       // as last looked at: most of its Esc keys are kept away
  bool quitHighlighted = false;  // and so are most Enter keys on its QUIT THIS PROGRAM
  bool inUpdateMenu = false;
  bool inEditor = false;
  bool inChooseList = false;         // the list of directory files: Enter takes one
  std::function<void()> atUserWait;  // runs at the first idle wait after each event
  std::function<void()> onPlay;
  std::function<void()> onStart;
  std::function<void()> afterLoad;  // set for the first idle wait after a load

  void PollInput() override {
    Watch();
    FakePlatform::PollInput();
  }
  void WaitForInput(double seconds, WaitKind kind) override {
    Watch();
    // The screen is looked at once after each event.
    if (kind == WaitKind::User && afterLoad) {
      const std::function<void()> check = std::move(afterLoad);
      afterLoad = nullptr;
      check();
    }
    if (kind == WaitKind::User && atUserWait && !looked_) {
      looked_ = true;
      atUserWait();
    }
    FakePlatform::WaitForInput(seconds, kind);
  }
  void Sleep(double seconds) override {
    Watch();
    FakePlatform::Sleep(seconds);
  }
  void Play(std::span<const Tone> tones, bool cue) override {
    sounds.clear();  // a long run would keep every blip
    FakePlatform::Play(tones, cue);
    if (onPlay) onPlay();
  }
  // The program closes the line when it starts afresh (also after "Try
  // again", within one run) and before it opens it.
  void SerialClose() override {
    FakePlatform::SerialClose();
    if (onStart) onStart();
  }
  int SerialWrite(const std::string& bytes) override {
    const int e = FakePlatform::SerialWrite(bytes);
    if (e == 0 && modem != nullptr && bytes.find("ATD") != std::string::npos &&
        bytes.find('\r') != std::string::npos) {
      AnswerDial();
    }
    return e;
  }

 private:
  long calls_ = 0;
  double eventTime_ = 0;
  bool pending_ = false;
  bool looked_ = false;

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // Counts the calls and time since the last event was taken, and schedules
  // the next one once it has been.
  void Watch() {
    if (pending_ && ScriptDone()) {
      pending_ = false;
      looked_ = false;
      calls_ = 0;
      eventTime_ = Now();
    }
    if (++calls_ > kMostCallsPerEvent || Now() - eventTime_ > kMostSecondsPerEvent) {
      throw MonkeyHang{"no event taken for " + std::to_string(calls_) + " platform calls and " +
                       std::to_string(Now() - eventTime_) + " s"};
    }
    if (pending_ || stop) return;
    if (eventsLeft > 0) {
      --eventsLeft;
      ++eventsGiven;
      pending_ = true;
      ScheduleOne();
    } else if (windDownLeft > 0) {
      --windDownLeft;
      pending_ = true;
      After(0.1);
      // The list of directory files may offer only files the monkey made
      // that are none: its own is named from the other options instead.
      if (inChooseList && windDownLeft % 2 == 0) {
        Keys({key::Esc, key::Enter});
        Type("PHONE").Key(key::Enter);
        return;
      }
      // A bar menu that Esc only brings back, QUIT highlighted, takes Enter.
      switch (inChooseList ? 1 : windDownLeft % 4) {
        case 0:
          Click(kRightButton, 1, 1);
          break;
        case 1:
          Key(key::Enter);
          break;
        default:
          Key(key::Esc);
      }
    }
  }

  KeyCode RandomKey() {
    const int kind = Pick(100);
    if (kind < 55) {
      // Esc in the main menu leads to quitting; most of them are kept away,
      // so that the screens behind the menu are reached more often than
      // start-up.
      const KeyCode k = kScreenKeys[static_cast<size_t>(Pick(kScreenKeys.size()))];
      if (inMainMenu && Pick(8) != 0) {
        if (k == key::Esc) return key::Down;
        if (k == key::Enter && quitHighlighted) return key::Up;
      }
      return k;
    }
    if (kind < 75) return static_cast<KeyCode>('A' + Pick(26) + (Pick(2) ? 32 : 0));
    if (kind < 88) return static_cast<KeyCode>('0' + Pick(10));
    if (kind < 96) {
      // Any byte but the path separators (and what maps to a drive or the home
      // directory): a typed file name stays in the scratch directory.
      KeyCode c;
      do {
        c = static_cast<KeyCode>(1 + Pick(255));
      } while (c == '/' || c == '\\' || c == ':' || c == '~');
      return c;
    }
    return static_cast<KeyCode>(-1 - Pick(133));  // any extended key
  }

  void ScheduleOne() {
    After(0.05 + Pick(40) * 0.05);
    int kind = Pick(100);
    // The main menu is where every other screen begins: half its events
    // choose an item.
    if (inMainMenu && Pick(2) == 0) kind = Pick(2) ? 1000 : 86;
    if (inUpdateMenu && Pick(3) == 0) {
      // Deleting takes the update menu's item and the bar's DELETE, which
      // is highlighted first.
      if (Pick(2) == 0) {
        testing::ChooseFromList(*this, DirectoryUpdateItems(), "Delete selected entry");
        After(0.5);
        Key(key::Enter);
      } else {
        testing::ChooseFromList(*this, DirectoryUpdateItems(), "Edit selected entry");
      }
    } else if (inEditor && Pick(12) == 0) {
      Keys({key::Esc, key::Enter});  // the entry's bar menu, SAVE
    } else if (kind == 1000) {
      Key(quitHighlighted && Pick(8) != 0 ? key::Up : key::Enter);
    } else if (kind < 84 && keys.size() < kMostKeysQueued) {
      Key(RandomKey());
    } else if (kind < 90) {
      // Mostly on the menus' and lists' rows.
      const bool keepFromQuit = inMainMenu && Pick(8) != 0;
      Click(Pick(4) || keepFromQuit ? kLeftButton : kRightButton,
            8 + Pick(keepFromQuit ? QuitRow() - 8 : QuitRow() - 7), 2 + Pick(40));
    } else if (kind < 96) {
      Click(Pick(3) ? kLeftButton : kRightButton, 1 + Pick(kScreenRows), 1 + Pick(kScreenCols));
    } else if (kind < 98) {
      MoveTo(1 + Pick(kScreenRows), 1 + Pick(kScreenCols));
    } else {
      // A button held a while: the one pressed is let go, as a hand does.
      const MouseButton b = Pick(2) ? kLeftButton : kRightButton;
      Press(b);
      After(0.05 + Pick(20) * 0.1);
      Release(b);
    }
  }

  // A dial is answered in one of the ways a modem answers, or not at all.
  void AnswerDial() {
    static const std::array<std::string, 8> kAnswers = {"\r\nCONNECT\r\n",
                                                        "\r\nBUSY\r\n",
                                                        "\r\nNO CARRIER\r\n",
                                                        "\r\nNO DIALTONE\r\n",
                                                        "\r\nRINGING\r\n",
                                                        "\r\nNO ANSWER\r\n",
                                                        "\x1b[2J\x07\x9b"
                                                        "CONNECT\r\n",
                                                        ""};
    const std::string& answer = kAnswers[static_cast<size_t>(Pick(kAnswers.size()))];
    if (!answer.empty()) modem->Later(answer, 0.2 + Pick(60) * 0.5);
    if (Pick(4) == 0) modem->Later("\r\nCONNECT\r\n", 5 + Pick(60));
  }
};

// What a check found wrong with a directory file; empty when nothing.
std::string WholeDirectoryFault(const std::string& bytes) {
  if (bytes.size() < kRecordSize) return "shorter than its header";
  if (bytes.size() % kRecordSize != 0) return "ends in part of a record";
  Record header;
  std::copy_n(bytes.begin(), kRecordSize, header.begin());
  if (!HoldsIdentification(header)) return "its header is not a directory header";
  return "";
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each screen by a text only it shows.
constexpr std::array<std::pair<const char*, const char*>, 16> kMarks = {{
    {"main menu", "Select a Function"},
    {"browse", " DIRECTORY = "},
    {"search", "Search for: "},
    {"update menu", "DIRECTORY UPDATE"},
    {"editor", "ENTER OR EDIT ENTRY"},
    {"prefixes", "Select a prefix to edit"},
    {"prefix editor", "EDIT SELECTED PREFIX"},
    {"number from keyboard", "Enter or edit number."},
    {"dial", "Pick up phone at ring"},
    {"call timer", "STOP-TIMING"},
    {"notes", "F10 to clear previous text"},
    {"calendar", "Month: "},
    {"choose directory", "Select a Directory"},
    {"utilities", "CALENDAR  PRINT  SHELL"},
    {"printing", "DIRECTORY_LONG  DIRECTORY_SHORT"},
    {"setup", "SAVE AND EXIT"},
}};

struct Monkey : ::testing::Test {
  TempDir tmp;
  MonkeyPlatform os;
  FakeModem modem;
  Program p{os};
  uint32_t seed = static_cast<uint32_t>(NumberFromEnv("KORVA_MONKEY_SEED", kDefaultSeed));
  std::set<std::string> screensSeen;
  std::map<std::string, long> screenCounts;
  long checkpoints = 0, starts = 0;
  long lastCheckpoint = -1000;

  Monkey() {
    os.workDir = tmp.path();
    os.modem = &modem;
    os.existingPrograms = {"/korva/bin/korva"};
    os.rng.seed(seed);
    modem.On("ATH", "\r\nOK\r\n", 0.3);
    tmp.Write("KORVA.CFG", "0,0,1,0,0,0,0,0,0,0\r\n");
    std::vector<std::string> names;
    for (int k = 0; k < 30; ++k) names.push_back("Person " + std::to_string(k * 7 % 30));
    tmp.Write("PHONE.DIR", testing::DirectoryWith(names));
    tmp.Write("OTHER.DIR", testing::DirectoryWith({"Other One", "Other Two"}));
  }

  // The main menu is up, with nothing over it.
  bool InMainMenu() const {
    const std::vector<std::string> items = MainMenuItems();
    return os.Text(8, 3, 32).find("Select a Function") != std::string::npos &&
           os.Text(10, 2, static_cast<int>(items.front().size())) == items.front() &&
           os.Text(QuitRow(), 2, 17) == "QUIT THIS PROGRAM";
  }

  // The screen's rows, one line each, looked at once after each event.
  std::string screenText;

  void NoteScreen() {
    screenText.assign(kScreenRows * (kScreenCols + 1), '\n');
    const auto& cells = os.screen.image.cells;
    for (size_t i = 0; i < cells.size(); ++i)
      screenText[i + i / kScreenCols] = static_cast<char>(cells[i].ch);
    for (const auto& [screen, text] : kMarks) {
      if (screenText.find(text) != std::string::npos) {
        screensSeen.insert(screen);
        ++screenCounts[screen];
      }
    }
  }

  std::string OpenDirectoryHostPath() {
    std::string host;
    if (MapName(os, p.start.DirPath + p.start.DirName + ".DIR", host) != 0) return "";
    return host;
  }

  // The file on disk against the entries in memory.
  void CompareWithProgram(const std::string& when) {
    SCOPED_TRACE(when);
    const std::string path = OpenDirectoryHostPath();
    ASSERT_FALSE(path.empty()) << p.start.DirPath + p.start.DirName;
    const std::string bytes = ReadHostFile(path);
    const std::string fault = WholeDirectoryFault(bytes);
    ASSERT_EQ(fault, "") << path;
    const long records = static_cast<long>(bytes.size() / kRecordSize);
    const DirectoryState& dir = p.dir;
    ASSERT_EQ(records, std::max<long>(dir.RecordCount, dir.FileRecords)) << path;
    for (int k = 1; k < dir.RecordCount; ++k) {
      const Record want = EncodeEntry(dir.Entries[static_cast<size_t>(k)]);
      const std::string got = bytes.substr(static_cast<size_t>(k) * kRecordSize, kRecordSize);
      ASSERT_EQ(got, std::string(want.begin(), want.end())) << "record " << k + 1 << " of " << path;
    }
    // The name list shows every entry once.
    std::vector<int> recNos;
    for (int k = 1; k < dir.RecordCount; ++k)
      recNos.push_back(dir.SortIndex[static_cast<size_t>(k)].RecNo);
    std::sort(recNos.begin(), recNos.end());
    for (int k = 1; k < dir.RecordCount; ++k) ASSERT_EQ(recNos[static_cast<size_t>(k - 1)], k + 1);
  }

  // Every directory file and every copy a save left behind is whole.
  void CheckFilesLeft(const std::string& when) {
    SCOPED_TRACE(when);
    for (const auto& f : std::filesystem::directory_iterator(tmp.path())) {
      std::string ext = f.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
      if (ext != ".DIR" && ext != ".BAK" && ext != ".$$$") continue;
      EXPECT_EQ(WholeDirectoryFault(ReadHostFile(f.path().string())), "") << f.path();
    }
  }

  // The entries the program holds, their number at the last idle wait. A load
  // (after an edit, a deletion, a new choice of the same file) must read back
  // exactly what the program held, less the entry it deleted.
  std::string loadedPath;  // the file whose entries the program holds
  int heldCount = 0;
  size_t heldRenames = 0;
  long loadsChecked = 0;

  std::string HeldPath() const { return p.start.DirPath + p.start.DirName; }

  std::string lastScreen;  // as text, at the last idle wait looked at
  void NoteHeld() {
    lastScreen = screenText;
    heldCount = p.dir.RecordCount;
    heldRenames = std::count(os.fileOps.begin(), os.fileOps.end(), RenameOntoDirectory());
  }
  std::string RenameOntoDirectory() {
    std::string host;
    MapName(os, HeldPath() + ".DIR", host);
    const std::string name = std::filesystem::path(host).filename().string();
    return "rename " + name.substr(0, name.size() - 4) + ".$$$ " + name;
  }

  // The names of the records of `a` that `b` lacks.
  static std::string NamesOf(const std::multiset<std::string>& a,
                             const std::multiset<std::string>& b) {
    std::vector<std::string> only;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
    std::string names;
    for (const std::string& r : only) names += "\"" + r.substr(0, kFieldSize) + "\" ";
    return names;
  }

  static std::multiset<std::string> Encoded(const DirectoryState& dir, int count) {
    std::multiset<std::string> records;
    for (int k = 1; k < count && k < static_cast<int>(dir.Entries.size()); ++k) {
      const Record r = EncodeEntry(dir.Entries[static_cast<size_t>(k)]);
      records.emplace(r.begin(), r.end());
    }
    return records;
  }

  void AtLoad() {
    if (os.Row(25).find("records - - please wait") == std::string::npos) return;
    // Memory holds the file loaded last; a load of another one reads anew.
    const bool sameFile = !loadedPath.empty() && loadedPath == HeldPath();
    loadedPath = HeldPath();
    if (!sameFile) return;
    // An entry restored just before the load was added with no idle wait
    // after it: the file's count counts it. An entry the file lacks beyond
    // those held shows as a blank one expected.
    std::multiset<std::string> expected =
        Encoded(p.dir, std::max<int>(heldCount, p.dir.RecordCount));
    const size_t renames = std::count(os.fileOps.begin(), os.fileOps.end(), RenameOntoDirectory());
    if (renames > heldRenames) {  // the file was rewritten without the entry last deleted
      const Record r = EncodeEntry(p.deleted.slots[static_cast<size_t>(p.deleted.DeletedCount)]);
      const auto it = expected.find(std::string(r.begin(), r.end()));
      if (it != expected.end()) expected.erase(it);
    }
    const std::string before = lastScreen;
    const int countAtLoad = p.dir.RecordCount, held = heldCount;
    const bool rewritten = renames > heldRenames;
    os.afterLoad = [this, expected, before, countAtLoad, held, rewritten] {
      // Another load since (of a file named anew without a blip) is not this one.
      if (p.dir.RecordCount != countAtLoad) return;
      ++loadsChecked;
      const std::multiset<std::string> got = Encoded(p.dir, p.dir.RecordCount);
      if (got == expected) return;
      ADD_FAILURE() << "entries read back from " << HeldPath() << " after event " << os.eventsGiven
                    << ": lost " << NamesOf(expected, got) << "; gained " << NamesOf(got, expected)
                    << " (records held " << held << ", in the file " << countAtLoad
                    << (rewritten ? ", after a deletion" : "") << "); the screen before:\n"
                    << before;
    };
  }

  void AtUserWait() {
    NoteScreen();
    NoteHeld();
    if (InMainMenu() && os.eventsGiven - lastCheckpoint >= 200) {
      lastCheckpoint = os.eventsGiven;
      ++checkpoints;
      CompareWithProgram("main menu after event " + std::to_string(os.eventsGiven));
      if (::testing::Test::HasFatalFailure()) throw MonkeyHang{"stopped at the first wrong file"};
    }
    os.inMainMenu = InMainMenu();
    os.quitHighlighted = os.inMainMenu && os.Attr(QuitRow(), 3) == 0x71;
    os.inUpdateMenu = screenText.find("DIRECTORY UPDATE") != std::string::npos;
    os.inEditor = screenText.find("ENTER OR EDIT ENTRY") != std::string::npos;
    os.inChooseList = screenText.find("Select a Directory") != std::string::npos;
    ++screenCounts[os.inMainMenu ? "main menu" : "other"];
    if (os.eventsLeft == 0 && os.inMainMenu) os.stop = true;
  }

  // A load is seen by its blip: the settings file keeps sound on at each
  // start, whatever the setup screen saved.
  void KeepSoundOn() {
    std::string cfg = tmp.Read("KORVA.CFG");
    size_t comma = cfg.find(',');
    if (comma != std::string::npos) comma = cfg.find(',', comma + 1);
    if (comma == std::string::npos || comma + 1 >= cfg.size() || cfg[comma + 1] == ',') return;
    const size_t end = cfg.find_first_of(",\r\n", comma + 1);
    cfg.replace(comma + 1, end - comma - 1, "1");
    tmp.Write("KORVA.CFG", cfg);
  }

  // One run of the program until it ends; false when it must not go on.
  bool RunOnce() {
    ++starts;
    KeepSoundOn();
    os.launchFlag = -1;
    os.args = {"PHONE"};
    try {
      RunMainProgram(p);
    } catch (const testing::ScriptEnded&) {
      return false;
    } catch (const testing::ProgramExited& e) {
      EXPECT_EQ(e.status, 0) << "after event " << os.eventsGiven;
      return e.status == 0;
    } catch (const testing::ProgramReplaced&) {
      return true;  // handed over to the launcher: start again
    } catch (const testing::ProgramFailed& e) {
      ADD_FAILURE() << "failed with error " << e.number << " (" << e.description << ") after event "
                    << os.eventsGiven;
      return false;
    } catch (const MonkeyHang& h) {
      if (!HasFatalFailure())
        ADD_FAILURE() << "hung after event " << os.eventsGiven << ": " << h.what;
      return false;
    }
    return false;
  }
};

TEST_F(Monkey, RandomInputLosesNoRecordAndEndsNowhereItShouldNot) {
  const long events = NumberFromEnv("KORVA_MONKEY_EVENTS", kDefaultEvents);
  SCOPED_TRACE("KORVA_MONKEY_SEED=" + std::to_string(seed));
  os.eventsLeft = events;
  os.atUserWait = [this] { AtUserWait(); };
  os.onPlay = [this] { AtLoad(); };
  os.onStart = [this] { loadedPath.clear(); };
  while (RunOnce() && !os.stop) {
    CheckFilesLeft("after the program ended at event " + std::to_string(os.eventsGiven));
  }
  os.atUserWait = nullptr;
  os.onPlay = nullptr;
  os.onStart = nullptr;
  os.afterLoad = nullptr;
  os.DropScript();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(os.eventsGiven, events);
  CheckFilesLeft("at the end");
  ASSERT_TRUE(os.stop) << "Esc, the right button and Enter did not lead back to the main menu:"
                       << os.Picture(1, 1, 25, 80);
  CompareWithProgram("at the end, in the main menu");
  const long rewrites =
      std::count_if(os.fileOps.begin(), os.fileOps.end(),
                    [](const std::string& op) { return op.starts_with("rename"); });
  std::ostringstream seen;
  for (const auto& [s, n] : screenCounts) seen << s << " " << n << "; ";
  std::cout << "[ monkey   ] " << events << " events, seed " << seed << ", " << starts
            << " starts, " << checkpoints << " checks of the file, " << loadsChecked
            << " loads checked, " << rewrites << " rewrites, " << p.dir.RecordCount - 1
            << " entries at the end; screens: " << seen.str() << "\n";
  if (events >= kDefaultEvents) {
    EXPECT_EQ(screensSeen.size(), kMarks.size()) << seen.str();
  }
}

}  // namespace
}  // namespace korva
