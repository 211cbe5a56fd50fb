// census_eval [MODULE]: the evaluator of tools/census.py. Reads one call per
// line from standard input, "ROUTINE ARG...", the arguments as C99 hex
// floats (or a text, ZELD's option), and writes one line per call to
// standard output, in order: "STATUS TAG VALUE...", the status the routine
// returns (0 for routines that have none), a tag that names the method where
// the caller can tell it ("-" otherwise) and the results as hex floats (%La:
// long double values exactly, the kernels' extended results as they return
// them). The library routines run linked into this program, as the accuracy
// tool runs them; ZELD runs through the loaded module (MODULE, by default
// the vorlanx.so beside this program), as a host calls it.
//
//   exponential x | power x y | log_gamma x | log_gamma_correction x
//   log_one_plus x | log_beta a b | erf x | erfc x | normal_cdf x
//   incomplete_beta x a b                 -> status, I_x(a, b), density
//   beta_log_density x a b                -> status, ln f
//   beta_log_tails x a b                  -> status (tag: method), ln lower, ln upper, ln f
//   beta_quantile a b p                   -> status, x
//   trapezoid_gauss m s                   -> status, integral of e^(-(x-m)^2/(2 s^2)) over the line
//   trapezoid_gamma k c                   -> status, integral of x^(k-1) e^-x over [c, inf)
//   trapezoid_rational a b                -> status, integral of 1/(1 + x^2) over [a, b]
//   log_normal_tails x                    -> status, ln Phi, ln(1 - Phi), ln phi
//   mills_ratio x | normal_quantile p | inverse_gaussian_cdf x lambda
//   log_one_minus_exp L
//   mixture_tails x n w1 m1 s1 ... wn mn sn     -> status, ln F, ln(1 - F), ln f
//   mixture_quantile p n w1 m1 s1 ... wn mn sn  -> status (tag: search mode), x
//   zeld OPTION N c1 r1 c2 n1 n2 p              -> status, AOQ
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "beta/beta_distribution.hpp"
#include "beta/beta_log_tails.hpp"
#include "beta/trapezoid.hpp"
#include "host/host.hpp"
#include "host/session.hpp"
#include "host/zeld_arguments.hpp"
#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/log_scale.hpp"
#include "normal/inverse_gaussian.hpp"
#include "normal/log_normal_tails.hpp"
#include "normal/normal_mixture.hpp"
#include "normal/normal_quantile.hpp"
#include "tools/accuracy/beta_rows.hpp"

