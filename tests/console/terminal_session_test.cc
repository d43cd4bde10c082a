// The built program in a real terminal: a tmux pane of 80 x 25 with a shell,
// keys typed as a person types them, and the pane read back with its colours.
// Checks what the person sees (the screens at their rows and columns, in
// their colours), the keys that edit a line, and that every way the program
// ends leaves the shell with a usable terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/menu_rows.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kestrel {
namespace {

using testing::kMenuRows;
using testing::PaneCell;
using testing::PaneView;
using testing::RunCommand;
using testing::TempDir;
using testing::TmuxSession;

constexpr int kWidth = 80;
constexpr int kHeight = 25;

const std::string kNamePrompt = "name microdrive cartridge? (name only,no extention)";
const int kNamePromptLength = static_cast<int>(kNamePrompt.size());

// Foreground, background and other attributes of a cell, as SGR numbers.
using Colours = std::tuple<int, int, unsigned>;
constexpr Colours kLightGreenOnBlack{92, 40, 0};
constexpr Colours kLightGreyOnBlack{37, 40, 0};
constexpr Colours kTerminalDefault{39, 49, 0};

// The distinct colours of the cells of `row` from column `first` up to, not
// including, `end`.
std::set<Colours> ColoursOf(const std::vector<std::vector<PaneCell>>& cells, int row, int first,
                            int end) {
  std::set<Colours> colours;
  if (row < 0 || row >= static_cast<int>(cells.size())) return {{-1, -1, 0}};
  for (int c = first; c < end && c < static_cast<int>(cells[row].size()); ++c) {
    const PaneCell& cell = cells[row][c];
    colours.insert({cell.foreground, cell.background, cell.attributes});
  }
  return colours;
}

bool RowsFrom(const PaneView& view, int first, const std::vector<std::string>& rows) {
  if (first + rows.size() > view.rows.size()) return false;
  return std::equal(rows.begin(), rows.end(), view.rows.begin() + first);
}

bool EmptyFrom(const PaneView& view, int first) {
  return RowsFrom(view, first, std::vector<std::string>(view.rows.size() - first));
}

bool CursorAt(const PaneView& view, int row, int column) {
  return view.cursor_row == row && view.cursor_column == column;
}

// The menu as drawn, waiting for the choice at the start of row 18.
bool ShowsMenu(const PaneView& view) {
  return RowsFrom(view, 0, kMenuRows) && EmptyFrom(view, 18) && CursorAt(view, 18, 0);
}

// The name prompt alone on a cleared screen, followed by `typed`.
bool ShowsNamePrompt(const PaneView& view, std::string_view typed = "") {
  return view.rows[0] == kNamePrompt + std::string(typed) && EmptyFrom(view, 1) &&
         CursorAt(view, 0, kNamePromptLength + static_cast<int>(typed.size()));
}

// The line the shell prints after the program, then its prompt with the
// cursor after it.
bool ShowsStatusLineThenPrompt(const PaneView& view, std::string_view line) {
  const int status = view.FindRow(line);
  return status >= 0 && view.FindRow(TmuxSession::kPrompt, status + 1) == status + 1 &&
         CursorAt(view, status + 1, static_cast<int>(TmuxSession::kPrompt.size()) + 1);
}

bool ShowsStatusThenPrompt(const PaneView& view) {
  return ShowsStatusLineThenPrompt(view, "status=0");
}

class TerminalSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxSession::Installed())
        << "tmux is not installed: these tests drive the program in a real terminal made "
           "by tmux; install the Debian package tmux (apt-get install tmux)";
    const std::string tool =
        (std::filesystem::path(KESTREL_BINARY).parent_path() / "make_cartridge").string();
    const testing::CommandOutcome made = RunCommand({tool, "demo", folder_.PathOf("demo.mdr")});
    ASSERT_EQ(made.exit_status, 0) << tool << " (build the make_cartridge target): " << made.errors;
    const std::string problem = session_.Start(folder_.path(), kWidth, kHeight);
    ASSERT_EQ(problem, "");
  }

  // Waits until `ready` holds for the pane; when it never does, fails with
  // `what` and the screen. The view seen last is kept in view_.
  [[nodiscard]] bool Await(std::string_view what,
                           const std::function<bool(const PaneView&)>& ready) {
    const TmuxSession::Waited waited = session_.WaitFor(ready);
    view_ = waited.view;
    if (!waited.met) {
      ADD_FAILURE() << "waited in vain for " << what << "; the screen:\n" << view_.Dump();
    }
    return waited.met;
  }

  // Runs the program from the shell, which then prints its exit status, and
  // waits for the menu.
  void StartProgram() {
    session_.TypeLine("'" + std::string(KESTREL_BINARY) + "'; echo \"status=$?\"");
    ASSERT_TRUE(Await("the menu", ShowsMenu));
  }

  void ChooseFromMenu(std::string_view choice) {
    session_.TypeLine(choice);
    ASSERT_TRUE(Await("the name prompt", [](const PaneView& v) { return ShowsNamePrompt(v); }));
  }

  // The program has ended with exit status `status` and handed the terminal back:
  // the shell's lines in the terminal's own colours, the input mode the shell
  // had (line editing, echo, signal keys, CR to NL, flow control), and the
  // shell answering a command.
  void ExpectTerminalHandedBack(int exit_status = 0) {
    const std::string line = "status=" + std::to_string(exit_status);
    ASSERT_TRUE(Await(line + " and the shell's prompt",
                      [&](const PaneView& v) { return ShowsStatusLineThenPrompt(v, line); }));
    const int status = view_.FindRow(line);
    const auto cells = session_.Cells();
    EXPECT_EQ(ColoursOf(cells, status, 0, 8), std::set<Colours>{kTerminalDefault})
        << "the shell's output is drawn in colours the program left behind";
    EXPECT_EQ(ColoursOf(cells, status + 1, 0, 8), std::set<Colours>{kTerminalDefault})
        << "the prompt is drawn in colours the program left behind";

    // The answer begins with the row of the line speed and ends with "hi".
    const std::string command = "stty -a; echo hi";
    session_.TypeLine(command);
    auto answer_start = [](const PaneView& v) {
      for (size_t r = 1; r < v.rows.size(); ++r) {
        if (v.rows[r].starts_with("speed ")) return static_cast<int>(r);
      }
      return -1;
    };
    ASSERT_TRUE(Await("the answer to " + command, [&](const PaneView& v) {
      const int start = answer_start(v);
      const int hi = v.FindRow("hi", start);
      return start > 0 && hi > 0 && v.FindRow(TmuxSession::kPrompt, hi + 1) == hi + 1;
    }));
    const int start = answer_start(view_);
    EXPECT_EQ(view_.rows[start - 1], std::string(TmuxSession::kPrompt) + " " + command)
        << "the typed command was not shown";
    std::set<std::string> settings;
    for (int r = start; view_.rows[r] != "hi"; ++r) {
      std::istringstream words(view_.rows[r]);
      for (std::string word; words >> word;) {
        if (word.back() == ';') word.pop_back();
        settings.insert(word);
      }
    }
    std::vector<std::string> off;
    for (const char* setting : {"icanon", "echo", "isig", "iexten", "icrnl", "ixon"}) {
      if (!settings.contains(setting)) off.push_back(setting);
    }
    EXPECT_EQ(off, std::vector<std::string>{}) << "input settings left off by the program:\n"
                                               << view_.Dump();
  }

  TempDir folder_;
  TmuxSession session_;
  PaneView view_;
};

