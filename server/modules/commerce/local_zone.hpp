// A marketplace's time zone (IANA name, from the ICU time zone database):
// which local day an instant falls on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/business_date.hpp"

namespace korvex::commerce {

class LocalZone {
  public:
    // nullopt for a name the database does not know.
    static std::optional<LocalZone> named(const std::string& ianaName);
    // The local day of an instant (epoch milliseconds).
    BusinessDate dayOf(int64_t millis) const;
    // The offset from UTC at an instant, in milliseconds.
    int64_t offsetAt(int64_t millis) const;

  private:
    std::shared_ptr<const void> zone_;  // icu::TimeZone, kept out of this header
};

}  // namespace korvex::commerce
