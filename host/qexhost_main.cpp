// qexhost: the substitute host's command line (the usage text below says
// what each command does).
//
// describe prints the module's image information and its functions. call
// prints the result (%.17g), or "missing: " with the reason, the status and
// the flagged argument (host/rejection.hpp). batch is host/batch.hpp. curve
// evaluates NAME on a grid of p (host/curve.hpp), prints "AOQL A at p P" and
// writes the curve as CSV and as an SVG plot when asked, all files or none;
// when an evaluation fails it prints what call prints and writes no file. An
// evaluation left through the math-error service has the status -1. report
// and design (host/plan_report.hpp, host/design_command.hpp) run on the
// module's code linked in.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/atomic_file.hpp"
#include "host/batch.hpp"
#include "host/curve.hpp"
#include "host/design_command.hpp"
#include "host/number_text.hpp"
#include "host/parallel.hpp"
#include "host/plan_report.hpp"
#include "host/rejection.hpp"
#include "host/session.hpp"
#include "host/zeld_arguments.hpp"
#include "module/registration.hpp"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The exit statuses, as the usage states them.
constexpr int kExitDone = 0;
constexpr int kExitMissing =
    1;  // no result (call, curve, report, design), a record not parsed (batch)
// Curve and report can also end with this status after their evaluations, when the computed end of
// the grid turns out not to lie above its start.
constexpr int kExitUsage = 2;
constexpr int kExitIo = 3;
// Batch also ends with this status when the module loads but has no usable kBatchFunction. There
// the name is fixed in the program, whereas a name typed for call or curve is a usage error.
constexpr int kExitModule = 4;
constexpr int kExitInterrupted = 130;  // 128 + SIGINT, as a shell reports a program it stopped

// These two bounds are written out again as text in kPointsTaken and in kUsage, so all three
// places change together. The upper one also keeps a count well inside an int, which the casts
// after point_count rely on.
constexpr int kMinCurvePoints = 2;
constexpr int kMaxCurvePoints = 1000000;
// Only batch sets this buffer on standard output. Its last part is written by finish, which is
// also where a late write failure comes to light.
constexpr size_t kOutputBuffer = size_t{1} << 16;
const char* const kBatchFunction = "ZELD";

// A curve or a design shows its progress on a terminal once it has run
// this long; QEXHOST_PROGRESS_AFTER (seconds) sets another delay.
constexpr double kProgressDelay = 1.0;
constexpr std::chrono::milliseconds kProgressInterval{250};

#if defined(_WIN32)
const char* const kModuleFile = "vorlanx.dll";
#else
const char* const kModuleFile = "vorlanx.so";
#endif

// The text goes out through fputs, so the percent sign in it stands single; printf would read it
// as a conversion. Defaults, limits and exit statuses are plain text here and do not follow the
// constants by themselves.
const char kUsage[] =
    "usage: qexhost [--module PATH] describe\n"
    "       qexhost [--module PATH] call NAME OPTION N c1 r1 c2 n1 n2 p\n"
    "       qexhost [--module PATH] batch < records.csv\n"
    "       qexhost [--module PATH] curve NAME OPTION N c1 r1 c2 n1 n2 [--from P] [--to P]\n"
    "               [--points K] [--csv FILE] [--svg FILE]\n"
    "       qexhost report PLAN [--process-average P] [--pa LIST]\n"
    "               [--p LIST | --from P --to P --points K] [--csv FILE] [--svg FILE]\n"
    "       qexhost design aoql --lot N --process-average P --aoql L [--option REP|NOREP]\n"
    "               [SPACE] [OUTPUT]\n"
    "       qexhost design ltpd --lot N --process-average P --ltpd PT [--consumer-risk B]\n"
    "               [SPACE] [OUTPUT]\n"
    "       qexhost design risks --p1 P1 --alpha A --p2 P2 --beta B [--lot N] [SPACE] [OUTPUT]\n"
    "               SPACE: [--n2-ratio K[,K...]] [--max-c2 C] [--free-r1]\n"
    "               OUTPUT: [--top K] [--csv FILE] [--report-csv FILE] [--report-svg FILE]\n"
    "       qexhost --help\n"
    "\n"
    "--module PATH  the module file (default: the one beside qexhost); a bare\n"
    "               file name is a file in the current directory\n"
    "describe       the module's image information and functions\n"
    "call           NAME once: the result, or why it is missing\n"
    "batch          for each CSV record option,N,c1,r1,c2,n1,n2,p of standard\n"
    "               input one line status,flag,result,result_bits, or\n"
    "               unparsable,,, for a record that cannot be read (its line\n"
    "               and the reason on standard error); a first line that is\n"
    "               exactly option,N,c1,r1,c2,n1,n2,p is skipped\n"
    "curve          the AOQL of the plan, and its AOQ curve over p: --from and\n"
    "               --to finite numbers, --from below --to (default 0 to where\n"
    "               the AOQ falls below 1 % of the AOQL), --points a whole\n"
    "               number from 2 to 1000000 (default 201), --csv and --svg\n"
    "               the files to write (all or none)\n"
    "report         a sampling plan's risk points, AOQL (REP and NOREP), largest\n"
    "               ASN and, at --process-average, its measures; PLAN is\n"
    "               N c1 r1 c2 n1 n2 (double sampling) or N n c (single);\n"
    "               --pa more acceptance probabilities whose p to solve, --p\n"
    "               the table's p (comma-separated), else --from, --to,\n"
    "               --points as for curve; --csv the table\n"
    "               p,pa1,pa2,pa,asn,asn_curtailed,ati,aoq_rep,aoq_norep, --svg\n"
    "               the OC, ASN, AOQ and ATI plots (all files or none); the\n"
    "               module's code is linked in, no module file is loaded\n"
    "design         the plan of least ATI at the process average with an AOQL\n"
    "               (aoql) or a Pa at the LTPD (ltpd) within the bound, or of\n"
    "               least ASN at P1 with Pa(P1) >= 1 - A and Pa(P2) <= B\n"
    "               (risks), for the lot N, exactly over the space: double\n"
    "               plans with n2 = k n1 (--n2-ratio, default 1,2), 0 <= c1 <\n"
    "               c2 <= --max-c2 (default 20), r1 = c2 + 1 (--free-r1: every\n"
    "               r1 from c1 + 2), n1 + n2 <= N; single plans with c <=\n"
    "               --max-c2; the best double and single plan side by side;\n"
    "               --top the plans of each kind in the CSV (default 5), --csv\n"
    "               stages,N,n1,c1,r1,n2,c2,objective,constraint,\n"
    "               --report-csv and --report-svg the chosen plan's report (all\n"
    "               files or none); probabilities strictly between 0 and 1,\n"
    "               --consumer-risk 0.10 by default, --option REP by default\n"
    "\n"
    "exit status: 0 done; 1 no result (call, curve, report, design) or some record\n"
    "that cannot be parsed (batch); 2 usage error; 3 reading or writing failed; 4\n"
    "the module cannot be loaded or used; 130 a design stopped by Ctrl-C\n";

