// The library parts that Debian's Emscripten lacks, filled for that build only: C++20
// parts its libc++ predates, and a GNU C library function its musl has not.
#pragma once

#include <charconv>
#include <cstring>
#include <memory>

#if !defined(__GLIBC__)
// The engine never reports a system call's error; this only has to compile and say something.
inline const char* strerrordesc_np(int error) { return std::strerror(error); }
#endif

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {

// Arrays only: the one form the program uses.
template <class T>
  requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t size) {
  return unique_ptr<T>(new remove_extent_t<T>[size]);
}

}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && (!defined(__cpp_lib_to_chars) || _LIBCPP_VERSION < 14000)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#endif

namespace std {

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
// A plain decimal (the reader has checked its form): strtod rounds correctly;
// only a value beyond the largest double is out of range, as in the library
// this stands in for, while one below the smallest comes out as zero, there
// by the reader's own rule.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const std::string text(first, last);
  char* stop = nullptr;
  const double parsed = std::strtod(text.c_str(), &stop);
  const char* const end = first + (stop - text.c_str());
  if (end == first) return {first, errc::invalid_argument};
  if (std::isinf(parsed)) return {end, errc::result_out_of_range};
  value = parsed;
  return {end, errc{}};
}
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
// The shortest scientific form, the one form the program asks for: the fewest
// digits that read back as `value`, each count rounded correctly by printf.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format) {
  char text[40];
  int length = 0;
  for (int precision = 0; precision <= 16; ++precision) {
    length = std::snprintf(text, sizeof text, "%.*e", precision, value);
    if (!std::isfinite(value) || std::strtod(text, nullptr) == value) break;
  }
  if (length < 0 || length > last - first) return {last, errc::value_too_large};
  for (int i = 0; i < length; ++i) first[i] = text[i];
  return {first + length, errc{}};
}
#endif

}  // namespace std
