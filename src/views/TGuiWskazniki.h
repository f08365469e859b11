#pragma once

#include "TColorHls.h"
#include "TGuiLogic.h"
#include "TOscilloscopeSource.h"
#include "TSettingsRegistration.h"

#include <QCheckBox>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class TCustomIniFile;
class QWidget;
class TAVirtualVarkScalarParam;
class TChoicePresenter;
class TIlxVarkCheckBox;
class TIlxVarkGroupBox;
class TIlxVarkLabel;
class TIlxVarkLabelValue;
class TNiceGauge;
class TVark_v2;
class TZmienionyCheckBox;

/// The logic of the indicators column: which oscilloscope series its check boxes show and in
/// which colours (a click on a row's name chooses the colour), the load gauge, the caption of
/// the second lambda row, and the column's part of the settings file (section "Indicator").
class TGuiWskazniki : public TGuiLogic {
public:
    static constexpr int kHardwareVariantWithoutLambda2 = 5;
    /// The caption size of the second lambda row while it shows the emulation.
    static constexpr int kEmulationFontPixels = 13;
    static constexpr int kCylinders = 8;

    /// The single indicator rows, in the order of their settings keys.
    enum TRow {
        CisnienieGazu,
        CisnienieMAP,
        TemperaturaGaz,
        TemperaturaReduktora,
        NapiecieLambda1,
        NapiecieLambda2,
        NapiecieZasilanie,
        RPM,
        Obciazenie,
        RowCount
    };

    /// The frame's own controls; the load row has no label (the gauge takes its place).
    struct TIndicatorControls {
        std::array<TIlxVarkLabel*, RowCount> labels{};
        std::array<TIlxVarkCheckBox*, RowCount> checkBoxes{};
        TIlxVarkLabelValue* lambda2Value = nullptr;
    };
    /// The names of an injection-time column: index 0 the column's heading (`LabelB0`),
    /// index k the row of cylinder k.
    using TInjectionLabels = std::array<TIlxVarkLabel*, kCylinders + 1>;

    TGuiWskazniki();
    ~TGuiWskazniki() override;
    TGuiWskazniki(const TGuiWskazniki&) = delete;
    TGuiWskazniki& operator=(const TGuiWskazniki&) = delete;

    /// Called once by the indicators frame's constructor.
    void SetIndicators(const TIndicatorControls& controls);
    /// Called once by the injection-time frame's constructor with the places of its check
    /// boxes, in cylinder order: box 1 of each column stays, boxes 2..8 are replaced in their
    /// places by boxes that remember their state. A list shorter than eight raises
    /// std::out_of_range.
    void SetInjectionTimeCheckBoxes(const std::vector<TIlxVarkCheckBox**>& petrol,
                                    const std::vector<TIlxVarkCheckBox**>& gas);
    void SetInjectionTimeLabels(const TInjectionLabels& petrol, const TInjectionLabels& gas);
    void SetLoadGauge(TNiceGauge* gauge, TIlxVarkGroupBox* owner);
    /// The colour dialog (Qt's unless a test gives another).
    void SetColorChooser(std::unique_ptr<TChoicePresenter> chooser);
    /// The oscilloscope whose series the column shows and colours.
    void SetOscilloscope(TOscilloscopeSource source) { oscilloscope_ = std::move(source); }

    /// The first bind wires the click handlers and raises Exception("TGuiWskazniki::Init")
    /// when the injection-time frame has not handed its check boxes over yet.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;
    /// The next refresh sets the gauge and the second lambda row from the current values,
    /// changed or not: for a column whose refreshes were left out while nobody saw it.
    void RedrawAtNextRefresh() { redraw_ = true; }
    /// A further refresh would draw nothing until a counted change.
    [[nodiscard]] bool CanRestSeen() const;

    /// Gives the oscilloscope the shown series and their colours, and the injection-time
    /// names their shades back. The sender is not used.
    void ApplySeriesSettings(QObject* sender = nullptr);
    void OnIndicatorClick(QObject* sender);
    void OnPetrolLabelClick(QObject* sender);
    void OnGasLabelClick(QObject* sender);

    void SaveSettings(TCustomIniFile& ini);
    void LoadSettings(TCustomIniFile& ini);

    /// The gauge position of a load value: truncated toward zero (the gauge clamps it).
    [[nodiscard]] static int GaugeProgressOf(double value);

    [[nodiscard]] TNiceGauge* GetLoadGauge() const { return gauge_; }

private:
    /// A bound box replaced by one that remembers its state, in the same place.
    TZmienionyCheckBox* ReplaceWithChangedCheckBox(TIlxVarkCheckBox** place);
    void WireHandlers();
    void ApplyLambda2Caption();
    void ApplyLambda2Enabled();
    void ApplyColumnEnabled(const std::array<TIlxVarkCheckBox*, kCylinders>& boxes);
    [[nodiscard]] bool ChooseColor(TColor& color);
    void OnLabelOfColumnClick(TIlxVarkLabel* first);

    bool initialized_ = false;
    bool redraw_ = false;
    std::shared_ptr<TVark_v2> vark_;
    std::unique_ptr<TChoicePresenter> chooser_;
    TOscilloscopeSource oscilloscope_;
    std::uint32_t lastChosenRgb_ = 0;
    bool rowsHanded_ = false;
    std::array<TIlxVarkCheckBox*, kCylinders> petrolBoxes_{};
    std::array<TIlxVarkCheckBox*, kCylinders> gasBoxes_{};
    TAVirtualVarkScalarParam* load_ = nullptr;
    TAVirtualVarkScalarParam* emulation_ = nullptr;
    TAVirtualVarkScalarParam* gasValve_ = nullptr;
    TIlxVarkGroupBox* gaugeOwner_ = nullptr;
    int lambda2FontPixels_ = 0;
    TIndicatorControls indicators_;
    TInjectionLabels petrolLabels_{};
    TInjectionLabels gasLabels_{};
    TNiceGauge* gauge_ = nullptr;
    TSettingsRegistration<TGuiWskazniki> settings_;
};
