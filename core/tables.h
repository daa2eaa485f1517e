// Helpers for the tables that state the repeater's rules.
#pragma once
#include <array>
#include <cstddef>

namespace core {

// A table indexed by an enum: row i holds key i, and there is a row for
// every key, so a row moved or left out fails to compile.
template <typename Row, std::size_t N, typename Key>
constexpr bool keyed_in_order(const std::array<Row, N>& table, Key Row::*key, std::size_t count) {
    if (N != count) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].*key) != i) return false;
    return true;
}

// One callable of several, for visiting a setting's value by its type.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Clang before 17 deduces no aggregate's arguments by itself.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace core