// Returns the exit status so that a command can end with "return usage_error(...)". The parsing
// helpers that return bool drop that value and give false, and their caller then returns
// kExitUsage itself. An empty message prints the hint alone.
int usage_error(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "qexhost: %s\n", message.c_str());
  std::fputs("qexhost --help shows the usage\n", stderr);
  return kExitUsage;
}

// The module file beside the qexhost executable.
std::string default_module_path() {
  char path[4096];
#if defined(_WIN32)
  // A return value equal to the buffer size means that the path was cut off. It is then treated
  // like a failure, with an empty path.
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string executable(path, length < sizeof path ? length : 0);
#else
  // readlink adds no terminating zero and gives -1 on failure, so the string is built from the
  // returned length, and a failure becomes an empty path.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  std::string executable(path, length > 0 ? static_cast<size_t>(length) : 0);
#endif
  const size_t slash = executable.find_last_of("/\\");
  // With no separator, as after a failed lookup, the bare module name is all that is left.
  // Otherwise the separator is kept by the + 1, so "/opt/x/qexhost" gives "/opt/x/" plus the
  // module name.
  if (slash == std::string::npos) return kModuleFile;
  return executable.substr(0, slash + 1) + kModuleFile;
}

// An option text and seven numbers: the arguments that Host::evaluate passes.
bool takes_zeld_arguments(const qexhost::RegisteredFunction& function) {
  // Testing the count first means that the loop compares exactly one option text and seven
  // numbers, and a function with a further argument is turned down even if its first eight kinds
  // match.
  if (function.argument_count != vorlanx::kZeldArgumentCount) return false;
  for (int j = 0; j < function.argument_count; ++j) {
    const uint32_t kind = j == 0 ? vorlanx::kArgumentKindText : vorlanx::kArgumentKindNumber;
    if (function.argument_kinds[j] != kind) return false;
  }
  return true;
}

// The function, or null with a message.
const qexhost::RegisteredFunction* callable(const qexhost::Session& session,
                                            const std::string& name) {
  // Both failures come back as null with their message already printed, so a caller only has to
  // choose the exit status. Evaluating a function with other argument kinds would hand it
  // arguments that it does not expect.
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
  // A field filled to its last byte has no zero to end it, so the search for one stops at the
  // field's size: in four bytes, "AB" and two zeros give "AB", while "ABCD" gives all four
  // letters.
  return std::string(field, strnlen(field, size));
}

