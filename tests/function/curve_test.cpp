// The AOQ curve and its maximum (host/curve.hpp) from ZELD of the loaded
// vorlanx.so: the AOQL against mpmath maximisations of the AOQ, the grid,
// the golden-section search at its tolerance and at its cap, and plans that
// the module rejects.
#include "host/curve.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/zeld_reference.hpp"

namespace {

using vorlanx::STATUS_BAD_ARGUMENT;
using vorlanx::STATUS_MISSING_RESULT;

const qexhost::Plan kFirstExample{1000, 1, 4, 4, 50, 100};

class AoqCurve : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_ = new qexhost::Host;
    session_ = new qexhost::Session(*host_);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer build has no vorlanx.so
    std::string error;
    ASSERT_TRUE(session_->start(VORLANX_MODULE_PATH, &error)) << error;
#endif
  }
  void SetUp() override {
    if (session_->image_information() == nullptr) GTEST_SKIP() << "no vorlanx.so loaded";
  }
  static void TearDownTestSuite() {
    delete session_;
    delete host_;
  }
  static qexhost::Curve curve(const qexhost::CurveRequest& request) {
    return qexhost::compute_curve(*session_, "ZELD", request);
  }
  static qexhost::Host* host_;
  static qexhost::Session* session_;
};
qexhost::Host* AoqCurve::host_ = nullptr;
qexhost::Session* AoqCurve::session_ = nullptr;

// The AOQL to a relative 1e-9 and its p to 1e-6 (the AOQ is flat at its
// maximum: a relative error e in the values moves the maximiser by about
// sqrt(e)). The default grid: 201 evenly spaced points from 0 to a p beyond
// the AOQL where the AOQ is below 1 % of it, none above the AOQL.
TEST_F(AoqCurve, AoqlAgreesWithHighPrecisionMaximisation) {
  const auto table = reference::load(VORLANX_TEST_DATA, "aoql.csv");
  ASSERT_GE(table.rows.size(), 14u);
  double worst_value = 0, worst_p = 0;
  for (const auto& row : table.rows) {
    qexhost::CurveRequest request;
    request.option = row.text("option");
    request.plan = reference::plan_of(row);
    const qexhost::Curve c = curve(request);
    ASSERT_TRUE(c.ok) << "line " << row.line << ": status " << c.failure.status;
    EXPECT_TRUE(c.converged) << "line " << row.line;

    const long double aoql = row.extended("aoql"), p_aoql = row.extended("p_aoql");
    const double value_error = static_cast<double>(std::fabs(c.aoql - aoql) / aoql);
    const double p_error = static_cast<double>(std::fabs(c.p_aoql - p_aoql) / p_aoql);
    EXPECT_LE(value_error, 1e-9) << "line " << row.line;
    EXPECT_LE(p_error, 1e-6) << "line " << row.line;
    worst_value = std::fmax(worst_value, value_error);
    worst_p = std::fmax(worst_p, p_error);

    ASSERT_EQ(c.points.size(), 201u);
    EXPECT_EQ(c.points.front().p, 0.0);
    EXPECT_EQ(c.points.front().aoq, 0.0);
    EXPECT_GT(c.points.back().p, c.p_aoql);
    EXPECT_LT(c.points.back().aoq, qexhost::kCurveEndFraction * c.aoql) << "line " << row.line;
    const double step = c.points.back().p / 200;
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(c.points[i].p, i * step, 1e-15 * c.points.back().p);
      EXPECT_LE(c.points[i].aoq, c.aoql) << "line " << row.line << ", p " << c.points[i].p;
    }
  }
  std::printf("largest relative error: AOQL %.3g, its p %.3g\n", worst_value, worst_p);
}

// The default end is the first point of the scan's 2^(1/16) steps where the
// AOQ is below 1 % of the AOQL: the step before it is not.
TEST_F(AoqCurve, DefaultEndIsTheFirstScanPointBelowOnePercent) {
  qexhost::CurveRequest request;
  request.option = "REP";
  request.plan = kFirstExample;
  const qexhost::Curve c = curve(request);
  ASSERT_TRUE(c.ok);
  const double end = c.points.back().p;
  const double before = end / 1.0442737824274138403;
  const qexhost::Evaluation e = session_->evaluate("ZELD", {"REP", kFirstExample, before});
  ASSERT_EQ(e.status, vorlanx::STATUS_OK);
  EXPECT_GE(e.result, qexhost::kCurveEndFraction * c.aoql);
}

