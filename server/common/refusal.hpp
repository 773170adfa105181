// The domain's one error vocabulary. A domain operation answers with a value
// or a Refusal: what kind of "no" it is and a message for the user. The kinds
// are few on purpose; the HTTP layer maps them to statuses in one place
// (http::statusOf), so a domain never names a status code.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace korvex {

struct Refusal {
    enum class Kind {
        NotFound,   // the thing named does not exist (or is not the caller's)
        Conflict,   // it exists, but its state forbids the operation now
        Invalid,    // the input itself is wrong, whatever the state
        Forbidden,  // the caller may not do this to it
    };
    Kind kind = Kind::Invalid;
    // One message, or several (e.g. every unbalanced line of a voucher).
    // Never empty.
    std::vector<std::string> messages;

    const std::string& message() const { return messages.front(); }

    static Refusal notFound(std::string m) { return {Kind::NotFound, {std::move(m)}}; }
    static Refusal conflict(std::string m) { return {Kind::Conflict, {std::move(m)}}; }
    static Refusal invalid(std::string m) { return {Kind::Invalid, {std::move(m)}}; }
    static Refusal invalidAll(std::vector<std::string> ms) {
        return {Kind::Invalid, std::move(ms)};
    }
    static Refusal forbidden(std::string m) { return {Kind::Forbidden, {std::move(m)}}; }
};

// A Refusal on its way out of a nested call inside a domain operation (for
// example out of a database transaction, which it rolls back). It stays inside
// the domain layer: the operation's entry point turns it back into a value
// with `attempt`. The router also maps a stray one, so none becomes a 500.
class Refused : public std::exception {
  public:
    explicit Refused(Refusal r) : refusal_(std::move(r)) {}
    const Refusal& refusal() const { return refusal_; }
    const char* what() const noexcept override { return refusal_.message().c_str(); }

  private:
    Refusal refusal_;
};

// Shorthands for the nested calls.
[[noreturn]] inline void refuse(Refusal r) {
    throw Refused(std::move(r));
}
[[noreturn]] inline void refuseNotFound(std::string m) {
    refuse(Refusal::notFound(std::move(m)));
}
[[noreturn]] inline void refuseConflict(std::string m) {
    refuse(Refusal::conflict(std::move(m)));
}
[[noreturn]] inline void refuseInvalid(std::string m) {
    refuse(Refusal::invalid(std::move(m)));
}
[[noreturn]] inline void refuseForbidden(std::string m) {
    refuse(Refusal::forbidden(std::move(m)));
}

// A value or a refusal. Outcome<void> carries no value.
template <class T>
class [[nodiscard]] Outcome {
  public:
    Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Outcome(Refusal r) : v_(std::in_place_index<1>, std::move(r)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    const Refusal& refusal() const { return std::get<1>(v_); }

  private:
    std::variant<T, Refusal> v_;
};

template <>
class [[nodiscard]] Outcome<void> {
  public:
    Outcome() = default;
    Outcome(Refusal r) : r_(std::move(r)) {}
    bool ok() const { return !r_; }
    explicit operator bool() const { return ok(); }
    const Refusal& refusal() const { return *r_; }

  private:
    std::optional<Refusal> r_;
};

namespace detail {
template <class T>
struct AsOutcome {
    using type = Outcome<T>;
};
template <class T>
struct AsOutcome<Outcome<T>> {
    using type = Outcome<T>;
};
}  // namespace detail

// Runs fn (which returns T, or an Outcome<T>) and answers its result, or the
// refusal a nested call threw. Other exceptions pass through: they are faults,
// not answers.
template <class Fn>
auto attempt(Fn&& fn) {
    using R = std::invoke_result_t<Fn&>;
    if constexpr (std::is_void_v<R>) {
        try {
            fn();
            return Outcome<void>();
        } catch (const Refused& e) {
            return Outcome<void>(e.refusal());
        }
    } else {
        using O = typename detail::AsOutcome<R>::type;
        try {
            return O(fn());
        } catch (const Refused& e) {
            return O(e.refusal());
        }
    }
}

}  // namespace korvex