int describe(const qexhost::Session& session) {
  const vorlanx::ImageInformationBlock& block = *session.image_information();
  std::printf("marker: %s\n", field_text(block.marker, sizeof block.marker).c_str());
  std::printf("release: %s\n", field_text(block.release, sizeof block.release).c_str());
  std::printf("build id: %s\n", field_text(block.build_id, sizeof block.build_id).c_str());
  std::printf("build date: %s\n", field_text(block.build_date, sizeof block.build_date).c_str());
  std::printf("copyright:%s\n", block.copyright);  // the text begins with a blank
  // The list carries no count; a null pointer ends it.
  for (const vorlanx::ModuleDescriptor* const* descriptor = block.descriptor_list->descriptors;
       *descriptor != nullptr; ++descriptor) {
    // Descriptor names are padded with blanks, not ended by a zero, so all bytes are taken and the
    // padding is cut off next. For a name of blanks alone find_last_not_of gives npos, npos + 1
    // wraps to 0, and the whole string is erased.
    std::string name((*descriptor)->name, sizeof(*descriptor)->name);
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
        // An argument kind other than text or number is shown by its value, so that describe still
        // lists a function which callable would refuse.
        std::printf(" kind%u", static_cast<unsigned>(kind));
      }
    }
    std::printf("\n");
  }
  return kExitDone;
}

// The numbers of a command line, texts[0] N and on up to argument `last`
// (qexhost::kN2 or qexhost::kFraction), into *arguments; false with a
// message for one that is not a number.
bool parse_numbers(char** texts, int last, qexhost::ZeldArguments* arguments) {
  // The index j counts the evaluation's arguments with the option text at 0, while texts begins at
  // N; hence the subtraction for the text and j + 1 for the position named in the message. Each
  // value is parsed straight into its field. Whether it is whole or in range is not tested here.
  // With `last` at kN2, as curve calls it, p keeps the 0 it was initialized with.
  for (int j = qexhost::kLotSize; j <= last; ++j) {
    const char* const text = texts[j - qexhost::kLotSize];
    if (!qexhost::parse_number(text, &qexhost::number(*arguments, j))) {
      usage_error("argument " + std::to_string(j + 1) + " (" + qexhost::kZeldArgumentNames[j] +
                  ") is not a number: \"" + text + "\"");
      return false;
    }
  }
  return true;
}

// Prints a failed evaluation (a math error, or why the result is missing)
// and gives its exit status.
int report_failure(const qexhost::Evaluation& evaluation, qexhost::Host& host,
                   const qexhost::ZeldArguments& arguments) {
  // The evaluation only says that a math error happened; its details are in the host's log. The
  // host passed in must therefore be the one the session was built on, as run arranges it.
  if (evaluation.math_error) {
    const vorlanx::MathErrorRecord& record = host.log().last_math_error;
    std::printf("math error kind=%d routine=%s operand_1=%s operand_2=%s\n",
                static_cast<int>(record.kind),
                record.routine_name != nullptr ? record.routine_name : "?",
                qexhost::format_double(record.operand_1).c_str(),
                qexhost::format_double(record.operand_2).c_str());
    return kExitMissing;
  }
  std::printf("%s\n", qexhost::missing_line(evaluation, arguments).c_str());
  return kExitMissing;
}

// Reads nine texts without counting them: NAME, OPTION and seven numbers. command_problem has
// checked that exact count before the module was loaded.
int call(qexhost::Session& session, qexhost::Host& host, char** arguments) {
  const std::string name = arguments[0];
  if (callable(session, name) == nullptr) return kExitUsage;
  qexhost::ZeldArguments zeld{arguments[1], {}, 0};
  if (!parse_numbers(arguments + 2, qexhost::kFraction, &zeld)) return kExitUsage;
  const qexhost::Evaluation evaluation = session.evaluate(name, zeld);
  // This test catches math errors as well, because an evaluation left through that service has a
  // status of its own, and report_failure tells the two cases apart.
  if (evaluation.status != vorlanx::STATUS_OK) return report_failure(evaluation, host, zeld);
  std::printf("%s\n", qexhost::format_double(evaluation.result).c_str());
  return kExitDone;
}

// Writes the files, all or none (host/atomic_file.hpp): kExitDone, or
// kExitIo with a message naming the file that cannot be written.
int write_all_or_none(const std::vector<qexhost::FileContents>& files) {
  std::string error;
  if (!qexhost::write_files(files, &error)) {
    std::fprintf(stderr, "qexhost: cannot write %s; no file written\n", error.c_str());
    return kExitIo;
  }
  return kExitDone;
}

// A grid's --points: a whole number from kMinCurvePoints to
// kMaxCurvePoints, as kPointsTaken says.
const char* const kPointsTaken = "a whole number from 2 to 1000000";
bool point_count(double number) {
  // NaN fails the first comparison and an infinity one of the two, so a number that passes can be
  // cast to int without loss. For example 201 passes, 2.5 fails at floor and 1 fails at the lower
  // bound.
  return number >= kMinCurvePoints && number <= kMaxCurvePoints && number == std::floor(number);
}

