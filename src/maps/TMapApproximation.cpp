/*
 * Fits a polynomial to collected time and pressure points, samples it on a fixed grid and compares
 * two such grids. Approximate drops the empty slots and calls FitPolynomial, which lets Minimise
 * improve the start coefficients through GSL and falls back to a straight line when the numbers
 * are not finite. FittedCurve and MapDeviation read the stored grid and index range, so
 * Approximate has to run before them. PolynomialDegree is shared by all fits and sets both the
 * number of coefficients and the powers evaluated.
 */
#include "TMapApproximation.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

int PolynomialDegree = 3;

namespace {

// The grid ends at 253 steps: with a step of 0.1 that is a time of about 25.3.
constexpr int kGridPoints = 254;
// Checked between iterations, so the last iteration may run past it; the calls GSL makes for the
// difference quotients count too.
constexpr int kMaxEvaluations = 500;
constexpr double kTolerance = 30.0 * DBL_EPSILON;
// Points with a time this close to 0 are empty slots to the fit.
constexpr double kNoTime = 0.0001;

// The points are borrowed and must outlive the fit. The coefficients are a scratch copy, which
// spares an allocation at each evaluation.
struct TFitData {
    const std::vector<double>* T;
    const std::vector<double>* P;
    std::vector<double> coefficients;
    int evaluations = 0;
};

// One residual per point, measured minus fitted; GSL minimises the sum of their squares. With
// coefficients 1 and 2, the point (2, 6) leaves 6 - 5 = 1.
int Residuals(const gsl_vector* c, void* params, gsl_vector* f) {
    auto* data = static_cast<TFitData*>(params);
    ++data->evaluations;
    for (std::size_t j = 0; j < data->coefficients.size(); ++j) {
        data->coefficients[j] = gsl_vector_get(c, j);
    }
    for (std::size_t i = 0; i < data->T->size(); ++i) {
        gsl_vector_set(f, i, (*data->P)[i] - PolynomialValue((*data->T)[i], data->coefficients));
    }
    return GSL_SUCCESS;
}

// Levenberg-Marquardt from the start coefficients; the coefficients it reaches are kept
// whatever its outcome, also when the evaluation budget runs out. False when the fit ran
// into an arithmetic fault: its residuals are not finite.
bool Minimise(const std::vector<double>& T, const std::vector<double>& P, std::vector<double>& c) {
    // GSL's default handler aborts the program on an error. With it off, failures arrive as null
    // pointers and status codes, which the code below checks. The setting holds for the whole
    // process.
    gsl_set_error_handler_off();
    const std::size_t n = T.size();
    const std::size_t p = c.size();
    TFitData data{&T, &P, c, 0};

    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = Residuals;
    fdf.df = nullptr; // forward-difference Jacobian
    fdf.fvv = nullptr;
    fdf.n = n;
    fdf.p = p;
    fdf.params = &data;

    gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
    params.trs = gsl_multifit_nlinear_trs_lm;
    params.fdtype = GSL_MULTIFIT_NLINEAR_FWDIFF;
    // The relative step of the difference quotient, sqrt of the tolerance as in classic MINPACK.
    params.h_df = std::sqrt(kTolerance);

    // GSL refuses fewer points than coefficients, so the caller checks that first.
    gsl_multifit_nlinear_workspace* work =
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, n, p);
    if (work == nullptr) {
        // c still holds the start values, and true lets the caller go on with them.
        return true;
    }
    gsl_vector* start = gsl_vector_alloc(p);
    if (start == nullptr) {
        gsl_multifit_nlinear_free(work);
        return true;
    }
    bool finite = true;
    for (std::size_t j = 0; j < p; ++j) {
        gsl_vector_set(start, j, c[j]);
    }
    if (gsl_multifit_nlinear_init(start, &fdf, work) == GSL_SUCCESS) {
        while (data.evaluations < kMaxEvaluations) {
            // A failed step, such as one that finds no further improvement, ends the loop; the
            // position reached so far is still read below.
            if (gsl_multifit_nlinear_iterate(work) != GSL_SUCCESS) {
                break;
            }
            int info = 0;
            if (gsl_multifit_nlinear_test(kTolerance, kTolerance, kTolerance, &info, work) == GSL_SUCCESS) {
                break;
            }
        }
        // The vector belongs to the workspace, so it has to be copied out before the workspace is
        // freed.
        const gsl_vector* reached = gsl_multifit_nlinear_position(work);
        for (std::size_t j = 0; j < p; ++j) {
            c[j] = gsl_vector_get(reached, j);
        }
        // A single NaN or infinite residual makes the norm non-finite, so one number checks them
        // all.
        finite = std::isfinite(gsl_blas_dnrm2(gsl_multifit_nlinear_residual(work)));
    }
    gsl_vector_free(start);
    gsl_multifit_nlinear_free(work);
    return finite;
}

} // namespace

double PolynomialValue(double t, const std::vector<double>& coefficients) {
    double value = coefficients.empty() ? 0.0 : coefficients[0];
    // The powers by running product: the fit evaluates this some hundred thousand times.
    double power = 1.0;
    // Coefficients missing from the vector count as 0, and those above the degree are ignored. At
    // degree 2, t = 2 with 1, 2, 3 gives 1 + 4 + 12 = 17.
    for (int i = 1; i <= PolynomialDegree && static_cast<std::size_t>(i) < coefficients.size(); ++i) {
        power *= t;
        value += power * coefficients[static_cast<std::size_t>(i)];
    }
    return value;
}