TEST_F(TerminalSessionTest, MenuAndInformationScreensInLightGreenOnBlack) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  auto cells = session_.Cells();
  ASSERT_EQ(cells.size(), static_cast<size_t>(kHeight));
  for (int r = 0; r < kHeight; ++r) {
    ASSERT_EQ(cells[r].size(), static_cast<size_t>(kWidth)) << "row " << r;
    EXPECT_EQ(ColoursOf(cells, r, 0, kWidth), std::set<Colours>{kLightGreenOnBlack}) << "row " << r;
  }

  session_.TypeLine("4");
  const std::vector<std::string> information = {
      "",
      "author: the KESTREL developers",
      "contact: see README.md of the KESTREL project",
      "download page: the KESTREL project repository",
      "",
      " press a key",
  };
  ASSERT_TRUE(Await("the information screen", [&](const PaneView& v) {
    return RowsFrom(v, 0, information) && EmptyFrom(v, 6) && CursorAt(v, 5, 12);
  }));
  cells = session_.Cells();
  for (int r = 0; r < kHeight; ++r) {
    EXPECT_EQ(ColoursOf(cells, r, 0, kWidth), std::set<Colours>{kLightGreenOnBlack}) << "row " << r;
  }

  // Whatever line is typed leads back to the menu; the keys show as typed.
  session_.Type("any line, 12");
  ASSERT_TRUE(Await("the typed line", [](const PaneView& v) {
    return v.rows[5] == " press a keyany line, 12" && CursorAt(v, 5, 24);
  }));
  session_.SendKeys({"Enter"});
  ASSERT_TRUE(Await("the menu again", ShowsMenu));

  session_.TypeLine("x");
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalHandedBack());
  EXPECT_EQ(folder_.List(), std::vector<std::string>{"demo.mdr"});
}

