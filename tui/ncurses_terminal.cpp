#include "tui/ncurses_terminal.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp866_glyphs.h"
#include "platform/terminal_signals.h"
#include "tui/keys.h"

namespace tui {
namespace {

// Text-mode colour numbers (blue = 1, red = 4) to curses colour numbers.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kEscDelayMs = 25;
// How long a key may follow Esc to count as Alt with that key (xterm's and
// tmux's meta sends Esc first); a lone Esc acts once this has passed.
constexpr int kMetaDelayMs = 60;

// Set while the screen is up; the exit path puts the terminal back. Never
// touched by a signal handler.
bool g_active = false;
SCREEN* g_screen = nullptr;
std::string g_restore_cursor;  // terminfo rc, sent after endwin

void Restore() {
  if (!g_active) return;
  g_active = false;
  endwin();
  // Back to where the text before the screen ended, so that what the
  // program prints next follows it on the same line.
  if (!g_restore_cursor.empty()) putp(g_restore_cursor.c_str());
  std::fflush(stdout);
  platform::StopWatchingTerminalSignals();
}

extern "C" void OnExit() { Restore(); }

// A terminfo string capability, empty when the terminal has none.
std::string StringCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Looks the terminal up without curses printing anything, and saves the
// cursor's place through terminfo while that description is current.
TerminalProblem ProbeTerminal() {
  if (!platform::StandardOutputIsTerminal()) return TerminalProblem::kNotATerminal;
  int error = 0;
  if (setupterm(nullptr, fileno(stdout), &error) != OK || error != 1)
    return TerminalProblem::kUnknownType;
  std::string save = StringCapability("sc");
  g_restore_cursor = save.empty() ? std::string() : StringCapability("rc");
  if (!g_restore_cursor.empty()) putp(save.c_str());
  std::fflush(stdout);
  del_curterm(cur_term);
  return TerminalProblem::kNone;
}

// The CP866 byte of a typed character; 0 when CP866 has none.
unsigned char Cp866Of(wint_t c) { return platform::Cp866FromUnicode(static_cast<char32_t>(c), 0); }

int DefinedKey(const char* capability) {
  char* seq = tigetstr(const_cast<char*>(capability));
  if (seq == nullptr || seq == reinterpret_cast<char*>(-1)) return 0;
  int code = key_defined(seq);
  return code > 0 ? code : 0;
}

class NcursesTerminal : public Terminal {
 public:
  NcursesTerminal();
  ~NcursesTerminal() override;

  Point Size() const override { return size_; }
  bool HasColors() const override { return has_colors_; }
  void Show(const Screen& screen) override;
  Event NextEvent() override;

 private:
  void SetUpColors();
  attr_t AttrOf(std::uint8_t attr, short* pair) const;
  bool TranslateFunctionKey(wint_t key, Event* event);
  bool TranslateChar(wint_t c, Event* event);
  Event Resized();