std::vector<double> StartCoefficients() {
    // A degree of 5 gives six coefficients, the last two starting at 0; a negative degree is
    // treated as 0.
    std::vector<double> c(static_cast<std::size_t>(std::max(PolynomialDegree, 0)) + 1, 0.0);
    const double start[] = {0.01, 18.0, -1.0, 0.013};
    for (std::size_t j = 0; j < c.size() && j < 4; ++j) {
        c[j] = start[j];
    }
    return c;
}

std::vector<double> FitPolynomial(const std::vector<double>& T, const std::vector<double>& P,
                                  std::vector<double>& fitY, std::vector<double>& fitX, double fitStep) {
    const std::size_t m = std::min(T.size(), P.size());
    if (m == 0) {
        return {};
    }
    const std::vector<double> times(T.begin(), T.begin() + static_cast<std::ptrdiff_t>(m));
    const std::vector<double> pressures(P.begin(), P.begin() + static_cast<std::ptrdiff_t>(m));
    std::vector<double> c = StartCoefficients();
    bool finite = true;
    // A cubic has four coefficients, so three points could not determine it.
    if (m >= c.size()) {
        finite = Minimise(times, pressures, c);
    }
    if (!finite || !std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); })) {
        // Clearing first removes the higher powers, so that a straight line remains.
        std::fill(c.begin(), c.end(), 0.0);
        const double dt = times[m - 1] - times[0];
        // Equal end times give no slope: the level of the first point.
        c[1] = m >= 2 && dt != 0.0 ? (pressures[m - 1] - pressures[0]) / dt : 0.0;
        // Puts the line through the first point: (2, 14) and (6, 30) give the slope 4 and the
        // level 14 - 2 * 4 = 6. First and last go by position in the vectors, not by time.
        c[0] = pressures[0] - times[0] * c[1];
    }
    fitX.resize(kGridPoints);
    fitY.resize(kGridPoints);
    double x = 0.0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(kGridPoints); ++j) {
        fitX[j] = x;
        fitY[j] = PolynomialValue(x, c);
        x += fitStep;
    }
    return c;
}

void GetTimeRange(const std::vector<double>& times, double& min, double& max) {
    // Starting from the first value rather than 0 keeps 0 out of the range: 3 and 5 give 3..5.
    min = max = times.empty() ? 0.0 : times.front();
    for (const double t : times) {
        if (t < min) {
            min = t;
        }
        if (t > max) {
            max = t;
        }
    }
}

void TMapApproximation::Approximate(double fitStep) {
    std::vector<double> T;
    std::vector<double> P;
    // A slot counts only where both vectors reach.
    const std::size_t slots = std::min(Times.size(), Pressures.size());
    for (std::size_t k = 0; k < slots; ++k) {
        if (std::fabs(Times[k]) > kNoTime) {
            T.push_back(Times[k]);
            P.push_back(Pressures[k]);
        }
    }
    (void)FitPolynomial(T, P, FitY, FitX, fitStep);
    double tmin = 0.0;
    double tmax = 0.0;
    GetTimeRange(T, tmin, tmax);
    // Rounds to the nearest grid index, so fitStep must not be 0: with a step of 0.1, a time of
    // 2.04 gives index 20 and 7.96 gives 80.
    FitFirst = static_cast<int>(std::trunc(tmin / fitStep + 0.5));
    FitLast = static_cast<int>(std::trunc(tmax / fitStep + 0.5));
    const int lastIndex = static_cast<int>(FitX.size()) - 1;
    // Times past the grid end at its last index. An empty grid gives -1, which leaves both readers
    // of the range without points.
    FitLast = std::min(FitLast, lastIndex);
}

std::vector<std::pair<double, double>> TMapApproximation::FittedCurve() const {
    std::vector<std::pair<double, double>> curve;
    const int size = static_cast<int>(std::min(FitX.size(), FitY.size()));
    // A range of 20..80 gives the 60 points 20 to 79. Negative times can put FitFirst below 0,
    // hence the lower bound.
    for (int i = std::max(FitFirst, 0); i < FitLast && i < size; ++i) {
        curve.emplace_back(FitX[static_cast<std::size_t>(i)], FitY[static_cast<std::size_t>(i)]);
    }
    return curve;
}

std::vector<std::pair<double, double>> MapDeviation(const TMapApproximation& petrol,
                                                    const TMapApproximation& gas) {
    std::vector<std::pair<double, double>> deviation;
    // The petrol FitX is not read: values are paired by index, so both maps must have been fitted
    // with the same step.
    const int size = static_cast<int>(std::min({petrol.FitY.size(), gas.FitX.size(), gas.FitY.size()}));
    const int last = std::min({petrol.FitLast, gas.FitLast, size - 1});
    for (int i = std::max({petrol.FitFirst, gas.FitFirst, 0}); i <= last; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (gas.FitY[k] > 0.0) {
            // A gas pressure of 50 against 45 for petrol gives (50 - 45) / 50 * 100 = 10 percent.
            deviation.emplace_back(gas.FitX[k], (gas.FitY[k] - petrol.FitY[k]) / gas.FitY[k] * 100.0);
        }
    }
    return deviation;
}
