// Outside text that would act on a terminal, reorder or break its line, or
// pass for lines of the program's own, for the tests of its escape: each
// value as a server or a file gives it, and as the terminal is shown it.
#pragma once

#include <string>
#include <vector>

namespace wick {

struct HostileValue {
  std::string name;
  std::string raw;
  // Shown on one line: controls escaped, a line feed as `\n`; quotes and
  // `$(...)` mean nothing to a terminal and stay.
  std::string shown;
  // Shown in a text made of lines: the same, its line feeds kept.
  std::string lines;
};

inline const std::vector<HostileValue>& hostile_values() {
  static const std::vector<HostileValue> values = {
      {"line feed", "ok\nerror: forged", "ok\\nerror: forged", "ok\nerror: forged"},
      {"carriage return", "ok\rforged", "ok\\rforged", "ok\\rforged"},
      {"quotes", "say \"hi\" 'x'", "say \"hi\" 'x'", "say \"hi\" 'x'"},
      {"command substitution", "$(touch /tmp/x)`id`", "$(touch /tmp/x)`id`", "$(touch /tmp/x)`id`"},
      {"escape", "\x1b[2Jcleared", "\\x1b[2Jcleared", "\\x1b[2Jcleared"},
      {"clipboard (OSC 52)", "\x1b]52;c;cm0gLXJmIH4=\x07", "\\x1b]52;c;cm0gLXJmIH4=\\x07",
       "\\x1b]52;c;cm0gLXJmIH4=\\x07"},
      {"8-bit CSI (U+009B)",
       "\xc2\x9b"
       "31mred",
       "\\u{9b}31mred", "\\u{9b}31mred"},
      {"right-to-left override (U+202E) and pop directional isolate (U+2069)",
       "cv\xe2\x80\xae"
       "fdp.exe\xe2\x81\xa9",
       "cv\\u{202e}fdp.exe\\u{2069}", "cv\\u{202e}fdp.exe\\u{2069}"},
      {"line and paragraph separators (U+2028, U+2029)",
       "ok\xe2\x80\xa8"
       "forged\xe2\x80\xa9",
       "ok\\u{2028}forged\\u{2029}", "ok\\u{2028}forged\\u{2029}"},
  };
  return values;
}

}  // namespace wick
