/*
 * Converts between RFC 3339 texts and seconds with nanoseconds since the Unix epoch, using its own
 * calendar arithmetic. Reading goes through a scanner that consumes the text from the front and
 * records why it stopped; the reader adds range checks, and the fault becomes the reason in the
 * error message. Writing splits the seconds into days and time of day and turns the days back into
 * a date. Instants before 1970 have negative seconds but nanoseconds that still count forward, so
 * divisions here are corrected to round down.
 */
#include "plugin/plugin_time.h"

#include <chrono>
#include <cstdio>

#include "core/text.h"
#include "plugin/plugin_error.h"

namespace wick {

namespace {

// Why a text is not an RFC 3339 date-time; the texts are the ones the
// program has always shown for them.
enum class TimeFault { OutOfRange, Impossible, NotEnough, Invalid, TooShort, TooLong, BadFormat };

const char* reason_text(TimeFault f) {
  switch (f) {
    case TimeFault::OutOfRange:
      return "input is out of range";
    case TimeFault::Impossible:
      return "no possible date and time matching input";
    case TimeFault::NotEnough:
      return "input is not enough for unique date and time";
    case TimeFault::Invalid:
      return "input contains invalid characters";
    case TimeFault::TooShort:
      return "premature end of input";
    case TimeFault::TooLong:
      return "trailing input";
    case TimeFault::BadFormat:
      return "bad or unsupported format string";
  }
  return "";
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last in its year.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // gives era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The day within the March-based year, from 0. For 1 May the month index is 2, so (153 * 2 + 2)
  // / 5 = 61, the days of March and April.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 2024-05-01: 5 * 146097 + 8827 - 719468 = 19844.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

// The inverse of days_from_civil, through the same March-based 400-year eras.
Civil civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365, or late days of an era would land in the next
  // year. Day 8827 gives (8827 - 6) / 365 = 24.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Undoes the March-based year: January and February go back to the following calendar year.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; the reader checks that before calling.
unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// A scanner over the text that fails with the first fault found.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  // min to max ASCII digits.
  bool number(std::size_t min, std::size_t max, std::int64_t& out) {
    // Length is checked before content, so a text that is too short reports a premature end even
    // if it also holds a wrong character.
    if (s_.size() < min) return fail(TimeFault::TooShort);
    std::int64_t n = 0;
    std::size_t i = 0;
    for (; i < max && i < s_.size(); ++i) {
      char c = s_[i];
      if (c < '0' || c > '9') {
        // A non-digit is a fault only before the minimum is reached; after that it ends the number
        // and stays in the text for the next step.
        if (i < min) return fail(TimeFault::Invalid);
        break;
      }
      n = n * 10 + (c - '0');
    }
    s_.remove_prefix(i);
    out = n;
    return true;
  }

  bool expect(char c) {
    if (s_.empty()) return fail(TimeFault::TooShort);
    if (s_.front() != c) return fail(TimeFault::Invalid);
    s_.remove_prefix(1);
    return true;
  }

  // Fraction digits after ".": the first nine count, further ones are read
  // and dropped.
  bool nanosecond(std::int64_t& out) {
    // The size before reading tells how many digits were taken, which picks the scale: ".25" takes
    // two, so 25 * 10,000,000 = 250,000,000. Entry 0 is never used, because at least one digit is
    // required.
    const std::size_t before = s_.size();
    std::int64_t v;
    if (!number(1, 9, v)) return false;
    static constexpr std::int64_t kScale[] = {0,      100'000'000, 10'000'000, 1'000'000, 100'000,
                                              10'000, 1'000,       100,        10,        1};
    out = v * kScale[before - s_.size()];
    while (!s_.empty() && is_ascii_digit(s_.front())) s_.remove_prefix(1);
    return true;
  }

  // "Z", "z" or [+-−]HH:MM; seconds east of UTC.
  bool offset(std::int64_t& out) {
    bool negative;
    if (s_.empty()) return fail(TimeFault::TooShort);
    if (s_.front() == '+' || s_.front() == '-') {
      negative = s_.front() == '-';
      s_.remove_prefix(1);
    } else if (s_.starts_with("\u2212")) {
      negative = true;
      // The minus sign U+2212 takes three bytes in UTF-8.
      s_.remove_prefix(3);
    } else if (s_.front() == 'Z' || s_.front() == 'z') {
      s_.remove_prefix(1);
      out = 0;
      return true;
    } else {
      return fail(TimeFault::Invalid);
    }
    if (s_.size() < 2) return fail(TimeFault::TooShort);
    if (!is_ascii_digit(s_[0]) || !is_ascii_digit(s_[1])) return fail(TimeFault::Invalid);
    const int hours = (s_[0] - '0') * 10 + (s_[1] - '0');
    s_.remove_prefix(2);
    if (!expect(':')) return false;
    if (s_.size() < 2) return fail(TimeFault::TooShort);
    int minutes;
    if (s_[0] >= '0' && s_[0] <= '5' && is_ascii_digit(s_[1])) {
      minutes = (s_[0] - '0') * 10 + (s_[1] - '0');
    } else if (s_[0] >= '6' && s_[0] <= '9' && is_ascii_digit(s_[1])) {
      // Minutes 60 to 99 are well-formed digits with a bad value, so they are told apart from
      // characters that are not digits.
      return fail(TimeFault::OutOfRange);
    } else {
      return fail(TimeFault::Invalid);
    }
    s_.remove_prefix(2);
    const std::int64_t secs = hours * 3600 + minutes * 60;
    // Hours have no check of their own; this bound covers them. 23:59 is 86340 seconds and passes,
    // 24:00 is 86400 and fails.
    if (secs > (23 * 60 + 59) * 60) return fail(TimeFault::OutOfRange);
    out = negative ? -secs : secs;
    return true;
  }

  std::string_view rest() const { return s_; }
  void skip(std::size_t n) { s_.remove_prefix(n); }
  // Returns false so that callers can record the fault and leave in one statement.
  bool fail(TimeFault f) {
    fault = f;
    return false;
  }

  TimeFault fault = TimeFault::Invalid;

 private:
  std::string_view s_;
};

// The RFC 3339 reading itself; nullopt-like failure through `fault`.
bool read_rfc3339(std::string_view text, UtcTime& out, TimeFault& fault) {
  Scanner sc(text);
  // Passes on a fault the scanner recorded; range faults found here are written to the output
  // directly.
  auto failed = [&] {
    fault = sc.fault;
    return false;
  };
  std::int64_t year, month, day, hour, minute, second, nano = 0, offset;
  if (!sc.number(4, 4, year) || !sc.expect('-')) return failed();
  if (!sc.number(2, 2, month)) return failed();
  if (month < 1 || month > 12) return (fault = TimeFault::OutOfRange, false);
  if (!sc.expect('-') || !sc.number(2, 2, day)) return failed();
  if (day < 1 || day > 31) return (fault = TimeFault::OutOfRange, false);
  if (sc.rest().empty()) return (fault = TimeFault::TooShort, false);
  const char sep = sc.rest().front();
  if (sep != 'T' && sep != 't' && sep != ' ') return (fault = TimeFault::Invalid, false);
  sc.skip(1);
  if (!sc.number(2, 2, hour)) return failed();
  if (hour > 23) return (fault = TimeFault::OutOfRange, false);
  if (!sc.expect(':') || !sc.number(2, 2, minute)) return failed();
  if (minute > 59) return (fault = TimeFault::OutOfRange, false);
  if (!sc.expect(':') || !sc.number(2, 2, second)) return failed();
  if (second > 60) return (fault = TimeFault::OutOfRange, false);
  if (sc.rest().starts_with(".")) {
    sc.skip(1);
    if (!sc.nanosecond(nano)) return failed();
  }
  if (!sc.offset(offset)) return failed();
  if (!sc.rest().empty()) return (fault = TimeFault::TooLong, false);
  // The day was only held to 1 to 31 so far. This check comes last, so 30 February with trailing
  // text reports the trailing text.
  if (static_cast<unsigned>(day) > days_in_month(year, static_cast<unsigned>(month))) {
    return (fault = TimeFault::OutOfRange, false);
  }
  // A leap second (:60) is the last instant of its minute; it reads as the
  // next minute's first second.
  const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The offset is east of UTC and is therefore subtracted: 14:00+02:00 becomes 12:00 UTC.
  out.seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset;
  out.nanos = static_cast<std::uint32_t>(nano);
  return true;
}

}  // namespace

UtcTime utc_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  UtcTime t;
  t.seconds = ns / 1'000'000'000;
  std::int64_t rest = ns % 1'000'000'000;
  // The remainder is negative before 1970. One nanosecond before the epoch gives 0 and -1, which
  // becomes second -1 with 999,999,999 nanoseconds.
  if (rest < 0) {
    rest += 1'000'000'000;
    t.seconds -= 1;
  }
  t.nanos = static_cast<std::uint32_t>(rest);
  return t;
}

