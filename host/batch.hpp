// qexhost batch: evaluates a function that takes an option and seven
// numbers (ZELD) for each CSV record "option,N,c1,r1,c2,n1,n2,p" of the
// input and writes one line per record, in order, as the records are
// evaluated:
//
//   status,flag,result,result_bits     an evaluated record: the status, the
//                                      flagged argument (-1 for none), the
//                                      result (%.17g; empty unless the
//                                      status is 0) and its 16 hex digits
//   unparsable,,,                      a record that cannot be read as the
//                                      eight fields; standard error names
//                                      its line and the reason
//
// The input is RFC 4180 CSV as host/csv_reader.hpp reads it; a first line
// that is exactly the header "option,N,c1,r1,c2,n1,n2,p" is skipped, nothing
// else. The numbers are read by strtod, whole field each.
//
// Memory stays bounded whatever the input: records are read one at a time
// (up to CsvReader::kMaxRecordBytes each) and evaluated in short runs. The
// output is written in blocks, and flushed whenever more input has to be
// read, when a run ends 0.1 s or more after the last flush, and at the
// end, so that a reader of a pipe sees each line as soon as the records
// before the next read are done.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/session.hpp"

namespace qexhost {

struct BatchOutcome {
  uint64_t records = 0;     // lines written
  uint64_t unparsable = 0;  // of which unparsable
  bool read_failed = false;
  bool write_failed = false;
  std::string error;  // the failed read's or write's reason
};

// Reads the records from file descriptor `input`, evaluates `function` of
// the session for each, writes the lines to `output` and the unparsable
// records' messages ("qexhost: line L: reason") to `messages`. Stops at the
// end of the input or at the first read or write error.
BatchOutcome run_batch(Session& session, const std::string& function, int input, std::FILE* output,
                       std::FILE* messages);

}  // namespace qexhost