// false with a message where --from and --to are both given and --from is
// not below --to.
bool ends_in_order(bool from_given, double from, bool to_given, double to) {
  // Equal ends are refused too, since the grid would have no width. With only one end given the
  // other is not known yet, so curve and report compare again once the points are computed.
  if (from_given && to_given && !(from < to)) {
    usage_error("--from (" + qexhost::shortest(from) + ") must be below --to (" +
                qexhost::shortest(to) + ")");
    return false;
  }
  return true;
}

// The curve's options; false with a message naming the option and what it
// takes.
struct CurveOptions {
  qexhost::CurveRequest request;
  // An empty path means that the file was not asked for. The parser refuses an empty value, so the
  // two cases cannot be confused.
  std::string csv_path, svg_path;
};

bool parse_curve_options(char** arguments, int count, CurveOptions* options) {
  // Options come in pairs of name and value. The text after a name is taken as its value whatever
  // it begins with, so "--from -1" reads as a number here. When an option is repeated, the later
  // value replaces the earlier one.
  for (int j = 0; j < count; j += 2) {
    const std::string option = arguments[j];
    // Unknown names must be turned away here, because the last branch of the chain below treats
    // whatever reaches it as --points.
    const bool known = option == "--from" || option == "--to" || option == "--points" ||
                       option == "--csv" || option == "--svg";
    if (!known) {
      usage_error("curve has no option \"" + option +
                  "\" (it takes --from, --to, --points, --csv, --svg)");
      return false;
    }
    const char* const takes = option == "--points"                     ? kPointsTaken
                              : option == "--csv" || option == "--svg" ? "a file name"
                                                                       : "a finite number";
    if (j + 1 >= count || arguments[j + 1][0] == '\0') {
      usage_error(option + " needs a value: " + takes);
      return false;
    }
    const std::string value = arguments[j + 1];
    double number = 0;
    // Parsed for every option, but looked at only after the two file names have been dealt with,
    // so a file may be called "5".
    const bool numeric = qexhost::parse_number(value, &number);
    if (option == "--csv") {
      options->csv_path = value;
    } else if (option == "--svg") {
      options->svg_path = value;
    } else if (!numeric || !std::isfinite(number) ||
               (option == "--points" && !point_count(number))) {
      usage_error(option + " takes " + takes + ", not \"" + value + "\"");
      return false;
    } else if (option == "--from") {
      options->request.from_given = true;
      options->request.from = number;
    } else if (option == "--to") {
      options->request.to_given = true;
      options->request.to = number;
    } else {
      // The cast is exact: point_count has already held the number to a whole value within the
      // limits.
      options->request.points = static_cast<int>(number);
    }
  }
  const qexhost::CurveRequest& request = options->request;
  // Compared only after the loop, so that --from and --to can stand in either order on the command
  // line.
  return ends_in_order(request.from_given, request.from, request.to_given, request.to);
}

// Shows how far a command has come (`done` of `expected` units), on
// standard error when it is a terminal, once the command has run for the
// delay, at most every kProgressInterval, and clears the line at the end.
class ProgressLine {
 public:
  ProgressLine(const char* command, const char* units)
      : command_(command), units_(units), start_(std::chrono::steady_clock::now()) {
#if defined(_WIN32)
    shown_ = _isatty(_fileno(stderr)) != 0;
#else
    shown_ = isatty(fileno(stderr)) != 0;
#endif
    const char* delay = std::getenv("QEXHOST_PROGRESS_AFTER");
    double seconds = kProgressDelay;
    // A delay that is not a number, is negative or is NaN falls back to kProgressDelay. A delay of
    // 0 lets the very first call show the line.
    if (delay != nullptr && qexhost::parse_number(delay, &seconds) && seconds >= 0) {
      delay_ = std::chrono::duration<double>(seconds);
    } else {
      delay_ = std::chrono::duration<double>(kProgressDelay);
    }
    // Set back by one interval so that the first call after the delay is not held up by the
    // interval test as well.
    last_ = start_ - kProgressInterval;
  }
  ~ProgressLine() {
    // Overwrites the longest line written with blanks and returns to the first column. Callers
    // keep the object in an inner block, so this runs before they print a result or a message.
    if (written_) std::fprintf(stderr, "\r%*s\r", width_, "");
  }

  // Does nothing beyond two clock comparisons on most calls once shown, so it can be called after
  // every unit of work. When the line is due, `expected` must not be 0, and `done` times 100 has
  // to fit an int, which holds up to 21474836.
  void operator()(int done, int expected) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < delay_ || now - last_ < kProgressInterval) return;
    last_ = now;
    written_ = true;
    const int width = std::fprintf(stderr, "\rqexhost: %s: %3d %% (%d of %d %s)", command_,
                                   done * 100 / expected, done, expected, units_);
    // Keeps the greatest width, because a later line may be shorter than one before it. A failed
    // write returns a negative number and so changes nothing.
    if (width > width_) width_ = width;
  }

 private:
  // Only the pointers are kept, so the texts must outlive the object; the callers pass string
  // literals.
  const char* const command_;
  const char* const units_;
  int width_ = 0;
  bool shown_ = false;
  bool written_ = false;
  std::chrono::steady_clock::time_point start_, last_;
  std::chrono::duration<double> delay_;
};

