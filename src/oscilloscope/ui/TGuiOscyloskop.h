#pragma once

#include "TColorHls.h"
#include "TGuiLogic.h"
#include "TNotifyEventList.h"

#include <array>
#include <memory>
#include <vector>

class TAVirtualVark;

/// The live-oscilloscope logic: which series are shown in which colours, the samples of the
/// live data, and the recording shown instead of live data. One instance, created by the
/// oscilloscope frame and reached through `GuiLogicOf<TGuiOscyloskop>()`.
class TGuiOscyloskop : public TGuiLogic {
public:
    static constexpr int kInjectorSeries = 8;
    enum TSeries {
        CisnGazu,
        CisnMAP,
        Lambda1,
        Lambda2,
        Zasilanie,
        RPM,
        Obciazenie,
        TempGazu,
        TempReduktora,
        SeriesCount
    };

    /// One live block arrived: recorded as a sample while recording or showing live data.
    void AddSample();

    // A single series: shown or hidden, and its colour.
    void SetWykresCisnGazu(bool active, TColor color) { Set(CisnGazu, active, color); }
    void SetWykresCisnMAP(bool active, TColor color) { Set(CisnMAP, active, color); }
    void SetWykresLambda1(bool active, TColor color) { Set(Lambda1, active, color); }
    void SetWykresLambda2(bool active, TColor color) { Set(Lambda2, active, color); }
    void SetWykresZasilanie(bool active, TColor color) { Set(Zasilanie, active, color); }
    void SetWykresRPM(bool active, TColor color) { Set(RPM, active, color); }
    void SetWykresObciazenie(bool active, TColor color) { Set(Obciazenie, active, color); }
    void SetWykresTempGazu(bool active, TColor color) { Set(TempGazu, active, color); }
    void SetWykresTempReduktora(bool active, TColor color) { Set(TempReduktora, active, color); }

    /// Injection-time series 1..8: series k is shown when flag k is set (a missing flag is
    /// clear); series 1 takes the colour, the others lighter shades of it.
    void SetWykresyCzasBenz(const std::vector<bool>& active, TColor color);
    void SetWykresyCzasGaz(const std::vector<bool>& active, TColor color);
    /// The colours of the eight series, always eight.
    [[nodiscard]] std::vector<TColor> GetWykresyCzasBenzColors() const;
    [[nodiscard]] std::vector<TColor> GetWykresyCzasGazColors() const;

    // What the chart shows: a single series, and which injection-time series.
    [[nodiscard]] bool IsWykresActive(TSeries series) const { return series_[series].active; }
    [[nodiscard]] TColor GetWykresColor(TSeries series) const { return series_[series].color; }
    [[nodiscard]] std::vector<bool> GetWykresyCzasBenzActive() const { return ActiveOf(petrol_); }
    [[nodiscard]] std::vector<bool> GetWykresyCzasGazActive() const { return ActiveOf(gas_); }

    /// The model built for the recording on show; null while live data is shown.
    [[nodiscard]] const std::shared_ptr<TAVirtualVark>& GetFileModel() const { return fileModel_; }
    void SetFileModel(std::shared_ptr<TAVirtualVark> model) { fileModel_ = std::move(model); }

    /// A recording is shown (its model exists).
    TNotifyEventList OnFileShown;
    TNotifyEventList OnAdaptationDataShown;
    /// Live data is shown again, or another recording replaces the one shown.
    TNotifyEventList OnFileClosed;
    /// The recording's model received the values at the chart cursor.
    TNotifyEventList OnCursorValues;

private:
    struct TSeriesLook {
        bool active = false;
        TColor color = 0;
    };
    using TInjectorLooks = std::array<TSeriesLook, kInjectorSeries>;

    void Set(TSeries series, bool active, TColor color) { series_[series] = {active, color}; }
    static void SetInjectorSeries(TInjectorLooks& looks, const std::vector<bool>& active, TColor color);
    static std::vector<TColor> ColorsOf(const TInjectorLooks& looks);
    static std::vector<bool> ActiveOf(const TInjectorLooks& looks);

    std::array<TSeriesLook, SeriesCount> series_{};
    TInjectorLooks petrol_{};
    TInjectorLooks gas_{};
    std::shared_ptr<TAVirtualVark> fileModel_;
};