TEST_F(AoqCurve, GivenRangeAndPoints) {
  qexhost::CurveRequest request;
  request.option = "NOREP";
  request.plan = {500, 2, 5, 6, 32, 64};
  request.from_given = request.to_given = true;
  request.from = 0.05;
  request.to = 0.3;
  request.points = 51;
  const qexhost::Curve c = curve(request);
  ASSERT_TRUE(c.ok);
  ASSERT_EQ(c.points.size(), 51u);
  EXPECT_EQ(c.points.front().p, 0.05);
  EXPECT_EQ(c.points.back().p, 0.3);
  for (const auto& point : c.points) {
    const qexhost::Evaluation e = session_->evaluate("ZELD", {"NOREP", request.plan, point.p});
    EXPECT_EQ(e.result, point.aoq) << point.p;
  }
  // The AOQL is the plan's, wherever the range lies.
  request.from = 0.2;
  const qexhost::Curve far = curve(request);
  ASSERT_TRUE(far.ok);
  EXPECT_EQ(far.aoql, c.aoql);
  EXPECT_EQ(far.p_aoql, c.p_aoql);
}

// The first failing evaluation ends the computation with its status, flag
// and p: a plan rejected at every p, one the kernels reject inside (0, 1)
// only, and ranges that leave [0, 1].
TEST_F(AoqCurve, RejectedPlansReportTheFirstFailure) {
  const struct {
    const char* option;
    qexhost::Plan plan;
    double from, to;  // to = 0: the default range
    int32_t status;
    int flagged;
  } cases[] = {
      {"REPX", {1000, 1, 4, 4, 50, 100}, 0, 0, STATUS_BAD_ARGUMENT, 0},
      {"REP", {100, 1, 4, 4, 50, 100}, 0, 0, STATUS_BAD_ARGUMENT, 1},     // n1 + n2 > N
      {"NOREP", {1000, 1, 2, 4, 50, 100}, 0, 0, STATUS_BAD_ARGUMENT, 3},  // r1 = c1 + 1
      {"REP", {1000, 5, 7, 8, 5, 10}, 0, 0, STATUS_MISSING_RESULT, -1},   // c1 >= n1
      {"REP", kFirstExample, 0, 1.5, STATUS_BAD_ARGUMENT, 7},
      {"REP", kFirstExample, -0.1, 0.5, STATUS_BAD_ARGUMENT, 7},
  };
  for (const auto& c : cases) {
    qexhost::CurveRequest request;
    request.option = c.option;
    request.plan = c.plan;
    if (c.to != 0) {
      request.from_given = request.to_given = true;
      request.from = c.from;
      request.to = c.to;
    }
    const qexhost::Curve result = curve(request);
    EXPECT_FALSE(result.ok) << c.option << " " << c.plan.N;
    EXPECT_EQ(result.failure.status, c.status) << c.option << " " << c.plan.N;
    EXPECT_EQ(result.failure.flagged, c.flagged) << c.option << " " << c.plan.N;
    EXPECT_TRUE(result.points.empty());
    if (c.status == STATUS_MISSING_RESULT) {
      // p = 1 gives 0 for this plan; the scan fails at its next point.
      EXPECT_GT(result.failure_p, 0.0);
      EXPECT_LT(result.failure_p, 1.0);
    }
  }
}

TEST(GoldenSection, ReachesItsRelativeTolerance) {
  int evaluations = 0;
  const auto m = qexhost::golden_section_maximum(
      [&](double x) {
        ++evaluations;
        return -(x - 0.3) * (x - 0.3);
      },
      0.2, 0.5);
  EXPECT_TRUE(m.converged);
  EXPECT_LE(std::fabs(m.x - 0.3), 1e-10 * 0.3);
  EXPECT_EQ(m.value, -(m.x - 0.3) * (m.x - 0.3));
  EXPECT_EQ(evaluations, m.steps + 2);
  EXPECT_LT(m.steps, 60);  // 0.618^steps * 0.3 <= 3e-11
}

// A maximum at the bracket's low end 0: no relative width is ever reached.
TEST(GoldenSection, StopsAtItsCapWithTheBestPoint) {
  int evaluations = 0;
  double smallest = 1;
  const auto m = qexhost::golden_section_maximum(
      [&](double x) {
        ++evaluations;
        smallest = std::fmin(smallest, x);
        return -x;
      },
      0, 1);
  EXPECT_FALSE(m.converged);
  EXPECT_EQ(m.steps, qexhost::kGoldenSectionCap);
  EXPECT_EQ(evaluations, qexhost::kGoldenSectionCap + 2);
  EXPECT_EQ(m.x, smallest);
  EXPECT_EQ(m.value, -smallest);
  EXPECT_GT(m.x, 0.0);
}

}  // namespace
