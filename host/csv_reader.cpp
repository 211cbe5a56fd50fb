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
  if (!started_) {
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
  record->bytes_.clear();
  record->ends_.clear();
  record->error = CsvError::kNone;
  record->quoted = false;
  record->quote_line = 0;
  too_long_ = false;

  if (peek() == kEndOfInput) return failed_ ? Result::kReadError : Result::kEnd;
  record->line = line_;

  enum class State { kFieldStart, kUnquoted, kQuoted, kAfterQuote, kSkipLine };
  State state = State::kFieldStart;
  while (true) {
    // The bytes up to the next one that can end a field or the record, at
    // once.
    if (state == State::kUnquoted || state == State::kQuoted || state == State::kSkipLine) {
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
    const int c = get();
    if (c == kEndOfInput) {
      if (failed_) return Result::kReadError;
      if (state == State::kQuoted) record->error = CsvError::kUnterminatedQuote;
      if (state != State::kSkipLine) end_field(record);
      break;
    }
    if (c == '\n' && state != State::kQuoted) {
      ++line_;
      if (state != State::kSkipLine) end_field(record);
      break;
    }
    switch (state) {
      case State::kSkipLine:
        break;
      case State::kQuoted:
        if (c == '"') {
          state = State::kAfterQuote;
        } else {
          if (c == '\n') ++line_;
          append(record, static_cast<char>(c));
        }
        break;
      case State::kFieldStart:
      case State::kUnquoted:
      case State::kAfterQuote:
        if (c == '"' && state != State::kUnquoted) {
          // An opening quote, or the second of a doubled one.
          if (state == State::kAfterQuote) append(record, '"');
          if (state == State::kFieldStart) {
            record->quoted = true;
            record->quote_line = line_;
          }
          state = State::kQuoted;
        } else if (c == ',') {
          end_field(record);
          state = State::kFieldStart;
        } else if (c == '\r' && (peek() == '\n' || peek() == kEndOfInput)) {
          // CRLF, or a CR that ends the input: the LF (if any) comes next.
          if (failed_) return Result::kReadError;
          if (peek() == kEndOfInput) {
            end_field(record);
            return finish(record);
          }
        } else if (state == State::kAfterQuote) {
          record->error = CsvError::kTextAfterQuote;
          state = State::kSkipLine;
        } else {
          append(record, static_cast<char>(c));
          state = State::kUnquoted;
        }
        break;
    }
  }
  return finish(record);
}

CsvReader::Result CsvReader::finish(CsvRecord* record) {
  if (record->error == CsvError::kNone && too_long_) record->error = CsvError::kRecordTooLong;
  if (record->error != CsvError::kUnterminatedQuote) record->quote_line = 0;
  return Result::kRecord;
}

}  // namespace qexhost
