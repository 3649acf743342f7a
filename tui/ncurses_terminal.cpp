#include "tui/ncurses_terminal.h"

#include <ncursesw/curses.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tui/glyphs.h"
#include "tui/keys.h"

namespace tui {
namespace {

// Text-mode colour numbers (blue = 1, red = 4) to curses colour numbers.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kRestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kEscDelayMs = 25;

volatile std::sig_atomic_t g_active = 0;

void Restore() {
  if (g_active == 0) return;
  g_active = 0;
  endwin();
  // Back to where the text before the screen ended, so that what the
  // program prints next follows it on the same line.
  std::fputs("\0338", stdout);
  std::fflush(stdout);
}

extern "C" void OnSignal(int sig) {
  Restore();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

extern "C" void OnExit() { Restore(); }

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
  void Show(const Screen& screen) override;
  Event NextEvent() override;

 private:
  void SetUpColors();
  attr_t AttrOf(std::uint8_t attr, short* pair) const;
  bool TranslateFunctionKey(wint_t key, Event* event);
  bool TranslateChar(wint_t c, Event* event);

  Point size_;
  bool full_colors_ = false;
  int ctrl_pgdn_ = 0, ctrl_pgup_ = 0, ctrl_left_ = 0, ctrl_right_ = 0;
};

NcursesTerminal::NcursesTerminal() {
  std::setlocale(LC_ALL, "");
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");  // the C locale's console is UTF-8 too
  std::fputs("\0337", stdout);  // the cursor's place, taken back in Restore
  std::fflush(stdout);
  initscr();
  g_active = 1;
  std::atexit(OnExit);
  for (int sig : kRestoredSignals) std::signal(sig, OnSignal);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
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
  for (int sig : kRestoredSignals) std::signal(sig, SIG_DFL);
}

void NcursesTerminal::SetUpColors() {
  if (!has_colors()) return;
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

// Without 16 colours the bright foregrounds are shown bold.
attr_t NcursesTerminal::AttrOf(std::uint8_t attr, short* pair) const {
  if (full_colors_) {
    *pair = static_cast<short>(attr + 1);
    return A_NORMAL;
  }
  *pair = static_cast<short>(COLOR_PAIRS > 64 ? 1 + (attr & 7) + ((attr >> 4) & 7) * 8 : 0);
  return (attr & 8) != 0 ? A_BOLD : A_NORMAL;
}

void NcursesTerminal::Show(const Screen& screen) {
  for (int y = 0; y < screen.Height() && y < size_.Y; ++y) {
    for (int x = 0; x < screen.Width() && x < size_.X; ++x) {
      Cell cell = screen.At(x, y);
      wchar_t text[2] = {static_cast<wchar_t>(kCp866Glyphs[cell.Char]), 0};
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
      {KEY_BACKSPACE, kbBack},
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
      nodelay(stdscr, TRUE);
      wint_t next = 0;
      int got = wget_wch(stdscr, &next);
      nodelay(stdscr, FALSE);
      if (got == OK) {
        std::uint16_t code = AltKeyCodeOfChar(HotKeyUpper(Cp866Of(next)));
        if (code != 0) {
          *event = Event::Key(code);
          return true;
        }
        return false;
      }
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

Event NcursesTerminal::NextEvent() {
  for (;;) {
    wint_t c = 0;
    errno = 0;
    int got = wget_wch(stdscr, &c);
    if (got == ERR && errno != EINTR) {
      // The input has ended (its terminal is gone, or it is no terminal):
      // close the screen as Esc would rather than wait for ever.
      return Event::Key(kbEsc);
    }
    Event event;
    if (got == KEY_CODE_YES && TranslateFunctionKey(c, &event)) return event;
    if (got == OK && TranslateChar(c, &event)) return event;
  }
}

}  // namespace

std::unique_ptr<Terminal> MakeNcursesTerminal() { return std::make_unique<NcursesTerminal>(); }

}  // namespace tui
