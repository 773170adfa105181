// Routes turn a domain Outcome into the answer: the value, or the refusal as
// the HTTP error that http::statusOf maps it to.
#pragma once

#include <utility>

#include "common/refusal.hpp"
#include "http/refusal_status.hpp"

namespace korvex::kit {

// The value of an outcome; throws the refusal's HttpError.
template <class T>
T take(Outcome<T> o) {
    if (!o) throw http::httpErrorOf(o.refusal());
    return std::move(o.value());
}
inline void take(const Outcome<void>& o) {
    if (!o) throw http::httpErrorOf(o.refusal());
}

}  // namespace korvex::kit
