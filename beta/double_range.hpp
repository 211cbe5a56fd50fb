// Extended values rounded to double where they may lie beyond the double
// range. Storing such a value raises overflow, a trap under a host's strict
// control word, so a quiet range test comes before the store.
#pragma once

namespace vorlanx {

// The least extended value that rounds to +inf in double: DBL_MAX plus half
// a unit in its last place (the tie goes to the even significand, inf).
constexpr long double kDoubleOverflow = 0x1.fffffffffffff8p+1023L;

}  // namespace vorlanx
