// qexhost batch (host/batch.hpp): records read one at a time, evaluated in
// runs of up to kMaxRunRecords, written and flushed as they are done.
#include "host/batch.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

#include "function/outgoing_quality.hpp"
#include "host/csv_reader.hpp"
#include "host/number_text.hpp"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qexhost {

namespace {

// A record's fields are ZELD's arguments.
constexpr size_t kFieldCount = vorlanx::kZeldArgumentCount;

// A run ends after kMaxRunRecords records or kMaxRunOptionBytes bytes of
// option texts. Its length adapts so that a run takes about kRunTarget:
// a short run doubles the next, a long one halves it, so that slow records
// are written nearly one by one and fast ones in long runs.
constexpr size_t kMaxRunRecords = 256;
constexpr size_t kMaxRunOptionBytes = size_t{1} << 16;
constexpr std::chrono::milliseconds kRunTarget{10};

// The output is flushed when a run ends this long after the last flush.
constexpr std::chrono::milliseconds kFlushInterval{100};

// The output line of a record that cannot be parsed.
constexpr const char* kUnparsableLine = "unparsable,,,";

// How much of a field a message shows.
constexpr size_t kShownFieldBytes = 40;

using Clock = std::chrono::steady_clock;

long read_some(int input, char* buffer, size_t capacity) {
#if defined(_WIN32)
  const unsigned limit = 1u << 30;
  return _read(input, buffer, capacity < limit ? static_cast<unsigned>(capacity) : limit);
#else
  ssize_t count;
  do {
    count = read(input, buffer, capacity);
  } while (count < 0 && errno == EINTR);
  return static_cast<long>(count);
#endif
}

// A field as a message shows it: quoted, cut at kShownFieldBytes bytes, and
// bytes outside printable ASCII as \xHH.
std::string shown(std::string_view field) {
  std::string text = "\"";
  for (size_t i = 0; i < field.size() && i < kShownFieldBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      static const char kDigits[] = "0123456789abcdef";
      text += "\\x";
      text += kDigits[c >> 4];
      text += kDigits[c & 15];
    }
  }
  return text + (field.size() > kShownFieldBytes ? "...\"" : "\"");
}

// The exact header line (asked only of the first record).
bool is_header(const CsvRecord& record) {
  if (record.quoted || record.error != CsvError::kNone || record.size() != kFieldCount) {
    return false;
  }
  for (size_t i = 0; i < kFieldCount; ++i) {
    if (record.field(i) != kZeldArgumentNames[i]) return false;
  }
  return true;
}

class Batch {
 public:
  Batch(Session& session, const std::string& function, int input, std::FILE* output,
        std::FILE* messages)
      : session_(session),
        function_(function),
        input_(input),
        output_(output),
        messages_(messages) {}

  BatchOutcome run() {
    last_flush_ = Clock::now();
    // Whatever is done goes out before the next read, which may wait.
    CsvReader reader([this](char* buffer, size_t capacity) -> long {
      if (!drain() || !flush()) return -1;
      const long count = read_some(input_, buffer, capacity);
      if (count < 0) read_error_ = errno;
      return count;
    });
    CsvRecord record;
    bool first = true;
    while (true) {
      const CsvReader::Result result = reader.next(&record);
      if (outcome_.write_failed) return outcome_;
      if (result == CsvReader::Result::kReadError) {
        outcome_.read_failed = true;
        outcome_.error = std::strerror(read_error_);
        break;
      }
      if (result == CsvReader::Result::kEnd) break;
      const bool header = first && is_header(record);
      first = false;
      if (header) continue;
      take(record);
      if (entries_.size() >= run_capacity_ || option_bytes_ >= kMaxRunOptionBytes) {
        if (!drain()) return outcome_;
      }
    }
    // The records read before a read error are written too.
    if (drain()) flush();
    return outcome_;
  }

 private:
  // A record of the run; those that can be parsed have their arguments in
  // calls_, in order.
  struct Entry {
    uint64_t line;
    std::string message;  // why the record cannot be parsed; empty when it can
  };

  void take(const CsvRecord& record) {
    ZeldArguments arguments;
    Entry entry{record.line, problem(record, &arguments)};
    if (entry.message.empty()) {
      const std::string_view option = record.field(kOption);
      arguments.option.assign(option.data(), option.size());
      option_bytes_ += option.size();
      calls_.push_back(std::move(arguments));
    }
    entries_.push_back(std::move(entry));
  }

