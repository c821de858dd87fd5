#pragma once

#include <concepts>
#include <cstddef>

namespace kiln::structural {

// Keys and values of the structural containers are references to objects that
// their owners keep (shared or plain pointers): a default-made one is null, and
// "no value" is answered with it.
template <class T>
concept Nullable = std::copyable<T> && std::default_initializable<T> && requires(const T& t) {
    { t == nullptr } -> std::convertible_to<bool>;
};

}  // namespace kiln::structural