// arguments: NAME OPTION N c1 r1 c2 n1 n2, then the options, `count` in all.
int curve(qexhost::Session& session, qexhost::Host& host, char** arguments, int count) {
  const std::string name = arguments[0];
  qexhost::ZeldArguments zeld{arguments[1], {}, 0};
  if (!parse_numbers(arguments + 2, qexhost::kN2, &zeld)) return kExitUsage;
  // NAME and OPTION, then the six plan numbers, so the options begin at index 8. command_problem
  // has made sure that `count` is at least that.
  const int first_option = 2 + qexhost::kPlanNumberCount;
  CurveOptions options;
  if (!parse_curve_options(arguments + first_option, count - first_option, &options)) {
    return kExitUsage;
  }
  options.request.option = zeld.option;
  options.request.plan = zeld.plan;
  // Looked up only after the whole command line has been read, so a mistake in a number or an
  // option is reported before an unknown function name.
  if (callable(session, name) == nullptr) return kExitUsage;
  qexhost::Curve result;
  {
    // The block ends the progress line's life before anything below prints, which clears the line
    // from the terminal first.
    ProgressLine progress("curve", "evaluations");
    result = qexhost::compute_curve(session, name, options.request,
                                    [&](int done, int expected) { progress(done, expected); });
  }
  if (!result.ok) {
    std::fprintf(stderr, "qexhost: %s fails at p = %s\n", name.c_str(),
                 qexhost::shortest(result.failure_p).c_str());
    // Until here p was still 0; the failing point is put in so that report_failure describes the
    // arguments that were really evaluated.
    zeld.p = result.failure_p;
    return report_failure(result.failure, host, zeld);
  }
  // Only a warning on standard error: the best value reached is still printed, the files are still
  // written, and the exit status does not change.
  if (!result.converged) {
    std::fprintf(stderr, "qexhost: the AOQL search stopped after %d steps\n",
                 qexhost::kGoldenSectionCap);
  }
  // Catches what ends_in_order could not: with one of --from and --to left out, that end comes
  // from the computation. The negated comparison also refuses equal ends.
  if (!(result.points.front().p < result.points.back().p)) {
    return usage_error("--from (" + qexhost::shortest(result.points.front().p) +
                       ") must be below the end of the curve (" +
                       qexhost::shortest(result.points.back().p) + ")");
  }
  std::printf("AOQL %s at p %.10g\n", qexhost::format_double(result.aoql).c_str(), result.p_aoql);
  // Both texts are made in memory before the first file is touched, so that write_all_or_none gets
  // them as one set. The AOQL line has been printed by then and stays even when writing fails.
  std::vector<qexhost::FileContents> files;
  if (!options.csv_path.empty()) files.push_back({options.csv_path, qexhost::curve_csv(result)});
  if (!options.svg_path.empty()) {
    files.push_back({options.svg_path, qexhost::curve_svg(result, name, options.request)});
  }
  return write_all_or_none(files);
}

