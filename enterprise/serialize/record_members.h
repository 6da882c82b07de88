// Plain records described by the list of their members in declaration order: deep equality and
// a printout that hides secrets.
//
//   template <> struct Serialization::Members<Ns::Options> {
//     using T = Ns::Options;
//     static constexpr auto kFields = std::make_tuple(Field("Level", &T::Level), Field("Password", &T::Password));
//   };
//   Serialization::MembersEqual(a, b);          // member by member, nested records too
//   Serialization::PrintMembers(options, out);  // {Level: 1, Password: ***}
//
// A record with a field table that sets `static constexpr bool kDescribes = true` is described
// by the table's rows instead, so its equality, its printout and its wire form walk one list.
// Rows are the Field rows of field tables. A member whose name ends in "Password", or whose row
// travels obscured, is printed as "***". Members of other types with a field table are compared
// with their operator== and printed by their table's rows.
#pragma once
#include <concepts>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "core/common/uri/log_text.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/optional.h"

namespace Serialization {

// Specialised per record with kFields: a tuple of Field rows, every member in declaration order.
// A record whose field table describes it has none.
template <typename T>
struct Members;

template <typename T>
concept Listed = requires { Members<T>::kFields; };

// A field table whose rows are every member of its record in declaration order.
template <typename T>
concept DescribedByTable = Tabled<T> && requires {
  requires Table<T>::kDescribes;
};

template <typename T>
concept Described = Listed<T> || DescribedByTable<T>;

// The rows that describe T: its member list, else its field table's.
template <Described T>
constexpr const auto& MemberRows() {
  if constexpr (Listed<T>) {
    return Members<T>::kFields;
  } else {
    return Table<T>::kFields;
  }
}

// How a member's value compares and prints: static Equal(a, b) and Print(value, out).
// Specialised below per form; a shared pointer's owner type adds its own (by object, not by
// address).
template <typename X, typename Enable = void>
struct MemberValue;

namespace Detail {

// True for a member that is printed as "***".
template <typename Spec>
bool IsSecretMember(const Spec& field) {
  constexpr std::string_view kSecretSuffix = "Password";
  const std::string_view name(field.Key);
  return Spec::kForm == FieldForm::kObscured ||
         (name.size() >= kSecretSuffix.size() && name.substr(name.size() - kSecretSuffix.size()) == kSecretSuffix);
}

template <typename Fields, typename T>
bool RowsEqual(const Fields& fields, const T& a, const T& b) {
  return std::apply(
      [&](const auto&... field) {
        return (MemberValue<typename std::decay_t<decltype(field)>::MemberType>::Equal(a.*field.Pointer,
                                                                                     b.*field.Pointer) &&
                ...);
      },
      fields);
}

template <typename Fields, typename T>
void PrintRows(const Fields& fields, const T& value, std::ostream& out) {
  out << '{';
  bool first = true;
  std::apply(
      [&](const auto&... field) {
        auto print = [&](const auto& row) {
          using X = typename std::decay_t<decltype(row)>::MemberType;
          out << (first ? "" : ", ") << row.Key << ": ";
          first = false;
          if (IsSecretMember(row)) {
            out << "***";
          } else {
            MemberValue<X>::Print(value.*row.Pointer, out);
          }
        };
        (print(field), ...);
      },
      fields);
  out << '}';
}

template <typename X>
concept PrintedAsNumber = (std::is_integral_v<X> && !std::is_same_v<X, bool>) || std::is_enum_v<X>;

}  // namespace Detail

// Member by member, nested records and containers deeply.
template <Described T>
bool MembersEqual(const T& a, const T& b) {
  return Detail::RowsEqual(MemberRows<T>(), a, b);
}

// {Name: value, ...} in declaration order, secrets as "***".
template <Described T>
void PrintMembers(const T& value, std::ostream& out) {
  Detail::PrintRows(MemberRows<T>(), value, out);
}

template <Described T>
struct MemberValue<T> {
  static bool Equal(const T& a, const T& b) { return MembersEqual(a, b); }
  static void Print(const T& value, std::ostream& out) { PrintMembers(value, out); }
};

// A record with a field table: its own operator==, printed by its table's rows.
template <typename T>
  requires Tabled<T> && (!Described<T>)
struct MemberValue<T> {
  static bool Equal(const T& a, const T& b) { return a == b; }
  static void Print(const T& value, std::ostream& out) { Detail::PrintRows(Table<T>::kFields, value, out); }
};

template <>
struct MemberValue<bool> {
  static bool Equal(bool a, bool b) { return a == b; }
  static void Print(bool value, std::ostream& out) { out << (value ? "true" : "false"); }
};

template <Detail::PrintedAsNumber X>
struct MemberValue<X> {
  static bool Equal(const X& a, const X& b) { return a == b; }
  static void Print(const X& value, std::ostream& out) {
    if constexpr (std::is_enum_v<X>) {
      out << static_cast<std::underlying_type_t<X>>(value);
    } else if constexpr (std::is_signed_v<X>) {
      out << static_cast<long long>(value);
    } else {
      out << static_cast<unsigned long long>(value);
    }
  }
};

// Texts are printed without the password of any URI they hold (a stage's location among them).
template <>
struct MemberValue<Common::String> {
  static bool Equal(const Common::String& a, const Common::String& b) { return a == b; }
  static void Print(const Common::String& value, std::ostream& out) {
    out << '"' << UriUtils::WithoutPasswordUtf8(value) << '"';
  }
};

template <>
struct MemberValue<std::string> {
  static bool Equal(const std::string& a, const std::string& b) { return a == b; }
  static void Print(const std::string& value, std::ostream& out) {
    if (value.find("://") == std::string::npos) {
      out << '"' << value << '"';
    } else {
      out << '"' << UriUtils::WithoutPasswordUtf8(Common::MakeU16String(value.c_str())) << '"';
    }
  }
};

template <>
struct MemberValue<Common::Guid> {
  static bool Equal(const Common::Guid& a, const Common::Guid& b) { return a == b; }
  static void Print(const Common::Guid& value, std::ostream& out) { out << value.ToString(); }
};

// Bytes are counted, not shown.
template <>
struct MemberValue<std::vector<uint8_t>> {
  static bool Equal(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { return a == b; }
  static void Print(const std::vector<uint8_t>& value, std::ostream& out) { out << value.size() << " bytes"; }
};

// The flag and the held value, also while null.
template <typename X>
struct MemberValue<Core::Optional<X>> {
  static bool Equal(const Core::Optional<X>& a, const Core::Optional<X>& b) {
    return a.IsNull == b.IsNull && MemberValue<X>::Equal(a.Value, b.Value);
  }
  static void Print(const Core::Optional<X>& value, std::ostream& out) {
    if (value.IsNull) {
      out << "null";
      return;
    }
    MemberValue<X>::Print(value.Value, out);
  }
};

namespace Detail {

template <typename C>
struct SequenceValue {
  using X = typename C::value_type;
  static bool Equal(const C& a, const C& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (!MemberValue<X>::Equal(*i, *j)) return false;
    }
    return true;
  }
  static void Print(const C& value, std::ostream& out) {
    out << '[';
    for (auto i = value.begin(); i != value.end(); ++i) {
      if (i != value.begin()) out << ", ";
      MemberValue<X>::Print(*i, out);
    }
    out << ']';
  }
};

}  // namespace Detail

template <typename X, typename A>
  requires(!std::is_same_v<X, uint8_t>)
struct MemberValue<std::vector<X, A>> : Detail::SequenceValue<std::vector<X, A>> {};

template <typename X, typename A>
struct MemberValue<std::list<X, A>> : Detail::SequenceValue<std::list<X, A>> {};

// Entries in key order: {key: value, ...}.
template <typename K, typename V, typename Less, typename A>
struct MemberValue<std::map<K, V, Less, A>> {
  using C = std::map<K, V, Less, A>;
  static bool Equal(const C& a, const C& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (!MemberValue<K>::Equal(i->first, j->first) || !MemberValue<V>::Equal(i->second, j->second)) return false;
    }
    return true;
  }
  static void Print(const C& value, std::ostream& out) {
    out << '{';
    for (auto i = value.begin(); i != value.end(); ++i) {
      if (i != value.begin()) out << ", ";
      MemberValue<K>::Print(i->first, out);
      out << ": ";
      MemberValue<V>::Print(i->second, out);
    }
    out << '}';
  }
};

}  // namespace Serialization
