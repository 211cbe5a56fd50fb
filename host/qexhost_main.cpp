// qexhost: the substitute host's command line.
//
//   qexhost [--module PATH] describe
//   qexhost [--module PATH] call NAME OPTION N c1 r1 c2 n1 n2 p
//   qexhost [--module PATH] batch
//   qexhost [--module PATH] curve NAME OPTION N c1 r1 c2 n1 n2 [--from P] [--to P]
//           [--points K] [--csv FILE] [--svg FILE]
//
// describe prints the module's image information and its functions. call
// prints the result (%.17g) and exits 0, or prints "missing status=S flag=F"
// and exits 1. batch reads CSV records "option,N,c1,r1,c2,n1,n2,p" (RFC 4180)
// from standard input and writes "status,flag,result,result_bits" for each;
// a malformed record is reported on standard error and makes the exit
// status 2. curve evaluates NAME on a grid of p (host/curve.hpp), prints
// "AOQL A at p P" and exits 0, writing the curve as CSV and as an SVG plot
// when asked (a search stopped at its cap adds a note on standard error);
// when an evaluation fails it prints what call prints, writes no
// file and exits 1. An evaluation left through the math-error service has
// the status -1. Usage, loading and file errors exit 2.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/curve.hpp"
#include "host/host.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kExitResult = 0;
constexpr int kExitMissing = 1;
constexpr int kExitUsage = 2;

constexpr int kNumberCount = 7;                   // N, c1, r1, c2, n1, n2, p
constexpr int kBatchFields = 1 + kNumberCount;    // the option and the numbers
constexpr int kPlanNumbers = kNumberCount - 1;    // all but p
constexpr int kMaxCurvePoints = 1000000;
const char* const kBatchFunction = "ZELD";

#if defined(_WIN32)
const char* const kModuleFile = "vorlanx.dll";
#else
const char* const kModuleFile = "vorlanx.so";
#endif

int usage() {
  std::fputs(
      "usage: qexhost [--module PATH] describe\n"
      "       qexhost [--module PATH] call NAME OPTION N c1 r1 c2 n1 n2 p\n"
      "       qexhost [--module PATH] batch < cases.csv\n"
      "       qexhost [--module PATH] curve NAME OPTION N c1 r1 c2 n1 n2 [--from P] [--to P]\n"
      "               [--points K] [--csv FILE] [--svg FILE]\n",
      stderr);
  return kExitUsage;
}

// The module file beside the qexhost executable.
std::string default_module_path() {
  char path[4096];
#if defined(_WIN32)
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string executable(path, length < sizeof path ? length : 0);
#else
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  std::string executable(path, length > 0 ? static_cast<size_t>(length) : 0);
#endif
  const size_t slash = executable.find_last_of("/\\");
  if (slash == std::string::npos) return kModuleFile;
  return executable.substr(0, slash + 1) + kModuleFile;
}