Result<UtcTime> parse_default_time(std::string_view text) {
  UtcTime t;
  // Has no starting value; it is read only after a false return, and every false return sets it.
  TimeFault fault;
  if (!read_rfc3339(text, t, fault)) {
    return plugin_error(PluginError::invalid_request("default_time " + std::string(text) + ": " + reason_text(fault)));
  }
  return t;
}

std::string format_rfc3339(UtcTime time) {
  std::int64_t days = time.seconds / 86400;
  std::int64_t secs = time.seconds % 86400;
  // Rounds down for instants before 1970: second -1 becomes day -1 at 86399, or 23:59:59.
  if (secs < 0) {
    secs += 86400;
    days -= 1;
  }
  const Civil c = civil_from_days(days);
  char year[24];
  if (c.year >= 0 && c.year <= 9999) {
    std::snprintf(year, sizeof year, "%04lld", static_cast<long long>(c.year));
  } else {
    // The width of five includes the sign, so year -1 is written "-0001" and 10000 "+10000".
    // parse_default_time does not accept such years.
    std::snprintf(year, sizeof year, "%+05lld", static_cast<long long>(c.year));
  }
  char buf[80];
  std::snprintf(buf, sizeof buf, "%s-%02u-%02uT%02d:%02d:%02d", year, c.month, c.day, static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  std::string out = buf;
  if (time.nanos != 0) {
    char frac[16];
    // The coarsest unit must be tried first, because whole milliseconds are also whole
    // microseconds and would otherwise get six digits.
    if (time.nanos % 1'000'000 == 0) {
      std::snprintf(frac, sizeof frac, ".%03u", time.nanos / 1'000'000);
    } else if (time.nanos % 1'000 == 0) {
      std::snprintf(frac, sizeof frac, ".%06u", time.nanos / 1'000);
    } else {
      std::snprintf(frac, sizeof frac, ".%09u", time.nanos);
    }
    out += frac;
  }
  return out + "Z";
}

EpochDuration time_since_epoch(UtcTime time) {
  // Without this, a negative count would wrap to a huge unsigned number.
  if (time.seconds < 0) return {};
  return {static_cast<std::uint64_t>(time.seconds), time.nanos};
}

}  // namespace wick
