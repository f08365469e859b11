// The map polynomial fitted to collected map points, the range it covers and the deviation
// of the gas map from the petrol map.

#include "TMapApproximation.h"

#include <gsl/gsl_multifit.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The tests feed times and pressures to FitPolynomial, directly or through TMapApproximation, and
// check the curve it writes on a fixed grid of 254 nodes, where node j stands at j times this
// step. Expected values come from a known cubic, from a separate GSL solve or from hand-worked
// numbers. Approximate also sets FitFirst and FitLast, which bound FittedCurve and, for two maps
// together, MapDeviation. Too few points, no points and a failing fit each have their own
// fallback.
constexpr double kStep = 0.1;

// Times 1..8 ms on a known cubic.
double Cubic(double t) {
    return 20.0 + 12.0 * t - 0.5 * t * t + 0.01 * t * t * t;
}

// An independent least-squares solve of the (linear) cubic model.
std::vector<double> LinearLeastSquares(const std::vector<double>& T, const std::vector<double>& P) {
    const std::size_t n = T.size();
    gsl_matrix* X = gsl_matrix_alloc(n, 4);
    gsl_vector* y = gsl_vector_alloc(n);
    gsl_vector* c = gsl_vector_alloc(4);
    gsl_matrix* cov = gsl_matrix_alloc(4, 4);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            // Row i holds 1, t, t squared and t cubed, so the solved vector lists the constant
            // term first, the order PolynomialValue is given below.
            gsl_matrix_set(X, i, j, std::pow(T[i], static_cast<double>(j)));
        }
        gsl_vector_set(y, i, P[i]);
    }
    double chisq = 0.0;
    gsl_multifit_linear_workspace* work = gsl_multifit_linear_alloc(n, 4);
    gsl_multifit_linear(X, y, c, cov, &chisq, work);
    // The coefficients are copied out before the GSL objects are freed; each allocation above has
    // its matching free below.
    std::vector<double> out(4);
    for (std::size_t j = 0; j < 4; ++j) {
        out[j] = gsl_vector_get(c, j);
    }
    gsl_multifit_linear_free(work);
    gsl_matrix_free(cov);
    gsl_vector_free(c);
    gsl_vector_free(y);
    gsl_matrix_free(X);
    return out;
}

TEST(MapFit, PointsOnACubicGiveThatCubicBack) {
    std::vector<double> T;
    std::vector<double> P;
    for (int t = 1; t <= 8; ++t) {
        T.push_back(t);
        P.push_back(Cubic(t));
    }
    std::vector<double> fitX;
    std::vector<double> fitY;
    // The output vectors are passed with fitY before fitX, while the inputs go times first. Both
    // have the same type, so a swap would compile.
    const std::vector<double> c = FitPolynomial(T, P, fitY, fitX, kStep);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_NEAR(c[0], 20.0, 1e-6);
    EXPECT_NEAR(c[1], 12.0, 1e-6);
    EXPECT_NEAR(c[2], -0.5, 1e-6);
    EXPECT_NEAR(c[3], 0.01, 1e-7);
    ASSERT_EQ(fitX.size(), 254u);
    ASSERT_EQ(fitY.size(), 254u);
    // The last node is 253, at 253 * 0.1 = 25.3, far past the last point at 8: the grid does not
    // depend on the data.
    EXPECT_NEAR(fitX[253], 25.3, 1e-9);
    // Node 50 is t = 5.0, where the cubic gives 20 + 60 - 12.5 + 1.25 = 68.75.
    EXPECT_NEAR(fitY[50], Cubic(5.0), 1e-6);
}

