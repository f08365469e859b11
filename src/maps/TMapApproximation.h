#pragma once

#include <utility>
#include <vector>

/// Degree of the map polynomial, one value for the whole program (the map chart sets 3).
extern int PolynomialDegree;

/// f(t) = c0 + sum over i = 1..PolynomialDegree of pow(t, i) * ci.
[[nodiscard]] double PolynomialValue(double t, const std::vector<double>& coefficients);

/// The coefficients the fit starts from (and keeps with fewer points than coefficients).
[[nodiscard]] std::vector<double> StartCoefficients();

/// Least-squares fit of the map polynomial to the points (T[i], P[i]), then its values on a
/// grid of 254 times from 0 by repeated `fitStep`. Without points nothing changes. With
/// fewer points than coefficients the start polynomial is kept; a fit that ends in
/// non-finite coefficients becomes the straight line through the first and last point.
/// Returns the coefficients used (empty without points).
std::vector<double> FitPolynomial(const std::vector<double>& T, const std::vector<double>& P,
                                  std::vector<double>& fitY, std::vector<double>& fitX, double fitStep);

/// The smallest and largest value; 0 and 0 for an empty vector.
void GetTimeRange(const std::vector<double>& times, double& min, double& max);

/// One collected map of the chart (petrol or gas) with its fitted grid: slot k of the two
/// vectors holds one point (time in ms, pressure in kPa), a time of 0 meaning none.
struct TMapApproximation {
    std::vector<double> Times;
    std::vector<double> Pressures;
    bool CanApproximate = false;
    std::vector<double> FitX;
    std::vector<double> FitY;
    /// Grid index range covered by the points; the last index is not drawn.
    int FitFirst = 0;
    int FitLast = 0;

    /// Fits the points whose time is farther than 0.0001 from 0 and sets the covered range
    /// (0..0 without such points, when the grid keeps what it held).
    void Approximate(double fitStep);
    /// The grid points the fitted curve shows: indices FitFirst .. FitLast - 1.
    [[nodiscard]] std::vector<std::pair<double, double>> FittedCurve() const;
};

/// The deviation of the fitted gas map from the fitted petrol map in percent,
/// (g - p) / g x 100, at every grid index both cover (the smaller last index included),
/// leaving out indices where the gas pressure is 0 or below.
[[nodiscard]] std::vector<std::pair<double, double>> MapDeviation(const TMapApproximation& petrol,
                                                                  const TMapApproximation& gas);
