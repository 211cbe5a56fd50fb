// ZELD: average outgoing quality of a double-sampling acceptance plan under
// rectifying inspection, as the host calls it.
#pragma once

#include <cstdint>

#include "module/host_records.hpp"

namespace vorlanx {

// The evaluation routine registered as ZELD. Arguments: option ("REP", "R",
// "NOREP", "N"), N, c1, r1, c2, n1, n2, p. Returns STATUS_OK with the AOQ in
// *result, or another status with *result left at the host's missing value.
// Accuracy: docs/accuracy.md (the ZELD rows over zeld_plans.csv).
int32_t outgoing_quality_eval(ArgumentBlock* block, double* result);

// Compares two texts given by address and length (null address: empty;
// negative length: up to a zero byte). Equal when they agree byte by byte and
// the longer one holds only blanks beyond the shorter: 0. Otherwise the
// 1-based position of the first difference, positive when the first text's
// byte (a blank past its end) is the greater unsigned byte.
int32_t compare_blank_padded(const char* first, int32_t first_length, const char* second,
                             int32_t second_length);

}  // namespace vorlanx
