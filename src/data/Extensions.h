#pragma once
// Cyclic stepping through the values of an enumeration, in declaration order:
//   Extensions::Next(ShipDirection::RIGHT) == ShipDirection::UPWARDS
//   Extensions::Previous(ShipDirection::UPWARDS) == ShipDirection::RIGHT
//
// C++ cannot list an enumeration's values, so a type that is stepped through declares them once, in
// declaration order, in namespace Kelvast:
//   template <> struct EnumValues<Kelvast_Layer> {
//       static constexpr std::array values{Kelvast_Layer::NONE, Kelvast_Layer::MainMenu, ...};
//   };
// ShipDirection's list is at the end of this file, so that the match code needs nothing from the shell.
// Calling Next or Previous with a type that is not an enumeration does not compile ("Argument {0} is not
// an Enum"; the compiler names the type in the instantiation it reports), and neither does an
// enumeration whose values were not declared.
#include <array>
#include <cstddef>
#include <type_traits>

#include "data/ShipData.h"

namespace Kelvast {

// Specialise with a constexpr `values` array, in declaration order.
template <class E>
struct EnumValues;

namespace Extensions {

namespace detail {

template <class E>
concept HasValues = requires { EnumValues<E>::values; };

// Index of value among the declared values, or count when it is not one of them.
template <class E>
constexpr std::size_t IndexOf(E value) {
    constexpr auto& values = EnumValues<E>::values;
    std::size_t i = 0;
    while (i < values.size() && values[i] != value) ++i;
    return i;
}

template <class E>
constexpr void CheckSteppable() {
    static_assert(std::is_enum_v<E>, "Argument {0} is not an Enum");
    if constexpr (std::is_enum_v<E>) {
        static_assert(HasValues<E>, "declare the enumeration's values with a specialisation of Kelvast::EnumValues");
        if constexpr (HasValues<E>) static_assert(EnumValues<E>::values.size() > 0, "an enumeration with no values");
    }
}

}  // namespace detail

// The value after `value`; the last one wraps to the first. A value that is not among the declared ones
// (a cast integer) steps to the first.
template <class E>
constexpr E Next(E value) {
    detail::CheckSteppable<E>();
    if constexpr (std::is_enum_v<E> && detail::HasValues<E>) {
        constexpr auto& values = EnumValues<E>::values;
        std::size_t i = detail::IndexOf(value);
        return i >= values.size() ? values.front() : values[(i + 1) % values.size()];
    } else {
        return value;
    }
}

// The value before `value`; the first one wraps to the last. A value that is not among the declared ones
// steps to the last.
template <class E>
constexpr E Previous(E value) {
    detail::CheckSteppable<E>();
    if constexpr (std::is_enum_v<E> && detail::HasValues<E>) {
        constexpr auto& values = EnumValues<E>::values;
        std::size_t count = values.size();
        std::size_t i = detail::IndexOf(value);
        return i >= count ? values.back() : values[(i + count - 1) % count];
    } else {
        return value;
    }
}

}  // namespace Extensions

// The placement board turns ships with Previous.
template <>
struct EnumValues<ShipDirection> {
    static constexpr std::array values{ShipDirection::UPWARDS, ShipDirection::LEFT, ShipDirection::DOWNWARDS,
                                       ShipDirection::RIGHT};
};

}  // namespace Kelvast