  // Why the record cannot be evaluated (empty when it can), reading the
  // numbers on the way.
  static std::string problem(const CsvRecord& record, ZeldArguments* arguments) {
    switch (record.error) {
      case CsvError::kNone:
        break;
      case CsvError::kTextAfterQuote:
        return std::string(describe(record.error)) + "; the record ends at the line break";
      case CsvError::kUnterminatedQuote:
        return std::string(describe(record.error)) + ": the quote on line " +
               std::to_string(record.quote_line) + " runs to the end of the input";
      case CsvError::kRecordTooLong:
        return std::string(describe(record.error)) + ": over " +
               std::to_string(CsvReader::kMaxRecordBytes) + " bytes";
    }
    if (record.size() == 1 && record.field(0).empty() && !record.quoted) return "an empty line";
    if (record.size() != kFieldCount) {
      return "expected " + std::to_string(kFieldCount) + " fields, found " +
             std::to_string(record.size());
    }
    for (int j = kLotSize; j <= kFraction; ++j) {
      if (!parse_number(record.c_str(j), record.field(j).size(), &number(*arguments, j))) {
        return "field " + std::to_string(j + 1) + " (" + kZeldArgumentNames[j] +
               ") is not a number: " + shown(record.field(j));
      }
    }
    return "";
  }

  // Evaluates the records taken so far and writes their lines; false when
  // writing fails.
  bool drain() {
    if (outcome_.write_failed) return false;
    if (entries_.empty()) return true;
    const Clock::time_point start = Clock::now();
    evaluations_.resize(calls_.size());
    if (!calls_.empty()) {
      session_.evaluate_run(function_, calls_.data(), calls_.size(), evaluations_.data());
    }
    size_t next = 0;
    for (const Entry& entry : entries_) {
      const bool written =
          entry.message.empty() ? write_line(evaluations_[next++]) : write_unparsable(entry);
      if (!written) return false;
    }
    outcome_.records += entries_.size();
    entries_.clear();
    calls_.clear();
    option_bytes_ = 0;
    const Clock::time_point end = Clock::now();
    run_capacity_ = end - start < kRunTarget ? std::min(2 * run_capacity_, kMaxRunRecords)
                                             : std::max(run_capacity_ / 2, size_t{1});
    return end - last_flush_ < kFlushInterval || flush();
  }

  bool write_line(const Evaluation& evaluation) {
    char line[80];
    char* end = std::to_chars(line, line + 12, static_cast<int>(evaluation.status)).ptr;
    *end++ = ',';
    end = std::to_chars(end, end + 12, evaluation.flagged).ptr;
    *end++ = ',';
    if (evaluation.status == vorlanx::STATUS_OK) end = format_double(evaluation.result, end);
    *end++ = ',';
    end = format_hex16(evaluation.result_bits, end);
    *end++ = '\n';
    return write(line, static_cast<size_t>(end - line));
  }

  // The line, then the message right after it (standard output flushed
  // first, so that the two stay in order where they meet).
  bool write_unparsable(const Entry& entry) {
    ++outcome_.unparsable;
    if (!write(kUnparsableLine, std::strlen(kUnparsableLine)) || !write("\n", 1) || !flush()) {
      return false;
    }
    std::fprintf(messages_, "qexhost: line %llu: %s\n", static_cast<unsigned long long>(entry.line),
                 entry.message.c_str());
    return true;
  }

  bool write(const char* bytes, size_t size) {
    if (std::fwrite(bytes, 1, size, output_) == size) return true;
    return failed_writing();
  }

  bool flush() {
    if (outcome_.write_failed) return false;
    last_flush_ = Clock::now();
    return std::fflush(output_) == 0 || failed_writing();
  }

  bool failed_writing() {
    outcome_.write_failed = true;
    outcome_.error = std::strerror(errno);
    return false;
  }

  Session& session_;
  const std::string& function_;
  const int input_;
  std::FILE* const output_;
  std::FILE* const messages_;
  BatchOutcome outcome_;
  int read_error_ = 0;

  std::vector<Entry> entries_;        // the run being gathered
  std::vector<ZeldArguments> calls_;  // the arguments of those that can be parsed
  size_t option_bytes_ = 0;           // the size of their option texts
  std::vector<Evaluation> evaluations_;
  size_t run_capacity_ = 1;
  Clock::time_point last_flush_;
};

}  // namespace

BatchOutcome run_batch(Session& session, const std::string& function, int input, std::FILE* output,
                       std::FILE* messages) {
  return Batch(session, function, input, output, messages).run();
}

}  // namespace qexhost
