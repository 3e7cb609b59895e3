// Recognition of the date and date-time forms of scalars, with a calendar check.
#include <cstddef>
#include <string_view>

#include "yaml/timestamp.h"

namespace yaml {
namespace {

// Reads a text left to right; a read that does not match leaves the position alone.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }

  bool skip(char c) {
    if (atEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // The value of the next run of digits, at most `maxDigits` of them; -1 when
  // the run is shorter than `minDigits`.
  int number(std::size_t minDigits, std::size_t maxDigits) {
    std::size_t count = 0;
    int value = 0;
    while (count < maxDigits && pos_ + count < text_.size()) {
      const char c = text_[pos_ + count];
      if (c < '0' || c > '9') break;
      value = value * 10 + (c - '0');
      ++count;
    }
    if (count < minDigits) return -1;
    pos_ += count;
    return value;
  }

  // A number of one or two digits from `min` to `max`.
  bool field(int min, int max) {
    const int value = number(1, 2);
    return value >= min && value <= max;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

int daysInMonth(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : days[month - 1];
}

// H:M:S, each part of one or two digits, then an optional fraction of a second.
bool readTimeOfDay(Cursor& in) {
  if (!(in.field(0, 23) && in.skip(':') && in.field(0, 59) && in.skip(':') && in.field(0, 59))) return false;
  return !(in.skip('.') || in.skip(',')) || in.number(1, 9) >= 0;
}

// "Z", or a signed offset of two-digit hours and minutes; any offset is taken.
bool readZone(Cursor& in) {
  if (in.skip('Z')) return true;
  return (in.skip('+') || in.skip('-')) && in.number(2, 2) >= 0 && in.skip(':') && in.number(2, 2) >= 0;
}

}  // namespace

bool isTimestamp(std::string_view text) {
  Cursor in(text);
  const int year = in.number(4, 4);
  if (year < 0 || !in.skip('-')) return false;
  const int month = in.number(1, 2);
  if (month < 1 || month > 12 || !in.skip('-') || !in.field(1, daysInMonth(year, month))) return false;
  if (in.atEnd()) return true;

  if (in.skip('T') || in.skip('t')) return readTimeOfDay(in) && readZone(in) && in.atEnd();
  if (!in.skip(' ')) return false;
  while (in.skip(' ')) {
  }
  return readTimeOfDay(in) && in.atEnd();
}

}  // namespace yaml
