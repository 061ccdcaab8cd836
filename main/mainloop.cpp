// The main loop: choose a directory file when none is named, open and load it,
// then the main menu, whose choices are carried out and come back to it; the
// "SELECT A NUMBER" list picks the selected entry.
#include "main/mainloop.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "calls/calltimer.h"
#include "directory/choosedir.h"
#include "directory/dirupdate.h"
#include "directory/loaddir.h"
#include "directory/search.h"
#include "main/quit.h"
#include "main/startup.h"
#include "modem/dial.h"
#include "modem/editprefixes.h"
#include "setup/setupscreen.h"
#include "ui/beeps.h"
#include "ui/clock.h"
#include "ui/console.h"
#include "ui/menutable.h"
#include "ui/msgbox.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"
#include "utilities/utilmenu.h"

namespace korva {

namespace {

// A directory file another program holds the lock of is only browsed here.
constexpr const char* kBrowseOnlyMessage =
    "Directory in use by another program: it can be browsed but not changed";
constexpr const char* kUpdateRefusedMessage =
    " Directory in use by another program: changes are not possible now ";

// Where the loop goes next.
enum class Stage { Choose, Load, MenuFull, MenuAfterBrowse, MenuList, Browse, TryAgain };

// What a menu item does; it tells where the loop goes next.
using MenuAction = Stage (*)(Program&);

constexpr int kWidestListTitle = 78;  // a list window fits the screen with its frame

std::string ListTitle(const std::string& title) {
  // A title too wide for the screen keeps its first part; one shorter than 32
  // columns is centred in them.
  std::string t = title.substr(0, kWidestListTitle);
  const int q = std::max<int>(0, (32 - static_cast<int>(t.size())) / 2);
  return std::string(q, ' ') + t + std::string(q, ' ');
}

int32_t BlankAfter(const Program& p) {
  return 300 * static_cast<int32_t>(p.settings.ScreenBlanking);
}

void ShowPanel(Program& p) {
  ShowSelection(p.ui, p.dir, p.deleted, p.selection, PrefixLetters::Expanded);
}

// "Drive ... not ready" until the user picks one of its two rows; true for
// "Try again".
bool DriveNotReadyBox(Program& p) {
  Ui& ui = p.ui;
  const std::array<std::string, 2> items = {"Try again", "Quit"};
  int16_t choice = 0;
  while (choice == 0) {
    ShowMainScreen(ui);
    ErrorBeep(ui);
    ShowMessage(ui, "Drive " + p.start.DirPath + " not ready");
    choice = PopList(ui, items,
                     {.title = "SELECT",
                      .fore = p.palette.DataFore,
                      .back = p.palette.DirFore,
                      .shadow = true,
                      .clockRow = 3})
                 .item;
  }
  if (choice == 1) return true;
  SetColour(ui, p.start.SavedForeground, p.start.SavedBackground);
  ClearScreen(ui);
  EndProgram(p.os, 0, {});
}

Stage ChooseStage(Program& p) {
  StartupValues& s = p.start;
  while (s.DirName.empty()) {
    p.trap.ErrCode = 0;
    const ChoiceEnd end = ChooseDirectory(p.ui, p.dir, s.DirPath, s.DirName);
    if (end == ChoiceEnd::Quit) QuitProgram(p);
    if (end == ChoiceEnd::DriveNotReady && DriveNotReadyBox(p)) return Stage::TryAgain;
  }
  SplitFileName(s.DirName, s.DirPath);
  return Stage::Load;
}

Stage LoadStage(Program& p) {
  Ui& ui = p.ui;
  p.loop.LoadStatus = 0;
  p.dir.SelectedEntry = 0;
  p.loop.LoadStatus = OpenDirectoryFile(ui, p.dir, p.start.DirPath + p.start.DirName + ".DIR");
  if (p.loop.LoadStatus != 0) {
    std::string message = "Requested directory file not found or a bad path " + p.start.DirPath;
    message = message.substr(0, 70);
    if (p.loop.LoadStatus == err::NotDirectoryFile) message = "Not a valid directory file";
    ShowMessage(ui, message);
    ErrorBeep(ui);
    WaitOrEscape(ui, 3);
    StackUnsavedEntry(ui, p.dir, p.deleted);
    p.start.DirName.clear();
    return Stage::Choose;
  }
  LoadDirectory(ui, p.dir);
  if (!p.dir.Unsaved.held) return Stage::MenuFull;
  // Read again because another program had changed it: the entry that could
  // not be saved then is offered again.
  OfferUnsavedEntry(ui, p.dir, p.deleted, p.selection);
  return p.dir.SelectedEntry != 0 ? Stage::Load : Stage::MenuFull;
}

// Steps of the full redraw after the main screen: messages, dial command,
// palette, the panel.
void MenuRedraw(Program& p) {
  Ui& ui = p.ui;
  ShowMessage(ui, "Make selection using cursor keys & press ENTER or use mouse");
  p.start.DialCommand[3] = p.settings.ToneDialing != 0 ? 'T' : 'P';
  ChoosePalette(p.palette, p.start.ColourDisplay, p.settings);
  if (p.modem.ModemPort == 0) {
    ShowMessage(ui, "No modem connected..Program can be used as a phone directory only");
    WaitOrEscape(ui, 2);
  }
  if (p.dir.ChangedBehind) ShowMessage(ui, kChangedBehindMessage);
  p.dir.ChangedBehind = false;
  if (p.dir.BrowseOnly) ShowMessage(ui, kBrowseOnlyMessage);
  if (p.dir.SelectedEntry != 0) ShowPanel(p);
}

void PrintDateLine(Program& p) {
  ShowCursor(p.ui, false);
  SetColour(p.ui, 0, 7);
  Locate(p.ui, 3, 3);
  Print(p.ui, DateText(p.os.DateString()));
}

Stage BrowseStage(Program& p) {
  Ui& ui = p.ui;
  DirectoryState& dir = p.dir;
  if (dir.RecordCount < 2) return Stage::MenuFull;
  ShowMainScreen(ui);
  ShowMessage(ui, "Make selection.  ESC or right button for Main Menu");
  if (dir.SelectedEntry != 0) ShowPanel(p);
  const ListItems names = DisplayNames(dir);
  do {
    ++p.loop.BrowseRow;
    const Palette& c = p.palette;
    p.loop.BrowseRow = PopList(ui, names,
                               {.title = ListTitle(" DIRECTORY = " + p.start.DirName),
                                .rows = 10,
                                .fore = c.MenuFore,
                                .back = c.MenuBack,
                                .position = "8:2",
                                .selected = p.loop.BrowseRow,
                                .clockRow = 3,
                                .blankAfter = BlankAfter(p)})
                           .item;
    if (p.loop.BrowseRow != 0) {
      dir.SelectedEntry = static_cast<int16_t>(dir.SortIndex[p.loop.BrowseRow].RecNo - 1);
      ShowPanel(p);
    }
  } while (p.loop.BrowseRow != 0);
  return Stage::MenuAfterBrowse;
}

// Times (and logs) a call to the selected number, over the main screen with its panel.
void TimeTheCall(Program& p) {
  ShowMainScreen(p.ui);
  ShowPanel(p);
  CallTimer(p.ui, p.notes, p.start.ConfigPath, p.selection.name, p.selection.phone);
}

// After a dial: an answered call is timed; a dial command that could not be
// written means the modem is gone, and the program goes on as a directory.
void ActOnDialResult(Program& p, DialEnd end) {
  if (end == DialEnd::Answered) {
    TimeTheCall(p);
  } else if (end == DialEnd::WriteFailed) {
    p.modem.ModemPort = 0;
  }
}

DialEnd DialSelectedNumber(Program& p) {
  Selection& sel = p.selection;
  const DialRequest call{.command = p.start.DialCommand, .name = sel.name, .note = sel.note};
  return DialNumber(p.ui, p.modem, call, sel.phone).end;
}

void DialSelection(Program& p) {
  ActOnDialResult(p, DialSelectedNumber(p));
}

void NumberFromKeyboard(Program& p) {
  Selection& sel = p.selection;
  DialEnd end = DialEnd::Stopped;
  if (p.modem.ModemPort != 0) {
    EnterNumber(p.ui, sel.phone);
    sel = {"Number from Keyboard", "", "", "", sel.phone, ""};
    end = DialSelectedNumber(p);
  }
  // The typed number becomes the selected one, also for the answered call, so
  // that the panel shows (and the log takes) the number that was dialed rather
  // than an entry selected before.
  if (end != DialEnd::WriteFailed) {
    p.dir.SelectedEntry = sel.phone.empty() ? int16_t{0} : kSelectedTypedNumber;
  }
  ActOnDialResult(p, end);
}

Stage DialSelected(Program& p) {
  if (p.dir.SelectedEntry == 0) return Stage::Browse;
  if (p.modem.ModemPort != 0) DialSelection(p);
  return Stage::MenuFull;
}

Stage HangUpLine(Program& p) {
  HangUp(p.ui, p.modem);
  return Stage::MenuList;
}

Stage SelectNumber(Program&) {
  return Stage::Browse;
}

// A new search or a repeated one: the entry found becomes the selected one.
Stage Search(Program& p, bool repeatSearch) {
  if (!repeatSearch) p.finder.SearchStart = 0;
  SearchDirectory(p.ui, p.dir, p.finder, repeatSearch);
  if (p.finder.SearchStart != 0) p.dir.SelectedEntry = p.finder.SearchStart;
  return Stage::MenuFull;
}

Stage SearchTheDirectory(Program& p) {
  return Search(p, false);
}

Stage RepeatTheSearch(Program& p) {
  return Search(p, true);
}

// A selection left behind by the update menu means the file changed on disk,
// and it is loaded again.
Stage UpdateTheDirectory(Program& p) {
  // The program that held the lock when the file was opened may have let it
  // go: the lock is taken now, and a file that program changed is read again.
  if (p.dir.BrowseOnly && p.dir.file.TryLock() == 0) {
    p.dir.BrowseOnly = false;
    if (!FileUnchanged(p.ui, p.dir)) return Stage::Load;
  }
  if (p.dir.BrowseOnly) {
    ErrorBeep(p.ui);
    PressAnyKeyBox(p.ui, kUpdateRefusedMessage, 0);
    return Stage::MenuFull;
  }
  DirectoryUpdate(p.ui, p.dir, p.deleted, p.selection, p.start.DirPath + p.start.DirName);
  return p.dir.SelectedEntry != 0 ? Stage::Load : Stage::MenuFull;
}

Stage DialFromKeyboard(Program& p) {
  NumberFromKeyboard(p);
  return Stage::MenuFull;
}

Stage EditThePrefixes(Program& p) {
  EditPrefixes(p.ui, p.settings, p.start.ConfigPath + "KORVA.CFG");
  return Stage::MenuFull;
}

Stage LogThisCall(Program& p) {
  if (p.dir.SelectedEntry == 0) {
    NoNumberSelected(p.ui);
  } else {
    TimeTheCall(p);
  }
  return Stage::MenuFull;
}

Stage GetNewDirectory(Program& p) {
  p.start.DirName.clear();
  return Stage::Choose;
}

Stage Utilities(Program& p) {
  PrintContext c{p.ui, p.printing, p.dir, p.deleted, p.selection};
  UtilitiesMenu(c, p.start.ConfigPath);
  return Stage::MenuFull;
}

Stage ProgramSetup(Program& p) {
  SetupScreen(p.ui, p.modem, p.start.ColourDisplay, p.start.ConfigPath + "KORVA.CFG");
  return Stage::MenuFull;
}

[[noreturn]] Stage QuitThisProgram(Program& p) {
  QuitProgram(p);
}

// The main menu's items in the order shown. Adding an action is one row here
// and a function above.
constexpr auto kMainMenuItems = std::to_array<ListItem<MenuAction>>({
    {"DIAL SELECTED NUMBER", DialSelected},
    {"HANGUP", HangUpLine},
    {"SELECT A NUMBER", SelectNumber},
    {"SEARCH THE DIRECTORY", SearchTheDirectory},
    {"REPEAT THE SEARCH", RepeatTheSearch},
    {"UPDATE THE DIRECTORY", UpdateTheDirectory},
    {"NUMBER FROM KEYBOARD", DialFromKeyboard},
    {"EDIT PREFIXES", EditThePrefixes},
    {"LOG THIS CALL", LogThisCall},
    {"GET NEW DIRECTORY", GetNewDirectory},
    {"PROGRAM SETUP AND INFO", ProgramSetup},
    {"UTILITIES", Utilities},
    {"QUIT THIS PROGRAM", QuitThisProgram},
});

// The main menu: its look (the list highlights an item in its colours swapped)
// and its items.
struct MainMenu {
  const char* title;
  const char* position;
  bool shadow;
  int16_t Palette::*fore;
  int16_t Palette::*back;
  std::span<const ListItem<MenuAction>> entries;
};

constexpr MainMenu kMainMenu = {
    .title = " Select a Function",
    .position = "7:2",
    .shadow = true,
    .fore = &Palette::WindowFore,
    .back = &Palette::WindowBack,
    .entries = kMainMenuItems,
};

constexpr int16_t kDialSelected = ItemNumber(kMainMenuItems, "DIAL SELECTED NUMBER");
constexpr int16_t kSelectNumber = ItemNumber(kMainMenuItems, "SELECT A NUMBER");
constexpr int16_t kUpdate = ItemNumber(kMainMenuItems, "UPDATE THE DIRECTORY");
constexpr int16_t kQuit = ItemNumber(kMainMenuItems, "QUIT THIS PROGRAM");

void ChooseStartingRow(Program& p) {
  int16_t& choice = p.loop.MenuChoice;
  if (choice != kQuit) {
    choice = p.dir.SelectedEntry != 0 ? kDialSelected : kSelectNumber;
    if (p.modem.ModemPort < 1) choice = kSelectNumber;
  }
  if (p.dir.RecordCount < 2) choice = kUpdate;
}

// Carries out the chosen menu item and tells where the loop goes next.
Stage Dispatch(Program& p, int16_t choice) {
  if (choice == 0) {  // Esc or the right button
    HangUp(p.ui, p.modem);
    p.loop.MenuChoice = kQuit;
    return Stage::MenuList;
  }
  return kMainMenu.entries[static_cast<size_t>(choice - 1)].action(p);
}

int16_t ShowMainMenu(Program& p) {
  PrintDateLine(p);
  ChooseStartingRow(p);
  const MainMenu& m = kMainMenu;
  p.loop.MenuChoice = PopList(p.ui, ListOf(m.entries),
                              {.title = ListTitle(m.title),
                               .fore = p.palette.*m.fore,
                               .back = p.palette.*m.back,
                               .position = m.position,
                               .shadow = m.shadow,
                               .selected = p.loop.MenuChoice,
                               .clockRow = 3,
                               .blankAfter = BlankAfter(p)})
                          .item;
  return p.loop.MenuChoice;
}

}  // namespace

std::vector<std::string> MainMenuItems() {
  return NamesOf(kMainMenu.entries);
}

bool MainLoop(Program& p) {
  Stage stage = p.start.DirName.empty() ? Stage::Choose : Stage::Load;
  for (;;) {
    switch (stage) {
      case Stage::Choose:
        stage = ChooseStage(p);
        break;
      case Stage::Load:
        stage = LoadStage(p);
        break;
      case Stage::MenuFull:
        ShowMainScreen(p.ui);
        MenuRedraw(p);
        stage = Stage::MenuList;
        break;
      case Stage::MenuAfterBrowse:
        MenuRedraw(p);
        stage = Stage::MenuList;
        break;
      case Stage::MenuList:
        stage = Dispatch(p, ShowMainMenu(p));
        break;
      case Stage::Browse:
        stage = BrowseStage(p);
        break;
      case Stage::TryAgain:
        return true;
    }
  }
}

void RunMainProgram(Program& p) {
  // "Try again" in the drive-not-ready box starts everything afresh.
  for (;;) {
    ResetProgram(p);
    StartUp(p);
    MainLoop(p);
  }
}

}  // namespace korva