// A comma-separated list of numbers, each within [low, high] (open where
// `open`); false for an empty item, text that is not a number, or one
// outside.
bool parse_list(const std::string& text, double low, double high, bool open,
                std::vector<double>* values) {
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // Without a further comma the length is npos, which takes the rest of the text. For "0.5,0.9"
    // the first comma is at 3, giving "0.5"; the next search starts at 4 and gives "0.9".
    const std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
    double value = 0;
    if (!qexhost::parse_number(item, &value)) return false;
    // Written as the negation of being inside, so that NaN, for which every comparison is false,
    // is refused with open and closed bounds alike. With bounds 0 and 1, the value 1 passes for
    // --p and fails for --pa.
    if (open ? !(value > low && value < high) : !(value >= low && value <= high)) return false;
    // Values are appended as they are read, so those before a bad item remain in the list when
    // false is returned. The caller gives up in that case.
    values->push_back(value);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// The report's options; false with a message naming the option and what it
// takes.
struct ReportOptions {
  qexhost::ReportRequest request;
  std::string csv_path, svg_path;
};

bool parse_report_options(char** arguments, int count, ReportOptions* options) {
  qexhost::ReportRequest& request = options->request;
  bool grid_given = false;
  for (int j = 0; j < count; j += 2) {
    const std::string option = arguments[j];
    // This chain is also the list of known options: null marks an unknown one. A new option needs
    // its entry here as well as a branch below.
    const char* takes = option == "--process-average" || option == "--from" || option == "--to"
                            ? "a number from 0 to 1"
                        : option == "--pa"     ? "numbers between 0 and 1, comma-separated"
                        : option == "--p"      ? "numbers from 0 to 1, comma-separated"
                        : option == "--points" ? kPointsTaken
                        : option == "--csv" || option == "--svg" ? "a file name"
                                                                 : nullptr;
    if (takes == nullptr) {
      usage_error("report has no option \"" + option +
                  "\" (it takes --process-average, --pa, --p, --from, --to, --points, --csv, "
                  "--svg)");
      return false;
    }
    if (j + 1 >= count || arguments[j + 1][0] == '\0') {
      usage_error(option + " needs a value: " + takes);
      return false;
    }
    const std::string value = arguments[j + 1];
    double number = 0;
    // Worked out for every option, but it decides only for those that reach the test of
    // `probability` further down; file names, lists and the point count have their own checks.
    const bool probability = qexhost::parse_number(value, &number) && number >= 0 && number <= 1;
    bool good = true;
    if (option == "--csv") {
      options->csv_path = value;
    } else if (option == "--svg") {
      options->svg_path = value;
    } else if (option == "--pa") {
      // The list is appended to, so repeated --pa options add up, and the same goes for --p. The
      // single-valued options keep the last value instead.
      good = parse_list(value, 0, 1, true, &request.named_pa);
    } else if (option == "--p") {
      good = parse_list(value, 0, 1, false, &request.ps);
    } else if (option == "--points") {
      good = qexhost::parse_number(value, &number) && point_count(number);
      // The cast is made only for a number that passed, since converting a double outside the
      // range of int is undefined.
      request.points = static_cast<int>(good ? number : 0);
      grid_given = true;
    } else if (!probability) {
      good = false;
    } else if (option == "--process-average") {
      request.process_average_given = true;
      request.process_average = number;
    } else if (option == "--from") {
      request.from_given = grid_given = true;
      request.from = number;
    } else {
      request.to_given = grid_given = true;
      request.to = number;
    }
    if (!good) {
      usage_error(option + " takes " + takes + ", not \"" + value + "\"");
      return false;
    }
  }
  // Tested after the loop so that the clash is found in whichever order the options stand.
  // grid_given records that an option was present, which its value could not show: --from 0 equals
  // the default.
  if (!request.ps.empty() && grid_given) {
    usage_error("--p gives the table's p itself: it takes no --from, --to or --points");
    return false;
  }
  return ends_in_order(request.from_given, request.from, request.to_given, request.to);
}

// arguments: PLAN (six numbers or three), then the options, `count` in all.
int report(char** arguments, int count) {
  // The plan's numbers end at the first text that begins with two dashes. A negative number such
  // as "-5" has only one, so it is counted as part of the plan and refused by plan_problem with
  // the argument's name, not taken for an option.
  int plan_count = 0;
  while (plan_count < count && std::strncmp(arguments[plan_count], "--", 2) != 0) ++plan_count;
  if (plan_count != 6 && plan_count != 3) {
    return usage_error(
        "report takes N c1 r1 c2 n1 n2 (a double plan) or N n c (a single plan), then options");
  }
  const char* const* names = qexhost::plan_number_names(plan_count);
  // Sized for the six numbers of a double plan; a single plan fills the first three, and
  // plan_count tells the calls below how many are set.
  double numbers[qexhost::kPlanNumberCount];
  for (int j = 0; j < plan_count; ++j) {
    if (!qexhost::parse_number(arguments[j], &numbers[j])) {
      return usage_error("argument " + std::to_string(j + 1) + " (" + names[j] +
                         ") is not a number: \"" + arguments[j] + "\"");
    }
  }
  ReportOptions options;
  const std::string problem = qexhost::plan_problem(numbers, plan_count, &options.request.plan);
  if (!problem.empty()) return usage_error(problem);
  if (!parse_report_options(arguments + plan_count, count - plan_count, &options)) {
    return kExitUsage;
  }
  const qexhost::ReportRequest& request = options.request;
  // The table cannot reach beyond p = 1, so a --from of 1 given alone is refused before any
  // evaluation. The exact end is known only after the computation and is compared further down.
  if (request.from_given && !request.to_given && !(request.from < 1)) {
    return usage_error("--from (" + qexhost::shortest(request.from) + ") must be below 1");
  }
  const qexhost::Report result = qexhost::compute_report(request);
  // Must come before any use of the table: a failed report leaves it empty, and front and back of
  // an empty vector are undefined.
  if (!result.ok) {
    std::printf("no result: the plan's sums fail at p = %s (incomplete beta status %d)\n",
                qexhost::shortest(result.failure_p).c_str(),
                static_cast<int>(result.failure_status));
    return kExitMissing;
  }
  // Skipped for --p, whose values stand in the user's own order: a list of one p has equal ends,
  // and a falling list is allowed.
  if (!(result.table.front().p < result.table.back().p) && request.ps.empty()) {
    return usage_error("--from (" + qexhost::shortest(result.table.front().p) +
                       ") must be below the end of the table (" +
                       qexhost::shortest(result.table.back().p) + ")");
  }
  std::fputs(qexhost::report_summary(request, result).c_str(), stdout);
  std::vector<qexhost::FileContents> files;
  if (!options.csv_path.empty()) files.push_back({options.csv_path, qexhost::report_csv(result)});
  if (!options.svg_path.empty()) {
    files.push_back({options.svg_path, qexhost::report_svg(request, result)});
  }
  return write_all_or_none(files);
}

// Set by Ctrl-C while a design searches: the search stops soon after.
std::atomic<bool> interrupted{false};
// Does no more than set the flag, because a signal handler may do very little; printing and
// cleaning up are left to design once the search has returned. It has C linkage, as the C
// library's signal expects.
extern "C" void on_interrupt(int) { interrupted = true; }

// Ctrl-C stops the design instead of the process while this lives.
class InterruptHandler {
 public:
  // signal returns the handler that it replaces, which the destructor puts back. Ctrl-C therefore
  // has its former effect again while the summary is printed and the files are written.
  InterruptHandler() : previous_(std::signal(SIGINT, on_interrupt)) {}
  ~InterruptHandler() { std::signal(SIGINT, previous_); }

 private:
  void (*previous_)(int);
};

// arguments: PROBLEM, then the options, `count` in all.
int design(char** arguments, int count) {
  qexhost::DesignRequest request;
  const std::string problem = qexhost::design_request(arguments, count, &request);
  if (!problem.empty()) return usage_error(problem);
  qexhost::DesignResult result;
  {
    // Declared before the progress line and so destroyed after it: the line is cleared while
    // Ctrl-C is still being caught.
    const InterruptHandler handler;
    ProgressLine progress("design", "plan families");
    qexhost::DesignControl control;
    control.threads = qexhost::available_threads();
    // The search only gets a pointer to the flag that on_interrupt sets. Nothing sets the flag
    // back to false, so it serves one design per run of the program.
    control.stop = &interrupted;
    control.progress = [&](int done, int total) { progress(done, total); };
    result = qexhost::design_plans(request.problem, request.space, request.top, control);
  }
  // Asked first, because the result of a search that was cut short answers nothing; it returns
  // before the summary and before any file.
  if (result.interrupted) {
    std::fprintf(stderr, "qexhost: design stopped by Ctrl-C; no file written\n");
    return kExitInterrupted;
  }
  if (result.failed) {
    // Converted so that the plan's numbers can be read by index in the order of the command line,
    // N c1 r1 c2 n1 n2.
    const qexhost::Plan plan = qexhost::zeld_plan(result.failed_plan);
    std::string text;
    for (int j = qexhost::kLotSize; j <= qexhost::kN2; ++j) {
      text += " " + qexhost::shortest(qexhost::number(plan, j));
    }
    std::printf(result.failed_status == 0
                    ? "no result: the AOQL of the plan N c1 r1 c2 n1 n2 =%s is not settled after "
                      "%d evaluations\n"
                    : "no result: the sums of the plan N c1 r1 c2 n1 n2 =%s fail at p = %s "
                      "(incomplete beta status %d)\n",
                text.c_str(), result.failed_status == 0 ? qexhost::kSolveCap : 0,
                qexhost::shortest(result.failed_p).c_str(), static_cast<int>(result.failed_status));
    return kExitMissing;
  }
  // Printed before asking whether there is an answer, so the user sees the summary also when no
  // plan meets the bounds. The exit status then says that there was no result, and no file is
  // written.
  std::fputs(qexhost::design_summary(request, result).c_str(), stdout);
  if (!qexhost::design_answered(result)) return kExitMissing;
  std::vector<qexhost::FileContents> files;
  if (!request.csv_path.empty()) {
    files.push_back({request.csv_path, qexhost::design_csv(request, result)});
  }
  // One report serves both files, and it is computed only when at least one of them was asked for.
  if (!request.report_csv_path.empty() || !request.report_svg_path.empty()) {
    const qexhost::ReportRequest report_request = qexhost::design_report_request(request, result);
    const qexhost::Report report = qexhost::compute_report(report_request);
    // Returns before anything is written, so the design's own CSV, though already in `files`, is
    // not left behind without its report.
    if (!report.ok) {
      std::printf("no report: the chosen plan's sums fail at p = %s (incomplete beta status %d)\n",
                  qexhost::shortest(report.failure_p).c_str(),
                  static_cast<int>(report.failure_status));
      return kExitMissing;
    }
    if (!request.report_csv_path.empty()) {
      files.push_back({request.report_csv_path, qexhost::report_csv(report)});
    }
    if (!request.report_svg_path.empty()) {
      files.push_back({request.report_svg_path, qexhost::report_svg(report_request, report)});
    }
  }
  return write_all_or_none(files);
}

int batch(qexhost::Session& session) {
  if (callable(session, kBatchFunction) == nullptr) return kExitModule;
  // setvbuf has to come before the first output on the stream, and on the way to batch nothing has
  // been printed there. With full buffering the many short lines go out in large blocks.
  std::setvbuf(stdout, nullptr, _IOFBF, kOutputBuffer);
  const qexhost::BatchOutcome outcome =
      qexhost::run_batch(session, kBatchFunction, 0, stdout, stderr);
  // Failed reading or writing outranks records that could not be parsed, since after such a
  // failure the counts need not cover the whole input.
  if (outcome.read_failed) {
    std::fprintf(stderr, "qexhost: cannot read standard input: %s\n", outcome.error.c_str());
    return kExitIo;
  }
  if (outcome.write_failed) {
    std::fprintf(stderr, "qexhost: cannot write standard output: %s\n", outcome.error.c_str());
    return kExitIo;
  }
  if (outcome.unparsable > 0) {
    // The casts match %llu whatever integer type the counters have.
    std::fprintf(stderr, "qexhost: %llu of %llu records cannot be parsed\n",
                 static_cast<unsigned long long>(outcome.unparsable),
                 static_cast<unsigned long long>(outcome.records));
    return kExitMissing;
  }
  return kExitDone;
}

// Whatever is still buffered for standard output, written; a failure turns
// any exit status into kExitIo, with a message unless the command has
// already reported a failed read or write (kExitIo), so that a failure is
// told once.
int finish(int status) {
  // The flush writes what is still buffered, and ferror also finds a write that failed earlier,
  // which a last flush with nothing left to write would not report.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    if (status != kExitIo) {
      std::fprintf(stderr, "qexhost: cannot write standard output: %s\n", std::strerror(errno));
    }
    return kExitIo;
  }
  return status;
}

