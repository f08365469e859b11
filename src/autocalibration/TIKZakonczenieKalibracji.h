#pragma once

#include "TAwaitedRequest.h"
#include "TDynamicAnsiString.h"
#include "TInstrukcja_v2.h"
#include "TTimeCounter.h"

#include <memory>
#include <string>
#include <vector>

class TLibPunktNaLinii;
class TListaInstrukcji_v2;

/// The last step of a calibration run. It stores the working pressures and the gas
/// temperature, marks the controller calibrated and sends the end-of-calibration request
/// (command 2); clears the correction maps; on generation 4 and later lays new
/// correction-map axes around the calibration point; and reshapes the map chart's
/// multiplier curve through the measured multiplier at the measured injection time, after
/// the injector's built-in curve on generation 8 and later where one exists.
///
/// The calibration counts as completed only when the controller confirmed command 2: a
/// request that fails, a link lost meanwhile or no answer within `kConfirmSeconds` is told
/// with "801" and ends the calibration (the panel then runs the abort step).
class TIKZakonczenieKalibracji : public TInstrukcja_v2 {
public:
    static constexpr double kConfirmSeconds = 15.0;
    /// The map chart's grid of the multiplier curve: values 0 to 2.55.
    static constexpr double kLargestMultiplier = 2.55;

    /// The multiplier points of the map chart (not owned): 0 the left end, 1 the right end,
    /// 2 onward the support points; the chart has 12.
    explicit TIKZakonczenieKalibracji(std::vector<TLibPunktNaLinii*> multiplierPoints);
    ~TIKZakonczenieKalibracji() override;

    void Start() override;
    void Execute() override;
    void Finish() override;

    /// The correction-map axes laid around injection time t (ms) and engine speed n (rpm);
    /// 26 and 13 points. Exposed for the tests.
    [[nodiscard]] static std::vector<double> InjectionTimeAxis(double t);
    [[nodiscard]] static std::vector<double> RpmAxis(double n);
    /// The text key of the run's last word: completed, or completed with a multiplier taken
    /// from an idle that never settled, which may need calibrating again.
    [[nodiscard]] static std::string ResultKey(const TListaInstrukcji_v2* program);

private:
    void WriteCalibrationRecord();
    void ClearCorrectionMaps();
    void LayCorrectionAxes();
    void ReshapeMultiplierCurve();
    /// False, leaving the points as they were, when the curve is zero at the calibration time.
    bool ReshapeAfterInjectorCurve(const std::vector<double>& x, const std::vector<double>& y, double t,
                                   double m);
    void ReshapeComputed(double t, double m);
    void DetachSupportPoints();
    [[nodiscard]] TLibPunktNaLinii* Point(std::size_t i) const { return MultiplierPoints.at(i); }

    TDynamicAnsiString StatusText;
    TDynamicAnsiString InfoText;
    std::vector<TLibPunktNaLinii*> MultiplierPoints;
    std::unique_ptr<TAwaitedRequest> EndRequest;
    TTimeCounter ConfirmCounter;
};
