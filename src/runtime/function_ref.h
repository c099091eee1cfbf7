// FunctionRef: a non-owning reference to a callable, for the callbacks of
// enumerations (see docs/architecture.md). It is cheap to pass by value and
// must not outlive the callable it refers to.
#pragma once

#include <type_traits>
#include <utility>

namespace lumden {

template <class Sig>
class FunctionRef;

namespace function_ref_detail {
// How an argument is passed on: a plain value larger than two registers (a
// std::optional of a view) by const reference, so that it is read where the
// caller wrote it instead of being copied once more through the stack;
// anything else as declared.
template <class T>
inline constexpr bool kByReference =
    !std::is_reference_v<T> && !std::is_scalar_v<T> && std::is_trivially_copyable_v<T> && sizeof(T) > 16;
template <class T>
using Param = std::conditional_t<kByReference<T>, const T&, T>;
}  // namespace function_ref_detail

template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  template <class F,
            class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef> &&
                                     std::is_invocable_r_v<R, F&, A...>>>
  FunctionRef(F&& f) noexcept  // NOLINT: implicit by design
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, function_ref_detail::Param<A>... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<function_ref_detail::Param<A>>(a)...);
        }) {}

  R operator()(function_ref_detail::Param<A>... a) const {
    return call_(obj_, std::forward<function_ref_detail::Param<A>>(a)...);
  }

 private:
  void* obj_;
  R (*call_)(void*, function_ref_detail::Param<A>...);
};

// The callback of an enumeration: it receives one result and returns true to
// stop the enumeration (the caller has what it wants) or false to ask for the
// next result. The enumeration itself returns true when the callback stopped
// it and false when it ran out of results.
template <class... T>
using Yield = FunctionRef<bool(T...)>;

// The two answers a callback gives, spelled out.
inline constexpr bool kStop = true;
inline constexpr bool kNext = false;

}  // namespace lumden