TEST(MapFit, NoisyPointsMatchALinearLeastSquaresSolveOnTheGrid) {
    std::vector<double> T;
    std::vector<double> P;
    for (int k = 0; k < 60; ++k) {
        // Times run from 1.0 to 18.7, so the comparison below also covers nodes outside the
        // points, where small coefficient errors grow.
        const double t = 1.0 + 0.3 * k;
        T.push_back(t);
        // Deterministic noise of a few kPa.
        P.push_back(Cubic(t) + 3.0 * std::sin(7.0 * k) + 1.5 * std::cos(3.1 * k));
    }
    std::vector<double> fitX;
    std::vector<double> fitY;
    (void)FitPolynomial(T, P, fitY, fitX, kStep);
    const std::vector<double> reference = LinearLeastSquares(T, P);
    for (std::size_t j = 0; j < fitX.size(); ++j) {
        const double expected = PolynomialValue(fitX[j], reference);
        // The tolerance is relative above 1 and absolute below it: an expected value of 100 allows
        // 1e-6, one near zero allows 1e-8.
        EXPECT_NEAR(fitY[j], expected, 1e-8 * std::max(1.0, std::fabs(expected))) << "at " << fitX[j];
    }
}

TEST(MapFit, FewerPointsThanCoefficientsKeepTheStartPolynomial) {
    const std::vector<std::vector<double>> cases = {{3.0}, {3.0, 6.0}, {3.0, 6.0, 9.0}};
    for (const std::vector<double>& T : cases) {
        SCOPED_TRACE(T.size());
        // All pressures are 50, so a curve fitted to them would pass through 50. The same 32.114
        // and 66.635 for one, two and three points show that the data were not used.
        const std::vector<double> P(T.size(), 50.0);
        std::vector<double> fitX;
        std::vector<double> fitY;
        (void)FitPolynomial(T, P, fitY, fitX, kStep);
        ASSERT_EQ(fitY.size(), 254u);
        EXPECT_NEAR(fitY[20], 32.114, 1e-9);
        EXPECT_NEAR(fitY[50], 66.635, 1e-9);
    }
}

TEST(MapFit, NoPointsLeaveTheGridUntouched) {
    std::vector<double> fitX(256, 1.5);
    std::vector<double> fitY(256, 2.5);
    // Without points the result is empty and the output vectors keep both size and contents,
    // unlike the case of one to three points, which fills the grid.
    EXPECT_TRUE(FitPolynomial({}, {}, fitY, fitX, kStep).empty());
    EXPECT_EQ(fitX, std::vector<double>(256, 1.5));
    EXPECT_EQ(fitY, std::vector<double>(256, 2.5));

    TMapApproximation map;
    map.Times.assign(256, 0.0);
    map.Times[7] = 0.00005; // no point to the fit
    map.Pressures.assign(256, 7.0);
    map.FitX = fitX;
    map.FitY = fitY;
    // Set to nonzero values so that the zeros checked below prove that Approximate resets the
    // range.
    map.FitFirst = 5;
    map.FitLast = 9;
    map.Approximate(kStep);
    EXPECT_EQ(map.FitX, fitX);
    EXPECT_EQ(map.FitFirst, 0);
    EXPECT_EQ(map.FitLast, 0);
    EXPECT_TRUE(map.FittedCurve().empty());
}

// A map with points at the given times (slot = index), pressures on the cubic.
TMapApproximation MapWithTimes(const std::vector<double>& times) {
    TMapApproximation map;
    map.Times.assign(256, 0.0);
    map.Pressures.assign(256, 0.0);
    for (std::size_t k = 0; k < times.size(); ++k) {
        // Points start at slot 10; the slots left at time 0 count as empty and must not enter the
        // fit.
        map.Times[10 + k] = times[k];
        map.Pressures[10 + k] = Cubic(times[k]);
    }
    map.FitX.resize(256);
    map.FitY.resize(256);
    return map;
}

TEST(MapFit, CoveredRangeRoundsTheOuterTimesToTheGrid) {
    // The outer times are divided by the step and rounded: 2.04 gives 20.4 and node 20, 7.96 gives
    // 79.6 and node 80. A time of 25.5 would be node 255 and is held at the last node, 253.
    const struct {
        std::vector<double> times;
        int first;
        int last;
    } cases[] = {
        {{2.04, 3.0, 5.0, 7.96}, 20, 80},
        {{2.04, 7.96}, 20, 80},
        {{4.0, 10.0, 20.0, 25.5}, 40, 253},
        {{6.0}, 60, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.times.back());
        TMapApproximation map = MapWithTimes(c.times);
        map.Approximate(kStep);
        EXPECT_EQ(map.FitFirst, c.first);
        EXPECT_EQ(map.FitLast, c.last);
        const auto curve = map.FittedCurve();
        // FittedCurve leaves FitLast out: nodes 20 to 80 give 60 points, from 2.0 to 7.9. A single
        // time makes both ends equal and the curve empty.
        ASSERT_EQ(curve.size(), static_cast<std::size_t>(c.last - c.first));
        if (!curve.empty()) {
            EXPECT_NEAR(curve.front().first, c.first * kStep, 1e-9);
            EXPECT_NEAR(curve.back().first, (c.last - 1) * kStep, 1e-9);
        }
    }
}

