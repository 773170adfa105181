/*
 * Looks up an ICU time zone by IANA name and maps epoch-millisecond instants to local business
 * days. named() resolves the zone once; offsetAt() asks ICU for the raw plus daylight offset at an
 * instant, and dayOf() shifts the instant by that offset before flooring to whole days.
 */
#include "modules/commerce/local_zone.hpp"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace korvex::commerce {

std::optional<LocalZone> LocalZone::named(const std::string& ianaName) {
    auto id = icu::UnicodeString::fromUTF8(ianaName);
    std::shared_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(id));
    icu::UnicodeString got;
    // ICU answers an unknown name with "Etc/Unknown" (offset 0).
    if (!tz || tz->getID(got) == icu::UnicodeString("Etc/Unknown")) return std::nullopt;
    LocalZone z;
    // The aliasing constructor shares ownership of the ICU zone while storing it type-erased,
    // matching the header's void pointer.
    z.zone_ = std::shared_ptr<const void>(tz, tz.get());
    return z;
}

int64_t LocalZone::offsetAt(int64_t millis) const {
    const auto* tz = static_cast<const icu::TimeZone*>(zone_.get());
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    tz->getOffset(static_cast<UDate>(millis), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return int64_t(raw) + dst;
}

BusinessDate LocalZone::dayOf(int64_t millis) const {
    int64_t local = millis + offsetAt(millis);
    // Floors rather than truncates for instants before the epoch: local = -1 gives -((1 +
    // 86399999) / 86400000) = -1, the day before, not day 0.
    int64_t days = local >= 0 ? local / 86400000 : -((-local + 86399999) / 86400000);
    return BusinessDate::fromDays(static_cast<int>(days));
}

}  // namespace korvex::commerce