// Ctrl+Z as the shell sends it (SIGTSTP): the shell gets its terminal back
// while the program is stopped, and after fg the program has its raw keys
// and its whole screen again.
TEST_F(TerminalSessionTest, SuspendAndResumeHandTheTerminalBackAndTakeItAgain) {
  session_.TypeLine("'" + std::string(KESTREL_BINARY) + "'");
  ASSERT_TRUE(Await("the menu", ShowsMenu));
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("1"));
  session_.Type("de");
  ASSERT_TRUE(Await("the typed name", [](const PaneView& v) { return ShowsNamePrompt(v, "de"); }));

  const std::string shell = session_.Display("#{pane_pid}");
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  int program = 0;
  ASSERT_TRUE(children >> program) << "no program running under the shell " << shell;
  ASSERT_EQ(::kill(program, SIGTSTP), 0);
  ASSERT_TRUE(Await("the shell's report of the stop", [](const PaneView& v) {
    for (const std::string& row : v.rows) {
      if (row.find("Stopped") != std::string::npos) return true;
    }
    return false;
  }));
  // The shell works in its own mode: its echo and line editing are back.
  session_.TypeLine("echo cooked");
  ASSERT_TRUE(
      Await("the shell's answer", [](const PaneView& v) { return v.FindRow("cooked") >= 0; }));

  session_.TypeLine("fg");
  ASSERT_TRUE(
      Await("the whole screen again", [](const PaneView& v) { return ShowsNamePrompt(v, "de"); }));
  session_.Type("mo");
  ASSERT_TRUE(
      Await("keys taken raw", [](const PaneView& v) { return ShowsNamePrompt(v, "demo"); }));
  session_.SendKeys({"Enter"});
  ASSERT_TRUE(
      Await("the end of the run", [](const PaneView& v) { return v.FindRow("DONE!") >= 0; }));
  session_.SendKeys({"Enter"});
  ASSERT_TRUE(Await("the shell's prompt", [](const PaneView& v) {
    return v.FindRow(TmuxSession::kPrompt, v.FindRow("DONE!")) > 0;
  }));
  EXPECT_TRUE(folder_.Exists("catalog.txt"));
}

TEST_F(TerminalSessionTest, NamePromptAskedAgainOnEmptyLines) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("1"));

  // A line whose first item is empty: the screen is cleared and the prompt
  // shown again.
  session_.Type(",ignored");
  ASSERT_TRUE(
      Await("the typed line", [](const PaneView& v) { return ShowsNamePrompt(v, ",ignored"); }));
  session_.SendKeys({"Enter"});
  ASSERT_TRUE(Await("the prompt again", [](const PaneView& v) { return ShowsNamePrompt(v); }));

  // An empty line and a line of blanks ask again too: a name taken from
  // either would end the run with a missing image.
  session_.SendKeys({"Enter"});
  session_.TypeLine("   ");
  session_.Type("z");
  ASSERT_TRUE(
      Await("the prompt asking again", [](const PaneView& v) { return ShowsNamePrompt(v, "z"); }));
  EXPECT_EQ(folder_.List(), std::vector<std::string>{"demo.mdr"});
}

