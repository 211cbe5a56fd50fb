// The CSV reader (host/csv_reader.hpp): a state machine over the bytes of one
// record, reading the source a buffer at a time.
#include "host/csv_reader.hpp"

#include <cstring>
#include <utility>

namespace qexhost {

namespace {

constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

}  // namespace

const char* describe(CsvError error) {
  switch (error) {
    case CsvError::kNone:
      return "no error";
    case CsvError::kTextAfterQuote:
      return "text follows the closing quote of a field";
    case CsvError::kUnterminatedQuote:
      return "a quoted field is not closed";
    case CsvError::kRecordTooLong:
      return "the record is too long";
  }
  return "?";
}

CsvReader::CsvReader(CsvSource source) : source_(std::move(source)), buffer_(kBufferBytes) {}

bool CsvReader::fill() {
  if (at_end_ || failed_) return false;
  // Keep what is not consumed yet (a few bytes of lookahead at most).
  const size_t kept = size_ - position_;
  if (kept == buffer_.size()) return true;
  std::memmove(buffer_.data(), buffer_.data() + position_, kept);
  position_ = 0;
  size_ = kept;
  const long count = source_(buffer_.data() + kept, buffer_.size() - kept);
  if (count <= 0) {
    at_end_ = count == 0;
    failed_ = count < 0;
    return false;
  }
  size_ += static_cast<size_t>(count) < buffer_.size() - kept ? static_cast<size_t>(count)
                                                              : buffer_.size() - kept;
  return true;
}

bool CsvReader::holds(size_t count) {
  while (size_ - position_ < count) {
    if (!fill()) return false;
  }
  return true;
}

void CsvReader::append(CsvRecord* record, char c) {
  if (record->bytes_.size() >= kMaxRecordBytes) {
    too_long_ = true;
    return;
  }
  record->bytes_ += c;
}

void CsvReader::append(CsvRecord* record, const char* bytes, size_t count) {
  const size_t room = kMaxRecordBytes - record->bytes_.size();
  if (count > room) {
    too_long_ = true;
    count = room;
  }
  record->bytes_.append(bytes, count);
}

void CsvReader::end_field(CsvRecord* record) {
  append(record, '\0');
  if (!too_long_) record->ends_.push_back(record->bytes_.size() - 1);
}

CsvReader::Result CsvReader::next(CsvRecord* record) {
  if (!started_) skip_byte_order_mark();
  clear(record);
  if (peek() == kEndOfInput) return failed_ ? Result::kReadError : Result::kEnd;
  record->line = line_;
  State state = State::kFieldStart;
  while (state != State::kRecordEnd && state != State::kReadFailed) {
    take_run(state, record);
    state = after(state, get(), record);
  }
  return state == State::kReadFailed ? Result::kReadError : finish(record);
}

void CsvReader::skip_byte_order_mark() {
  // Only bytes that match the mark so far are waited for, so a pipe that
  // has sent a whole record is never kept waiting here.
  started_ = true;
  size_t matched = 0;
  while (matched < sizeof kByteOrderMark && holds(matched + 1) &&
         static_cast<unsigned char>(buffer_[position_ + matched]) == kByteOrderMark[matched]) {
    ++matched;
  }
  if (matched == sizeof kByteOrderMark) position_ += matched;
}

void CsvReader::clear(CsvRecord* record) {
  record->bytes_.clear();
  record->ends_.clear();
  record->error = CsvError::kNone;
  record->quoted = false;
  record->quote_line = 0;
  too_long_ = false;
}

// The steps of next's loop, inline there: as calls they would cost a tenth
// of batch's time on records that need no kernel.
inline void CsvReader::take_run(State state, CsvRecord* record) {
  if (state != State::kUnquoted && state != State::kQuoted && state != State::kSkipLine) return;
  const char* const begin = buffer_.data() + position_;
  const char* const end = buffer_.data() + size_;
  const char* stop = begin;
  if (state == State::kUnquoted) {
    while (stop < end && *stop != ',' && *stop != '\n' && *stop != '\r') ++stop;
  } else if (state == State::kQuoted) {
    while (stop < end && *stop != '"' && *stop != '\n') ++stop;
  } else {
    stop = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    if (stop == nullptr) stop = end;
  }
  if (state != State::kSkipLine) append(record, begin, static_cast<size_t>(stop - begin));
  position_ += static_cast<size_t>(stop - begin);
}

inline CsvReader::State CsvReader::after(State state, int c, CsvRecord* record) {
  if (c == kEndOfInput) {
    if (failed_) return State::kReadFailed;
    if (state == State::kQuoted) record->error = CsvError::kUnterminatedQuote;
    if (state != State::kSkipLine) end_field(record);
    return State::kRecordEnd;
  }
  if (c == '\n' && state != State::kQuoted) {
    ++line_;
    if (state != State::kSkipLine) end_field(record);
    return State::kRecordEnd;
  }
  if (state == State::kSkipLine) return state;
  if (state == State::kQuoted) {
    if (c == '"') return State::kAfterQuote;
    if (c == '\n') ++line_;
    append(record, static_cast<char>(c));
    return state;
  }
  return outside_quotes(state, c, record);
}

inline CsvReader::State CsvReader::outside_quotes(State state, int c, CsvRecord* record) {
  if (c == '"' && state != State::kUnquoted) {
    // An opening quote, or the second of a doubled one.
    if (state == State::kAfterQuote) append(record, '"');
    if (state == State::kFieldStart) {
      record->quoted = true;
      record->quote_line = line_;
    }
    return State::kQuoted;
  }
  if (c == ',') {
    end_field(record);
    return State::kFieldStart;
  }
  if (c == '\r' && (peek() == '\n' || peek() == kEndOfInput)) {
    // CRLF, or a CR that ends the input: the LF (if any) comes next.
    if (failed_) return State::kReadFailed;
    if (peek() == kEndOfInput) {
      end_field(record);
      return State::kRecordEnd;
    }
    return state;
  }
  if (state == State::kAfterQuote) {
    record->error = CsvError::kTextAfterQuote;
    return State::kSkipLine;
  }
  append(record, static_cast<char>(c));
  return State::kUnquoted;
}

CsvReader::Result CsvReader::finish(CsvRecord* record) {
  if (record->error == CsvError::kNone && too_long_) record->error = CsvError::kRecordTooLong;
  if (record->error != CsvError::kUnterminatedQuote) record->quote_line = 0;
  return Result::kRecord;
}

}  // namespace qexhost