  Point size_;
  bool has_colors_ = false;
  bool full_colors_ = false;
  int ctrl_pgdn_ = 0, ctrl_pgup_ = 0, ctrl_left_ = 0, ctrl_right_ = 0;
};

NcursesTerminal::NcursesTerminal() {
  std::setlocale(LC_ALL, "");
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");  // the C locale's console is UTF-8 too
  // Before the screen starts, so that curses leaves these signals to us
  // and installs no handlers of its own.
  platform::WatchTerminalSignals();
  g_screen = newterm(nullptr, stdout, stdin);
  set_term(g_screen);
  g_active = true;
  std::atexit(OnExit);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  typeahead(-1);  // every update whole, even with keys waiting
  set_escdelay(kEscDelayMs);
  curs_set(0);
  mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  SetUpColors();
  size_ = Point{getmaxx(stdscr), getmaxy(stdscr)};
  ctrl_pgdn_ = DefinedKey("kNXT5");
  ctrl_pgup_ = DefinedKey("kPRV5");
  ctrl_left_ = DefinedKey("kLFT5");
  ctrl_right_ = DefinedKey("kRIT5");
}

NcursesTerminal::~NcursesTerminal() {
  Restore();
  delscreen(g_screen);
  g_screen = nullptr;
}

void NcursesTerminal::SetUpColors() {
  has_colors_ = has_colors();
  if (!has_colors_) return;
  start_color();
  full_colors_ = COLORS >= 16 && COLOR_PAIRS > 256;
  if (full_colors_) {
    for (int a = 0; a < 256; ++a) {
      auto fg = static_cast<short>(kCursesColor[a & 7] + ((a & 8) != 0 ? 8 : 0));
      auto bg = static_cast<short>(kCursesColor[(a >> 4) & 7] + ((a & 0x80) != 0 ? 8 : 0));
      init_pair(static_cast<short>(a + 1), fg, bg);
    }
  } else if (COLOR_PAIRS > 64) {
    for (int a = 0; a < 64; ++a)
      init_pair(static_cast<short>(a + 1), kCursesColor[a & 7], kCursesColor[a >> 3]);
  }
}

// Without 16 colours the bright foregrounds are shown bold. Without any,
// as the monochrome adapter showed its attributes: a background is
// reverse video, a blue foreground is underlined.
attr_t NcursesTerminal::AttrOf(std::uint8_t attr, short* pair) const {
  if (!has_colors_) {
    *pair = 0;
    attr_t shown = (attr & 8) != 0 ? A_BOLD : A_NORMAL;
    if ((attr & 0x70) != 0) shown |= A_REVERSE;
    if ((attr & 7) == 1) shown |= A_UNDERLINE;
    return shown;
  }
  if (full_colors_) {
    *pair = static_cast<short>(attr + 1);
    return A_NORMAL;
  }
  *pair = static_cast<short>(COLOR_PAIRS > 64 ? 1 + (attr & 7) + ((attr >> 4) & 7) * 8 : 0);
  return (attr & 8) != 0 ? A_BOLD : A_NORMAL;
}

void NcursesTerminal::Show(const Screen& screen) {
  platform::HoldTerminalSignals();
  for (int y = 0; y < screen.Height() && y < size_.Y; ++y) {
    for (int x = 0; x < screen.Width() && x < size_.X; ++x) {
      Cell cell = screen.At(x, y);
      wchar_t text[2] = {static_cast<wchar_t>(platform::kCp866Glyphs[cell.Char]), 0};
      short pair = 0;
      attr_t attrs = AttrOf(cell.Attr, &pair);
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, nullptr);
      mvadd_wch(y, x, &cc);  // the bottom-right cell reports an error yet is written
    }
  }
  if (screen.CursorVisible) {
    curs_set(1);
    move(screen.Cursor.Y, screen.Cursor.X);
  } else {
    curs_set(0);
  }
  refresh();
  platform::ReleaseTerminalSignals();
}

bool NcursesTerminal::TranslateFunctionKey(wint_t key, Event* event) {
  struct KeyMap {
    int Curses;
    std::uint16_t Code;
  };
  static constexpr KeyMap kKeys[] = {
      {KEY_UP, kbUp},          {KEY_DOWN, kbDown}, {KEY_LEFT, kbLeft},     {KEY_RIGHT, kbRight},
      {KEY_HOME, kbHome},      {KEY_END, kbEnd},   {KEY_PPAGE, kbPgUp},    {KEY_NPAGE, kbPgDn},
      {KEY_IC, kbIns},         {KEY_DC, kbDel},    {KEY_BTAB, kbShiftTab}, {KEY_ENTER, kbEnter},
      {KEY_BACKSPACE, kbBack}, {KEY_F(1), kbF1},
  };
  for (const KeyMap& k : kKeys) {
    if (static_cast<int>(key) == k.Curses) {
      *event = Event::Key(k.Code);
      return true;
    }
  }
  const std::pair<int, std::uint16_t> extended[] = {{ctrl_pgdn_, kbCtrlPgDn},
                                                    {ctrl_pgup_, kbCtrlPgUp},
                                                    {ctrl_left_, kbCtrlLeft},
                                                    {ctrl_right_, kbCtrlRight}};
  for (const auto& [curses, code] : extended) {
    if (curses != 0 && static_cast<int>(key) == curses) {
      *event = Event::Key(code);
      return true;
    }
  }
  if (key == KEY_MOUSE) {
    MEVENT m;
    if (getmouse(&m) != OK) return false;
    if ((m.bstate & BUTTON4_PRESSED) != 0) {
      *event = Event::Key(kbUp);
    } else if ((m.bstate & BUTTON5_PRESSED) != 0) {
      *event = Event::Key(kbDown);
    } else if ((m.bstate & (BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED)) != 0) {
      *event = Event::Mouse(Point{m.x, m.y}, (m.bstate & BUTTON1_DOUBLE_CLICKED) != 0);
    } else {
      return false;
    }
    return true;
  }
  return false;
}

bool NcursesTerminal::TranslateChar(wint_t c, Event* event) {
  switch (c) {
    case 9:
      *event = Event::Key(kbTab);
      return true;
    case 10:
    case 13:
      *event = Event::Key(kbEnter);
      return true;
    case 8:
    case 127:
      *event = Event::Key(kbBack);
      return true;
    case 27: {
      wtimeout(stdscr, kMetaDelayMs);
      wint_t next = 0;
      int got = wget_wch(stdscr, &next);
      wtimeout(stdscr, -1);
      if (got == OK) {
        std::uint16_t code = AltKeyCodeOfChar(HotKeyUpper(Cp866Of(next)));
        if (code != 0) {
          *event = Event::Key(code);
          return true;
        }
        return false;
      }
      // A function key right after Esc is Esc and then that key.
      if (got == KEY_CODE_YES) ungetch(static_cast<int>(next));
      *event = Event::Key(kbEsc);
      return true;
    }
    default:
      break;
  }
  if (c >= 1 && c <= 26) {
    auto letter = static_cast<unsigned char>('A' + c - 1);
    *event = Event::Key(static_cast<std::uint16_t>((ScanCodeOf(letter) << 8) | c));
    return true;
  }
  unsigned char b = Cp866Of(c);
  if (b == 0) return false;
  *event = Event::Key(KeyCodeOfChar(b));
  return true;
}

// resizeterm queues a KEY_RESIZE of its own, which NextEvent passes over
// while the size stays what it is.
Event NcursesTerminal::Resized() {
  int width = 0;
  int height = 0;
  if (platform::TerminalSize(&width, &height)) resizeterm(height, width);
  size_ = Point{getmaxx(stdscr), getmaxy(stdscr)};
  // What was on the terminal before is of no use at the new size.
  clearok(curscr, TRUE);
  Event event = Event::Message(evCommand, cmScreenResized);
  event.Where = size_;
  return event;
}

Event NcursesTerminal::NextEvent() {
  for (;;) {
    if (platform::EndingSignal() != 0) return Event::Message(evCommand, cmTerminalLost);
    if (platform::TakeResize()) return Resized();
    wint_t c = 0;
    errno = 0;
    int got = wget_wch(stdscr, &c);
    if (got == ERR) {
      // A signal: its flag is looked at above. Curses does not always
      // leave errno at EINTR, and after a resize it may come back empty.
      if (errno == EINTR || platform::SignalNoted() || !platform::InputEnded()) continue;
      // The input has ended or fails: its terminal is gone.
      return Event::Message(evCommand, cmTerminalLost);
    }
    Event event;
    if (got == KEY_CODE_YES && c == KEY_RESIZE) {
      if (Point{getmaxx(stdscr), getmaxy(stdscr)} == size_) continue;
      return Resized();
    }
    if (got == KEY_CODE_YES && TranslateFunctionKey(c, &event)) return event;
    if (got == OK && TranslateChar(c, &event)) return event;
  }
}

}  // namespace

OpenedTerminal OpenNcursesTerminal() {
  OpenedTerminal opened;
  opened.Problem = ProbeTerminal();
  if (opened.Problem == TerminalProblem::kNone) opened.Opened = std::make_unique<NcursesTerminal>();
  return opened;
}

}  // namespace tui
