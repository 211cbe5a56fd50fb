// A streaming reader of CSV records (RFC 4180), one record at a time from a
// byte source, in bounded memory.
//
// Fields are separated by commas; a field that begins with a double quote
// runs to the matching closing quote and may hold commas, line breaks and
// doubled quotes (one quote each). A record ends at LF, at CRLF, or at the
// end of the input (a missing final line break is fine); a CR directly
// before the end of the input ends it too, any other CR outside quotes is
// part of its field. Nothing is trimmed. A UTF-8 byte order mark at the very
// start of the input is skipped. An empty line is a record of one empty
// field.
//
// A malformed record is still a record, with the error set, and reading
// goes on after it:
// - text after a closing quote other than a comma or the end of the record:
//   the record ends at the next line break;
// - a quoted field still open at the end of the input: the record holds
//   everything up to there (RFC 4180 makes the rest of the input part of
//   the field);
// - more than kMaxRecordBytes bytes of field contents: the rest of the
//   record is read and dropped.
// Line numbers count LF bytes, those inside quoted fields included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qexhost {

// Where the bytes come from: fills `buffer` with up to `capacity` bytes and
// returns how many, 0 at the end of the input, -1 when reading fails.
using CsvSource = std::function<long(char* buffer, size_t capacity)>;

enum class CsvError {
  kNone,
  kTextAfterQuote,     // a closing quote followed by something else
  kUnterminatedQuote,  // a quoted field open at the end of the input
  kRecordTooLong,      // more than kMaxRecordBytes bytes of contents
};

// The reason in words, for messages.
const char* describe(CsvError error);

class CsvRecord {
 public:
  uint64_t line = 0;        // where the record starts, from 1
  uint64_t quote_line = 0;  // kUnterminatedQuote: where the open quote is
  bool quoted = false;      // some field of it was quoted
  CsvError error = CsvError::kNone;

  size_t size() const { return ends_.size(); }
  std::string_view field(size_t i) const {
    const size_t start = i == 0 ? 0 : ends_[i - 1] + 1;
    return std::string_view(bytes_.data() + start, ends_[i] - start);
  }
  // The field followed by a zero byte (so that strtod can read it in place;
  // a zero byte inside the field ends that reading early).
  const char* c_str(size_t i) const { return field(i).data(); }

 private:
  friend class CsvReader;
  std::string bytes_;         // each field's bytes and a zero byte
  std::vector<size_t> ends_;  // where each field's zero byte is
};

class CsvReader {
 public:
  static constexpr size_t kMaxRecordBytes = size_t{1} << 20;
  static constexpr size_t kBufferBytes = size_t{1} << 16;

  enum class Result { kRecord, kEnd, kReadError };

  explicit CsvReader(CsvSource source);

  // The next record (kRecord, malformed ones included), the end of the input
  // (kEnd), or a read error of the source (kReadError, after which the
  // record being read is lost and every later call gives kReadError too).
  Result next(CsvRecord* record);

 private:
  static constexpr int kEndOfInput = -1;

  // The next byte, or kEndOfInput at the end of the input or a read error.
  int get() {
    if (position_ == size_ && !fill()) return kEndOfInput;
    return static_cast<unsigned char>(buffer_[position_++]);
  }
  // The same without consuming it.
  int peek() {
    if (position_ == size_ && !fill()) return kEndOfInput;
    return static_cast<unsigned char>(buffer_[position_]);
  }
  // Where the reader is in a record: at a field's start, inside an unquoted
  // or a quoted field, after a closing quote, skipping the rest of a
  // malformed line; and the ends, the record read or the source failed.
  enum class State {
    kFieldStart,
    kUnquoted,
    kQuoted,
    kAfterQuote,
    kSkipLine,
    kRecordEnd,
    kReadFailed
  };
  void skip_byte_order_mark();
  // Empties the record for the next one.
  void clear(CsvRecord* record);
  // Takes the bytes up to the next one that can end a field or the record
  // at once (in an unquoted or quoted field, or skipped on a malformed line).
  void take_run(State state, CsvRecord* record);
  // The state after byte c (or kEndOfInput) in `state`; the state outside
  // quotes, at a field's start, in an unquoted field or after a quote.
  State after(State state, int c, CsvRecord* record);
  State outside_quotes(State state, int c, CsvRecord* record);

  // Reads more after the unconsumed bytes; false at the end or on an error.
  bool fill();
  // At least `count` unconsumed bytes, reading as needed.
  bool holds(size_t count);
  void append(CsvRecord* record, char c);
  void append(CsvRecord* record, const char* bytes, size_t count);
  void end_field(CsvRecord* record);
  Result finish(CsvRecord* record);

  CsvSource source_;
  std::vector<char> buffer_;
  size_t position_ = 0;
  size_t size_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool started_ = false;  // the byte order mark has been looked for
  bool too_long_ = false;
  uint64_t line_ = 1;
};

}  // namespace qexhost