TEST_F(TerminalSessionTest, BackspaceLeftArrowAndEscEditTheName) {
  // A step is a key sent by its tmux name, or text typed; then the line shown.
  struct Step {
    std::string key;
    std::string text;
    std::string shown;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"Backspace", {{"", "demx", "demx"}, {"BSpace", "", "dem"}, {"", "o", "demo"}}},
      {"Left arrow",
       {{"", "dexx", "dexx"}, {"Left", "", "dex"}, {"Left", "", "de"}, {"", "mo", "demo"}}},
      // Esc alone: the next key comes only once the program has taken it as
      // Esc and cleared the line, so that the two are not read as Alt+key.
      {"Esc", {{"", "zzz", "zzz"}, {"Escape", "", ""}, {"", "demo", "demo"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.PathOf("catalog.txt"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("1"));
    for (const Step& step : c.steps) {
      if (step.key.empty()) {
        session_.Type(step.text);
      } else {
        session_.SendKeys({step.key});
      }
      ASSERT_TRUE(Await("the line \"" + step.shown + "\"",
                        [&](const PaneView& v) { return ShowsNamePrompt(v, step.shown); }));
    }
    session_.SendKeys({"Enter"});
    ASSERT_TRUE(Await("DONE!", [](const PaneView& v) { return v.FindRow("DONE!") > 0; }));
    ASSERT_TRUE(folder_.Exists("catalog.txt")) << "the catalogue of demo.mdr was not made";
    const std::string catalogue = folder_.Read("catalog.txt");
    EXPECT_EQ(catalogue.substr(0, catalogue.find('\n') + 1), "NAME CARTRIDGE: *KESTREL   *\r\n");
    session_.SendKeys({"Enter"});
    ASSERT_TRUE(Await("status=0 and the shell's prompt", ShowsStatusThenPrompt));
  }
}

TEST_F(TerminalSessionTest, ConversionWithSyntaxRemovalRunsToDoneAndHandsTheTerminalBack) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("3"));
  session_.TypeLine("demo");
  const std::vector<std::string> run = {
      kNamePrompt + "demo",
      "name  1: code",
      "name  2: numbers",
      "name  3: names",
      "name  4: notes",
      "name  5: screen",
      "name  6: extra",
      "changes=  0",
      "name  7: run",
      "changes=  7",
      "",
      "DONE!",
  };
  ASSERT_TRUE(Await("the run to DONE!", [&](const PaneView& v) {
    return RowsFrom(v, 0, run) && EmptyFrom(v, 12) && CursorAt(v, 12, 0);
  }));
  const auto cells = session_.Cells();
  for (int r = 0; r < kHeight; ++r) {
    EXPECT_EQ(ColoursOf(cells, r, 0, kWidth), std::set<Colours>{kLightGreenOnBlack}) << "row " << r;
  }

  session_.SendKeys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalHandedBack());
  EXPECT_EQ(folder_.List(),
            (std::vector<std::string>{"catalog.txt", "demo.mdr", "tap&data", "tape.tap"}));
  std::vector<std::string> extracted;
  std::string tapes;
  for (int n = 1; n <= 7; ++n) {
    extracted.push_back("FILE " + std::to_string(n) + ".txt");
    extracted.push_back("tap " + std::to_string(n) + ".tap");
    tapes += folder_.Read("tap&data/tap " + std::to_string(n) + ".tap");
  }
  std::sort(extracted.begin(), extracted.end());
  EXPECT_EQ(folder_.List("tap&data"), extracted);
  EXPECT_EQ(folder_.Read("tape.tap"), tapes) << "tape.tap is not the files' tapes in turn";
}

TEST_F(TerminalSessionTest, CtrlCEndsTheProgramAtTheMenuAndAtTheNamePrompt) {
  for (const char* choice : {"", "1"}) {
    SCOPED_TRACE(*choice == 0 ? "at the menu" : "at the name prompt");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (*choice != 0) {
      ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(choice));
      session_.Type("dem");
      ASSERT_TRUE(
          Await("the typed name", [](const PaneView& v) { return ShowsNamePrompt(v, "dem"); }));
    }
    session_.SendKeys({"C-c"});
    ASSERT_NO_FATAL_FAILURE(ExpectTerminalHandedBack());
    EXPECT_EQ(folder_.List(), std::vector<std::string>{"demo.mdr"});
  }
}

TEST_F(TerminalSessionTest, FailureLineInLightGreyThenTheShell) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("1"));
  session_.TypeLine("nosuch");
  const std::string failure = "Error 53  at pgm-ctr: 2101";
  ASSERT_TRUE(Await("the failure line", [&](const PaneView& v) {
    // A failure stop exits with status 1.
    return RowsFrom(v, 0, {kNamePrompt + "nosuch", "", failure}) &&
           ShowsStatusLineThenPrompt(v, "status=1") && v.FindRow("status=1") == 3;
  }));
  const auto cells = session_.Cells();
  EXPECT_EQ(ColoursOf(cells, 0, 0, kNamePromptLength + 6), std::set<Colours>{kLightGreenOnBlack});
  EXPECT_EQ(ColoursOf(cells, 2, 0, static_cast<int>(failure.size())),
            std::set<Colours>{kLightGreyOnBlack});
  ASSERT_NO_FATAL_FAILURE(ExpectTerminalHandedBack(1));
  EXPECT_EQ(folder_.List(), std::vector<std::string>{"demo.mdr"});
}

}  // namespace
}  // namespace kestrel