TEST(MapFit, TheFitRunsOverTheSlotsBothVectorsHave) {
    TMapApproximation map = MapWithTimes({2.0, 4.0, 6.0, 8.0, 10.0});
    // Times still has five points, but those at 8 and 10 now lack a pressure. The range therefore
    // ends at 6.0, node 60.
    map.Pressures.resize(13); // slots 10..12 only: three points
    map.Approximate(kStep);
    EXPECT_EQ(map.FitLast, 60);
    EXPECT_NEAR(map.FitY[20], 32.114, 1e-9) << "three points keep the start polynomial";
}

TEST(MapFit, AFitThatFaultsBecomesTheLineThroughTheEndPoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> T;
        std::vector<double> P;
        double c0;
        double c1;
    } cases[] = {
        {{2.0, 3.0, 4.0, 5.0}, {10.0, nan, 30.0, 40.0}, -10.0, 10.0},
        // Equal end times give no slope: the first point's level.
        {{3.0, 4.0, 5.0, 3.0}, {10.0, nan, 20.0, 30.0}, 10.0, 0.0},
    };
    for (const auto& c : cases) {
        std::vector<double> fitX;
        std::vector<double> fitY;
        const std::vector<double> coefficients = FitPolynomial(c.T, c.P, fitY, fitX, kStep);
        ASSERT_EQ(coefficients.size(), 4u);
        EXPECT_DOUBLE_EQ(coefficients[0], c.c0);
        EXPECT_DOUBLE_EQ(coefficients[1], c.c1);
        EXPECT_EQ(coefficients[2], 0.0);
        EXPECT_EQ(coefficients[3], 0.0);
        // The grid must be filled from the fallback line too, not only the returned coefficients.
        EXPECT_DOUBLE_EQ(fitY[10], c.c0 + c.c1 * fitX[10]);
    }
}

TEST(MapDeviationTest, CoversTheIndicesFittedInBothMaps) {
    TMapApproximation petrol;
    TMapApproximation gas;
    for (TMapApproximation* map : {&petrol, &gas}) {
        map->FitX.resize(254);
        for (std::size_t j = 0; j < 254; ++j) {
            map->FitX[j] = 0.1 * static_cast<double>(j);
        }
    }
    petrol.FitY.assign(254, 40.0);
    gas.FitY.assign(254, 50.0);
    petrol.FitFirst = 20;
    petrol.FitLast = 80;
    gas.FitFirst = 40;
    gas.FitLast = 100;
    auto deviation = MapDeviation(petrol, gas);
    // The shared range runs from the larger first node, 40, to the smaller last node, 80. Both
    // ends count here, unlike in FittedCurve, which makes 41 points.
    ASSERT_EQ(deviation.size(), 41u);
    EXPECT_NEAR(deviation.front().first, 4.0, 1e-9);
    EXPECT_NEAR(deviation.back().first, 8.0, 1e-9);
    // The difference is taken relative to the gas pressure: (50 - 40) / 50 is 20 percent; relative
    // to petrol it would be 25.
    EXPECT_DOUBLE_EQ(deviation.front().second, 20.0);

    // Nodes 50 and 51 lie inside the shared range, so dropping them leaves 41 - 2 = 39 points. The
    // gas pressure is the divisor, which rules out zero.
    gas.FitY[50] = 0.0;
    gas.FitY[51] = -3.0;
    deviation = MapDeviation(petrol, gas);
    EXPECT_EQ(deviation.size(), 39u) << "no point where the gas pressure is 0 or below";
}

} // namespace
