// Key translations: the WordStar control keys, the Alt-key table (Cyrillic
// letters by key position, the digit row), and the key codes of typed
// characters for the terminal backend.
#ifndef TUI_KEYS_H_
#define TUI_KEYS_H_

#include <cstdint>

namespace tui {

// Ctrl+S, D, E, X, A, F, G, V, R, C, H as Left, Right, Up, Down, Home, End,
// Del, Ins, PgUp, PgDn, Backspace; any other code unchanged.
std::uint16_t CtrlToArrow(std::uint16_t key_code);

// The code of Alt with the key that stands for c (a CP866 Cyrillic capital
// by its position on the keyboard, or a digit-row character); 0 for none.
std::uint16_t GetAltCode(unsigned char c);
// The character an Alt key code stands for; 0 for none.
unsigned char GetAltChar(std::uint16_t key_code);
// The Latin capital that the key of an Alt key code types; 0 for none.
unsigned char GetAltLatinChar(std::uint16_t key_code);

// CP866 upper case of ASCII and Cyrillic letters (hotkeys compare this way).
unsigned char HotKeyUpper(unsigned char c);

// The scan code of the key that types the CP866 character c (Latin letters
// and digits on their own keys, Cyrillic letters on their layout keys);
// 0 when unknown.
unsigned char ScanCodeOf(unsigned char c);
// The key code of a typed character: its key's scan code and the character.
std::uint16_t KeyCodeOfChar(unsigned char c);
// The key code of Alt with the key that types c; 0 when unknown.
std::uint16_t AltKeyCodeOfChar(unsigned char c);

}  // namespace tui

#endif  // TUI_KEYS_H_