// Why `command` with `remaining` arguments after it is not one that qexhost
// runs; empty when it is.
std::string command_problem(const std::string& command, int remaining) {
  if (command != "describe" && command != "call" && command != "batch" && command != "curve" &&
      command != "report" && command != "design") {
    return "unknown command \"" + command + "\"";
  }
  // call needs exactly 1 + 8 = 9 arguments and curve at least 2 + 6 = 8. Report and design always
  // pass, because they check their own arguments. The commands index argv on the strength of these
  // counts.
  const bool counted = (command == "describe" && remaining == 0) ||
                       (command == "call" && remaining == 1 + vorlanx::kZeldArgumentCount) ||
                       (command == "batch" && remaining == 0) ||
                       (command == "curve" && remaining >= 2 + qexhost::kPlanNumberCount) ||
                       command == "report" || command == "design";
  if (counted) return "";
  if (command == "describe" || command == "batch") return command + " takes no arguments";
  // Only call and curve get here: the commands without arguments have just returned, and report
  // and design count as correct.
  return command == "call" ? "call takes NAME OPTION N c1 r1 c2 n1 n2 p"
                           : "curve takes NAME OPTION N c1 r1 c2 n1 n2 and options";
}

int run(int argc, char** argv) {
  int next = 1;
  // Help is looked for here and again in the command's place, so it also works after --module
  // PATH. Anywhere later it is an ordinary argument of the command.
  if (next < argc &&
      (std::strcmp(argv[next], "--help") == 0 || std::strcmp(argv[next], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  std::string module_path;
  // Recognized only ahead of the command; after it, the text would go to the command as one of its
  // arguments.
  if (next < argc && std::strcmp(argv[next], "--module") == 0) {
    if (next + 1 >= argc || argv[next + 1][0] == '\0')
      return usage_error("--module needs a file name");
    module_path = argv[next + 1];
    next += 2;
  } else {
    module_path = default_module_path();
  }
  if (next >= argc) return usage_error("no command given");
  // Moves `next` on to the command's first argument, so argv + next and `remaining` describe the
  // same texts from here on.
  const std::string command = argv[next++];
  const int remaining = argc - next;
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  // Checked before the module is loaded, so a mistyped command is a usage error even where no
  // module file can be found.
  const std::string problem = command_problem(command, remaining);
  if (!problem.empty()) return usage_error(problem);

  // The report and the design run on the module's code linked in: no module
  // file.
  if (command == "report") return report(argv + next, remaining);
  if (command == "design") return design(argv + next, remaining);

  // Declared before the session, which is built on it, so it is destroyed after the session.
  qexhost::Host host;
  qexhost::Session session(host);
  std::string error;
  if (!session.start(module_path, &error)) {
    std::fprintf(stderr, "qexhost: %s\n", error.c_str());
    return kExitModule;
  }
  if (command == "describe") return describe(session);
  if (command == "call") return call(session, host, argv + next);
  if (command == "curve") return curve(session, host, argv + next, remaining);
  // Batch is what remains, since command_problem lets only the six known commands through. A new
  // command needs its own branch above, or it would run as batch.
  return batch(session);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The same bytes in and out as the native build: no CR added before each
  // LF, none taken away, no end of input at a Ctrl-Z.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Every way out of run passes through finish, so even the help text gives kExitIo when standard
  // output cannot be written.
  return finish(run(argc, argv));
}