namespace {

struct Result {
  int status = 0;
  std::string tag = "-";
  std::vector<long double> values;
};

// The integrands of the trapezoid cases, with their parameters in `user`.
struct Parameters {
  double first, second;
};
int32_t gauss_integrand(double x, void* user, double* v) {
  const auto* p = static_cast<const Parameters*>(user);
  const double d = (x - p->first) / p->second;
  *v = std::exp(-0.5 * d * d);
  return 0;
}
int32_t gamma_integrand(double x, void* user, double* v) {
  const auto* p = static_cast<const Parameters*>(user);
  *v = std::exp((p->first - 1) * std::log(x) - x);
  return 0;
}
int32_t rational_integrand(double x, void*, double* v) {
  *v = 1 / (1 + x * x);
  return 0;
}

// A trapezoid case as a user would set it up: tolerance 1e-13, the relative
// test, twelve halvings, the nodes centred on the bulk of the integrand and
// the first step at its scale.
Result trapezoid(vorlanx::Integrand integrand, int32_t kind, Parameters p, double lower,
                 double upper, double centre, double step) {
  vorlanx::QuadratureWork w{};
  w.integrand = integrand;
  w.user = &p;
  w.range_kind = kind;
  w.lower = lower;
  w.upper = upper;
  w.centre = centre;
  w.initial_step = step;
  w.tolerance = 1e-13;
  w.test_kind = vorlanx::kTestRelative;
  w.max_halvings = 12;
  // A significant term where a node rounds to an end of the interval (whose
  // rest of the range the rule leaves out) fails the integration, as a
  // caller that needs the tolerance met asks.
  w.endpoint_status = 1;
  double result = NAN;
  Result r;
  r.status = vorlanx::trapezoid_integrate(&w, &result);
  r.values = {result};
  return r;
}

struct Mixture {
  std::vector<double> weights, means, sds;
  vorlanx::NormalMixture record{};
};
// "n w1 m1 s1 ..." from args[first...].
std::unique_ptr<Mixture> mixture_from(const std::vector<double>& args, size_t first,
                                      int32_t options) {
  auto m = std::make_unique<Mixture>();
  const int n = static_cast<int>(args.at(first));
  for (int k = 0; k < n; ++k) {
    m->weights.push_back(args.at(first + 1 + 3 * k));
    m->means.push_back(args.at(first + 2 + 3 * k));
    m->sds.push_back(args.at(first + 3 + 3 * k));
  }
  m->record.options = options;
  m->record.component_count = n;
  m->record.weights = m->weights.data();
  m->record.means = m->means.data();
  m->record.sds = m->sds.data();
  return m;
}

Result evaluate(const std::string& routine, const std::vector<double>& a) {
  Result r;
  if (routine == "exponential") {
    r.values = {vorlanx::exponential(a.at(0))};
  } else if (routine == "power") {
    r.values = {vorlanx::power(a.at(0), a.at(1))};
  } else if (routine == "log_gamma") {
    r.values = {vorlanx::log_gamma(a.at(0))};
  } else if (routine == "log_gamma_correction") {
    r.values = {vorlanx::log_gamma_correction(a.at(0))};
  } else if (routine == "log_one_plus") {
    r.values = {vorlanx::log_one_plus(a.at(0))};
  } else if (routine == "log_beta") {
    r.values = {vorlanx::log_beta(a.at(0), a.at(1))};
  } else if (routine == "erf") {
    r.values = {vorlanx::error_function(a.at(0))};
  } else if (routine == "erfc") {
    r.values = {vorlanx::error_function_complement(a.at(0))};
  } else if (routine == "normal_cdf") {
    r.values = {vorlanx::normal_cdf(a.at(0))};
  } else if (routine == "incomplete_beta") {
    double result = NAN, density = NAN;
    r.status = vorlanx::incomplete_beta(a.at(0), a.at(1), a.at(2), &result, &density);
    r.values = {result, density};
  } else if (routine == "beta_log_density") {
    double out = NAN;
    r.status = vorlanx::beta_log_density(a.at(0), a.at(1), a.at(2), &out);
    r.values = {out};
  } else if (routine == "beta_log_tails") {
    const accuracy::BetaTails t = accuracy::beta_tails_at(a.at(0), a.at(1), a.at(2));
    r.status = t.status;
    r.tag = accuracy::method_name(t.method);
    r.values = {t.log_lower, t.log_upper, t.log_density};
  } else if (routine == "beta_quantile") {
    vorlanx::BetaDistribution d{};
    d.flags = vorlanx::BETA_QUANTILE;
    d.a = a.at(0);
    d.b = a.at(1);
    d.p = a.at(2);
    r.status = vorlanx::beta_distribution(&d);
    r.values = {d.x};
  } else if (routine == "trapezoid_gauss") {
    const Parameters p{a.at(0), a.at(1)};
    r = trapezoid(gauss_integrand, vorlanx::kRangeWholeLine, p, 0, 0, p.first, p.second);
  } else if (routine == "trapezoid_gamma") {
    const Parameters p{a.at(0), a.at(1)};
    const double mode = p.first > 1 ? p.first - 1 : 0;
    const double centre = (mode > p.second ? mode : p.second) + 1;
    r = trapezoid(gamma_integrand, vorlanx::kRangeHalfLine, p, p.second, 0, centre, 1.0);
  } else if (routine == "trapezoid_rational") {
    const Parameters p{a.at(0), a.at(1)};
    r = trapezoid(rational_integrand, vorlanx::kRangeInterval, p, p.first, p.second,
                  0.5 * p.first + 0.5 * p.second, 1.0);
  } else if (routine == "log_normal_tails") {
    double lower = NAN, upper = NAN, density = NAN;
    r.status = vorlanx::log_normal_tails(a.at(0), &lower, &upper, &density);
    r.values = {lower, upper, density};
  } else if (routine == "mills_ratio") {
    double ratio = NAN;
    r.status = vorlanx::mills_ratio(a.at(0), &ratio);
    r.values = {ratio};
  } else if (routine == "normal_quantile") {
    r.values = {vorlanx::normal_quantile(a.at(0))};
  } else if (routine == "inverse_gaussian_cdf") {
    r.values = {vorlanx::inverse_gaussian_cdf(a.at(0), a.at(1))};
  } else if (routine == "log_one_minus_exp") {
    r.values = {vorlanx::log_one_minus_exp(a.at(0))};
  } else if (routine == "mixture_tails") {
    auto m = mixture_from(a, 1, 0);
    m->record.point = a.at(0);
    r.status = vorlanx::normal_mixture(&m->record);
    r.values = {m->record.log_lower, m->record.log_upper, m->record.log_density};
  } else if (routine == "mixture_quantile") {
    auto m = mixture_from(a, 1, vorlanx::MIXTURE_QUANTILE);
    m->record.probability = a.at(0);
    r.status = vorlanx::normal_mixture(&m->record);
    static const char* const modes[] = {"-", "lower tail", "bracketed", "upper tail"};
    const int mode = m->record.search_mode;
    r.tag = mode >= 1 && mode <= 3 ? modes[mode] : "-";
    r.values = {m->record.point};
  } else {
    r.status = -999;
    r.tag = "unknown-routine";
  }
  return r;
}

void print(const Result& r) {
  std::string tag = r.tag;
  for (char& c : tag)
    if (c == ' ') c = '_';
  std::printf("%d %s", r.status, tag.c_str());
  for (long double v : r.values) std::printf(" %La", v);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The library routines read the host's missing value through the context.
  qexhost::Host host;
  host.attach_directly();
  std::unique_ptr<qexhost::Session> session;
  const std::string module = argc > 1 ? argv[1] : VORLANX_MODULE_PATH;

  std::string line;
  char buffer[1 << 16];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
    std::istringstream in(buffer);
    std::string routine;
    in >> routine;
    if (routine.empty()) continue;
    if (routine == "zeld") {
      if (!session) {
        session = std::make_unique<qexhost::Session>(host);
        std::string error;
        if (!session->start(module, &error)) {
          std::fprintf(stderr, "census_eval: %s\n", error.c_str());
          return 4;
        }
      }
      qexhost::ZeldArguments arguments;
      in >> arguments.option;
      for (int k = qexhost::kLotSize; k <= qexhost::kFraction; ++k) {
        std::string word;
        in >> word;
        qexhost::number(arguments, k) = std::strtod(word.c_str(), nullptr);
      }
      const qexhost::Evaluation e = session->evaluate("ZELD", arguments);
      Result r;
      r.status = e.status;
      r.values = {e.result};
      print(r);
      host.attach_directly();
      continue;
    }
    std::vector<double> args;
    std::string word;
    while (in >> word) args.push_back(std::strtod(word.c_str(), nullptr));
    print(evaluate(routine, args));
  }
  return 0;
}
