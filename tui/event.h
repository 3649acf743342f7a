// Events, key codes and the library's command numbers. Key codes are the
// keyboard's scan code in the high byte and the character in the low byte,
// as the text-mode keyboard reported them.
#ifndef TUI_EVENT_H_
#define TUI_EVENT_H_

#include <cstdint>

#include "tui/geometry.h"

namespace tui {

enum EventWhat : std::uint16_t {
  evNothing = 0,
  evMouseDown = 0x0001,
  evKeyDown = 0x0010,
  evCommand = 0x0100,
  evBroadcast = 0x0200,
};

struct Event {
  std::uint16_t What = evNothing;
  std::uint16_t KeyCode = 0;   // evKeyDown
  Point Where;                 // evMouseDown, screen coordinates
  bool DoubleClick = false;    // evMouseDown
  std::uint16_t Command = 0;   // evCommand, evBroadcast
  const void* Info = nullptr;  // evCommand, evBroadcast: the sender or a payload

  unsigned char CharCode() const { return static_cast<unsigned char>(KeyCode & 0xFF); }
  unsigned char ScanCode() const { return static_cast<unsigned char>(KeyCode >> 8); }

  static Event Key(std::uint16_t code) {
    Event e;
    e.What = evKeyDown;
    e.KeyCode = code;
    return e;
  }
  static Event Mouse(Point where, bool double_click = false) {
    Event e;
    e.What = evMouseDown;
    e.Where = where;
    e.DoubleClick = double_click;
    return e;
  }
  static Event Message(std::uint16_t what, std::uint16_t command, const void* info = nullptr) {
    Event e;
    e.What = what;
    e.Command = command;
    e.Info = info;
    return e;
  }
};

// Commands.
inline constexpr std::uint16_t cmClose = 4;
inline constexpr std::uint16_t cmCancel = 11;
inline constexpr std::uint16_t cmReceivedFocus = 50;
inline constexpr std::uint16_t cmReleasedFocus = 51;
inline constexpr std::uint16_t cmScrollBarChanged = 53;
inline constexpr std::uint16_t cmScrollBarClicked = 54;
inline constexpr std::uint16_t cmListItemSelected = 56;
// From the terminal: a new size, and the end of its input (gone, hung up,
// at its end, or a signal that ends the program).
inline constexpr std::uint16_t cmScreenResized = 60;
inline constexpr std::uint16_t cmTerminalLost = 61;

// Key codes.
inline constexpr std::uint16_t kbEsc = 0x011B;
inline constexpr std::uint16_t kbBack = 0x0E08;
inline constexpr std::uint16_t kbTab = 0x0F09;
inline constexpr std::uint16_t kbShiftTab = 0x0F00;
inline constexpr std::uint16_t kbEnter = 0x1C0D;
inline constexpr std::uint16_t kbSpace = 0x3920;
inline constexpr std::uint16_t kbF1 = 0x3B00;
inline constexpr std::uint16_t kbHome = 0x4700;
inline constexpr std::uint16_t kbUp = 0x4800;
inline constexpr std::uint16_t kbPgUp = 0x4900;
inline constexpr std::uint16_t kbLeft = 0x4B00;
inline constexpr std::uint16_t kbRight = 0x4D00;
inline constexpr std::uint16_t kbEnd = 0x4F00;
inline constexpr std::uint16_t kbDown = 0x5000;
inline constexpr std::uint16_t kbPgDn = 0x5100;
inline constexpr std::uint16_t kbIns = 0x5200;
inline constexpr std::uint16_t kbDel = 0x5300;
inline constexpr std::uint16_t kbCtrlLeft = 0x7300;
inline constexpr std::uint16_t kbCtrlRight = 0x7400;
inline constexpr std::uint16_t kbCtrlPgDn = 0x7600;
inline constexpr std::uint16_t kbCtrlPgUp = 0x8400;

}  // namespace tui

#endif  // TUI_EVENT_H_