// The whole text must be a number as strtod reads it.
bool parse_number(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// %.17g, with the non-finite values spelled the same on every C library.
std::string format_double(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// An option text and seven numbers: the arguments that Host::evaluate passes.
bool takes_zeld_arguments(const qexhost::RegisteredFunction& function) {
  if (function.argument_count != 1 + kNumberCount) return false;
  for (int j = 0; j < function.argument_count; ++j) {
    const uint32_t kind = j == 0 ? vorlanx::kArgumentKindText : vorlanx::kArgumentKindNumber;
    if (function.argument_kinds[j] != kind) return false;
  }
  return true;
}

const qexhost::RegisteredFunction* callable(const qexhost::Session& session,
                                            const std::string& name) {
  const qexhost::RegisteredFunction* function = session.find(name);
  if (function == nullptr) {
    std::fprintf(stderr, "qexhost: the module registers no function %s\n", name.c_str());
  } else if (!takes_zeld_arguments(*function)) {
    std::fprintf(stderr, "qexhost: %s does not take an option and seven numbers\n", name.c_str());
    function = nullptr;
  }
  return function;
}

// A zero-filled text field of the image information block.
std::string field_text(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

int describe(const qexhost::Session& session) {
  const vorlanx::ImageInformationBlock& block = *session.image_information();
  std::printf("marker: %s\n", field_text(block.marker, sizeof block.marker).c_str());
  std::printf("release: %s\n", field_text(block.release, sizeof block.release).c_str());
  std::printf("build id: %s\n", field_text(block.build_id, sizeof block.build_id).c_str());
  std::printf("build date: %s\n", field_text(block.build_date, sizeof block.build_date).c_str());
  std::printf("copyright:%s\n", block.copyright);  // the text begins with a blank
  for (const vorlanx::ModuleDescriptor* const* descriptor = block.descriptor_list->descriptors;
       *descriptor != nullptr; ++descriptor) {
    std::string name((*descriptor)->name, sizeof (*descriptor)->name);
    name.erase(name.find_last_not_of(' ') + 1);
    std::printf("module: %s\n", name.c_str());
  }
  for (const qexhost::RegisteredFunction& function : session.functions()) {
    std::printf("function %s: %d arguments:", function.name.c_str(), function.argument_count);
    for (uint32_t kind : function.argument_kinds) {
      if (kind == vorlanx::kArgumentKindText) {
        std::printf(" text");
      } else if (kind == vorlanx::kArgumentKindNumber) {
        std::printf(" number");
      } else {
        std::printf(" kind%u", static_cast<unsigned>(kind));
      }
    }
    std::printf("\n");
  }
  return kExitResult;
}

// The numbers of a command line; false with a message for one that is not.
bool parse_numbers(char** arguments, int count, double* numbers) {
  for (int j = 0; j < count; ++j) {
    if (!parse_number(arguments[j], &numbers[j])) {
      std::fprintf(stderr, "qexhost: not a number: \"%s\"\n", arguments[j]);
      return false;
    }
  }
  return true;
}

// Prints a failed evaluation (a math error, or the status and the flagged
// argument) and gives its exit status.
int report_failure(const qexhost::Evaluation& evaluation, qexhost::Host& host) {
  if (evaluation.math_error) {
    const vorlanx::MathErrorRecord& record = host.log().last_math_error;
    std::printf("math error kind=%d routine=%s operand_1=%s operand_2=%s\n",
                static_cast<int>(record.kind),
                record.routine_name != nullptr ? record.routine_name : "?",
                format_double(record.operand_1).c_str(), format_double(record.operand_2).c_str());
    return kExitMissing;
  }
  std::printf("missing status=%d flag=%d\n", static_cast<int>(evaluation.status),
              evaluation.flagged);
  return kExitMissing;
}

int call(qexhost::Session& session, qexhost::Host& host, char** arguments) {
  const std::string name = arguments[0];
  if (callable(session, name) == nullptr) return kExitUsage;
  double numbers[kNumberCount];
  if (!parse_numbers(arguments + 2, kNumberCount, numbers)) return kExitUsage;
  const qexhost::Evaluation evaluation = session.evaluate(name, arguments[1], numbers);
  if (evaluation.status != vorlanx::STATUS_OK) return report_failure(evaluation, host);
  std::printf("%s\n", format_double(evaluation.result).c_str());
  return kExitResult;
}

// arguments: NAME OPTION N c1 r1 c2 n1 n2, then the options, `count` in all.
int curve(qexhost::Session& session, qexhost::Host& host, char** arguments, int count) {
  const std::string name = arguments[0];
  if (callable(session, name) == nullptr) return kExitUsage;
  qexhost::CurveRequest request;
  request.plan.option = arguments[1];
  if (!parse_numbers(arguments + 2, kPlanNumbers, request.plan.numbers)) return kExitUsage;
  std::string csv_path, svg_path;
  for (int j = 2 + kPlanNumbers; j < count; j += 2) {
    const std::string option = arguments[j];
    if (j + 1 >= count) return usage();
    const char* const value = arguments[j + 1];
    double number = 0;
    if (option == "--csv") {
      csv_path = value;
    } else if (option == "--svg") {
      svg_path = value;
    } else if (option == "--from" && parse_numbers(&arguments[j + 1], 1, &number)) {
      request.from_given = true;
      request.from = number;
    } else if (option == "--to" && parse_numbers(&arguments[j + 1], 1, &number)) {
      request.to_given = true;
      request.to = number;
    } else if (option == "--points" && parse_numbers(&arguments[j + 1], 1, &number) &&
               number >= 2 && number <= kMaxCurvePoints && number == static_cast<int>(number)) {
      request.points = static_cast<int>(number);
    } else {
      return usage();
    }
  }
  if (request.from_given && request.to_given && !(request.from < request.to)) {
    std::fputs("qexhost: --from must be below --to\n", stderr);
    return kExitUsage;
  }
  const qexhost::Curve result = qexhost::compute_curve(session, name, request);
  if (!result.ok) {
    std::fprintf(stderr, "qexhost: %s fails at p = %s\n", name.c_str(),
                 format_double(result.failure_p).c_str());
    return report_failure(result.failure, host);
  }
  if (!result.converged) {
    std::fprintf(stderr, "qexhost: the AOQL search stopped after %d steps\n",
                 qexhost::kGoldenSectionCap);
  }
  if (!(result.points.front().p < result.points.back().p)) {
    std::fputs("qexhost: --from must be below the end of the curve\n", stderr);
    return kExitUsage;
  }
  std::printf("AOQL %s at p %.10g\n", format_double(result.aoql).c_str(), result.p_aoql);
  if (!csv_path.empty() && !qexhost::write_curve_csv(result, csv_path)) {
    std::fprintf(stderr, "qexhost: cannot write %s\n", csv_path.c_str());
    return kExitUsage;
  }
  if (!svg_path.empty() && !qexhost::write_curve_svg(result, name, request.plan, svg_path)) {
    std::fprintf(stderr, "qexhost: cannot write %s\n", svg_path.c_str());
    return kExitUsage;
  }
  return kExitResult;
}

// One CSV record (RFC 4180): fields separated by commas, a field may be
// double-quoted (commas, line breaks and doubled quotes inside), records end
// at LF or CRLF. Nothing is trimmed.
struct Record {
  std::vector<std::string> fields;
  int line = 0;  // where the record starts
  std::string error;
};

class CsvReader {
 public:
  explicit CsvReader(std::string text) : text_(std::move(text)) {}

  // false at the end of the input. Skips comment lines ('#') and a first
  // line that starts with "option" (the column names).
  bool next(Record* record) {
    while (position_ < text_.size() &&
           (text_[position_] == '#' || (position_ == 0 && text_.compare(0, 6, "option") == 0))) {
      skip_line();
    }
    if (position_ >= text_.size()) return false;
    *record = Record();
    record->line = line_;
    while (true) {
      std::string field;
      if (text_[position_] == '"') {
        if (!read_quoted(&field)) {
          record->error = "a quoted field is unterminated or not followed by a comma";
          skip_line();
          return true;
        }
      } else {
        while (position_ < text_.size() && text_[position_] != ',' && !at_record_end()) {
          field += text_[position_++];
        }
      }
      record->fields.push_back(field);
      if (position_ >= text_.size()) return true;
      if (text_[position_] != ',') {
        skip_line();  // the record's LF or CRLF
        return true;
      }
      ++position_;
    }
  }

 private:
  bool at_record_end() const {
    return text_[position_] == '\n' || text_.compare(position_, 2, "\r\n") == 0;
  }

  void skip_line() {
    const size_t end = text_.find('\n', position_);
    position_ = end == std::string::npos ? text_.size() : end + 1;
    ++line_;
  }

  // From the opening quote past the closing one, which the end of the input,
  // a comma or the end of the record must follow.
  bool read_quoted(std::string* field) {
    ++position_;
    while (position_ < text_.size()) {
      const char c = text_[position_++];
      if (c == '"') {
        if (position_ < text_.size() && text_[position_] == '"') {
          *field += '"';
          ++position_;
          continue;
        }
        return position_ >= text_.size() || text_[position_] == ',' || at_record_end();
      }
      if (c == '\n') ++line_;
      *field += c;
    }
    return false;
  }

  std::string text_;
  size_t position_ = 0;
  int line_ = 1;
};

int batch(qexhost::Session& session) {
  if (callable(session, kBatchFunction) == nullptr) return kExitUsage;
  CsvReader reader{
      std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>())};
  bool malformed = false;
  Record record;
  while (reader.next(&record)) {
    double numbers[kNumberCount];
    if (record.error.empty() && record.fields.size() != kBatchFields) {
      record.error = "expected " + std::to_string(kBatchFields) + " fields, found " +
                     std::to_string(record.fields.size());
    }
    for (int j = 0; record.error.empty() && j < kNumberCount; ++j) {
      if (!parse_number(record.fields[1 + j], &numbers[j])) {
        record.error = "field " + std::to_string(2 + j) + " is not a number: \"" +
                       record.fields[1 + j] + "\"";
      }
    }
    if (!record.error.empty()) {
      std::fprintf(stderr, "qexhost: line %d: %s\n", record.line, record.error.c_str());
      malformed = true;
      continue;
    }
    const qexhost::Evaluation evaluation =
        session.evaluate(kBatchFunction, record.fields[0], numbers);
    const std::string result =
        evaluation.status == vorlanx::STATUS_OK ? format_double(evaluation.result) : "";
    std::printf("%d,%d,%s,%016llx\n", static_cast<int>(evaluation.status), evaluation.flagged,
                result.c_str(), static_cast<unsigned long long>(evaluation.result_bits));
  }
  return malformed ? kExitUsage : kExitResult;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The same bytes in and out as the native build: no CR added before each
  // LF, none taken away, no end of input at a Ctrl-Z.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  int next = 1;
  std::string module_path;
  if (next + 1 < argc && std::strcmp(argv[next], "--module") == 0) {
    module_path = argv[next + 1];
    next += 2;
  } else {
    module_path = default_module_path();
  }
  if (next >= argc) return usage();
  const std::string command = argv[next++];
  const int remaining = argc - next;
  const bool known = (command == "describe" && remaining == 0) ||
                     (command == "call" && remaining == 2 + kNumberCount) ||
                     (command == "batch" && remaining == 0) ||
                     (command == "curve" && remaining >= 2 + kPlanNumbers);
  if (!known) return usage();

  qexhost::Host host;
  qexhost::Session session(host);
  std::string error;
  if (!session.start(module_path, &error)) {
    std::fprintf(stderr, "qexhost: %s\n", error.c_str());
    return kExitUsage;
  }
  if (command == "describe") return describe(session);
  if (command == "call") return call(session, host, argv + next);
  if (command == "curve") return curve(session, host, argv + next, remaining);
  return batch(session);
}
