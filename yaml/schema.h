// Field tables: how the strict decoder sees a record, a list, an integer or a text.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

namespace yaml {

enum class TypeKind { Int64, Text, Record, List };

struct Type;

struct Field {
  std::string_view key;
  const Type* type;
  std::size_t offset;  // of the member in its record, as offsetof gives it
};

// Describes one target type. Values are handled through untyped pointers so
// that one decoder serves every record; the helpers below make the tables.
struct Type {
  TypeKind kind;
  std::string_view name;  // as value errors show it
  void (*reset)(void* value);
  std::span<const Field> fields = {};   // Record
  const Type* element = nullptr;        // List
  void* (*append)(void* list) = nullptr;  // List: adds a zero element, returns it
  void (*reserve)(void* list, std::size_t count) = nullptr;  // List
  std::size_t elementSize = 0;                               // List: bytes per element
};

namespace detail {
template <class T> void resetValue(void* value) { *static_cast<T*>(value) = T{}; }

template <class List> void* appendElement(void* list) {
  return &static_cast<List*>(list)->emplace_back();
}

template <class List> void reserveElements(void* list, std::size_t count) {
  static_cast<List*>(list)->reserve(count);
}
}  // namespace detail

// A record's field: its key, how its value is decoded, and its offset.
constexpr Field field(std::string_view key, const Type& type, std::size_t offset) {
  return Field{key, &type, offset};
}

// The decoder tracks a mapping's fields in a 32-bit mask.
template <class T, std::size_t N>
constexpr Type recordType(std::string_view name, const std::array<Field, N>& fields) {
  static_assert(N < 32, "a record has fewer than 32 fields");
  static_assert(std::is_standard_layout_v<T>, "a record's fields are found by their offsets");
  return Type{TypeKind::Record, name, &detail::resetValue<T>, fields};
}

template <class T> constexpr Type listType(std::string_view name, const Type& element) {
  return Type{TypeKind::List, name, &detail::resetValue<T>, {}, &element,
              &detail::appendElement<T>, &detail::reserveElements<T>,
              sizeof(typename T::value_type)};
}

inline constexpr Type int64Type{TypeKind::Int64, "std::int64_t", &detail::resetValue<std::int64_t>};
// Texts are views into a store that the decoded value owns beside them, so
// that a text reached through many aliases is held once.
inline constexpr Type textType{TypeKind::Text, "std::string", &detail::resetValue<std::string_view>};

}  // namespace yaml
