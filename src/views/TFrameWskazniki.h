#pragma once

#include "TGuiPrzelacznikiWtryskiwaczy.h"
#include "TGuiWskazniki.h"
#include "TLiveValueWatch.h"
#include "TLogicWindowShell.h"
#include "TOscilloscopeSource.h"

#include <array>
#include <memory>

class QFrame;
class TIlxVarkCheckBox;
class TIlxVarkGroupBox;
class TIlxVarkImageSwitch;
class TIlxVarkLabel;
class TIlxVarkLabelValue;
class TIlxVarkPanel;
class TNiceGauge;

/// The indicators column at the left of the main window: live pressures, temperatures,
/// voltages, engine speed and load with their oscilloscope check boxes, the injection-time
/// frame's place (`PanelCzasWtr`) and the gas-injector switches. Bound to the recording the
/// oscilloscope shows, the column shows the recording's values at the chart cursor.
class TFrameWskazniki : public TLogicWindowShell<TGuiWskazniki> {
public:
    explicit TFrameWskazniki(QWidget* owner);
    ~TFrameWskazniki() override;

    /// The oscilloscope whose series the column and its logic show, and whose recording the
    /// column and the injector switches may be bound to.
    void SetOscilloscope(const TOscilloscopeSource& source);
    /// Refreshes; a call made while one runs (a cursor move of the recording shown) returns
    /// at once.
    void Process() override;

    [[nodiscard]] TGuiPrzelacznikiWtryskiwaczy& GetPrzelaczniki() const { return *switches_; }
    /// The column is bound to the recording the oscilloscope shows.
    [[nodiscard]] bool ShowsRecording() const { return IsShownRecording(oscilloscope_, model_.get()); }

    QFrame* PanelMain;
    TIlxVarkGroupBox* IlxVarkGroupBox1;
    TIlxVarkGroupBox* IlxVarkGroupBox2;
    TIlxVarkGroupBox* IlxVarkGroupBox3;
    TIlxVarkGroupBox* IlxVarkGroupBox4;
    QFrame* PanelCzasWtr;
    TIlxVarkGroupBox* GaugeOwner;
    QFrame* GaugeBackPanel;
    TNiceGauge* GaugeObciazenia;
    TIlxVarkGroupBox* GroupBoxAktyWtr;

    TIlxVarkLabel* LabelCisnienieGazu;
    TIlxVarkLabel* LabelCisnienieMAP;
    TIlxVarkLabel* LabelTemperaturaGaz;
    TIlxVarkLabel* LabelTemperaturaReduktora;
    TIlxVarkLabel* LabelNapiecieLambda1;
    TIlxVarkLabel* LabelNapiecieLambda2;
    TIlxVarkLabel* LabelNapiecieZasilanie;
    TIlxVarkLabel* LabelRPM;
    TIlxVarkLabelValue* LabelValueCisnienieGazu;
    TIlxVarkLabelValue* LabelValueCisnienieMAP;
    TIlxVarkLabelValue* LabelValueTemperaturaGaz;
    TIlxVarkLabelValue* LabelValueTemperaturaReduktora;
    TIlxVarkLabelValue* LabelValueNapiecieLambda1;
    TIlxVarkLabelValue* LabelValueNapiecieLambda2;
    TIlxVarkLabelValue* LabelValueNapiecieZasilanie;
    TIlxVarkLabelValue* LabelValueRPM;
    TIlxVarkCheckBox* CheckBoxCisnienieGazu;
    TIlxVarkCheckBox* CheckBoxCisnienieMAP;
    TIlxVarkCheckBox* CheckBoxTemperaturaGaz;
    TIlxVarkCheckBox* CheckBoxTemperaturaReduktora;
    TIlxVarkCheckBox* CheckBoxNapiecieLambda1;
    TIlxVarkCheckBox* CheckBoxNapiecieLambda2;
    TIlxVarkCheckBox* CheckBoxNapiecieZasilanie;
    TIlxVarkCheckBox* CheckBoxRPM;
    TIlxVarkCheckBox* CheckBoxObciazenie;

    std::array<TIlxVarkPanel*, 8> IlxVarkPanelWtr{};             // IlxVarkPanelWtr1 .. 8
    std::array<TIlxVarkImageSwitch*, 8> IlxVarkImageSwitchWtr{}; // IlxVarkImageSwitchWtr1 .. 8
    TIlxVarkImageSwitch* SwitchWtrPodgrzewanyWzor;
    TIlxVarkImageSwitch* SwitchWtrOproznianieWzor;

protected:
    /// Keeps the model; a recording's values follow the cursor at once, live ones at the
    /// program's pace.
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The injector switches, for the same reason, and everything drawn anew at the next
    /// refresh.
    void FinishBinding() override;
    /// The injector switches, then the blanking of live values that are not current.
    void ProcessWindow() override;
    /// The column only shows values: the injector switches blink only while they are seen,
    /// and whether the values are current is asked anew at every refresh. Unseen it rests.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
    /// The gauge, the second lambda row and the injector columns are drawn on a change only.
    void EndRest() override;
    /// Seen, it rests while nothing blinks.
    [[nodiscard]] bool CanRestSeen() const override;

private:
    struct TRowControls {
        TIlxVarkLabel* label;
        TIlxVarkLabelValue* value;
        TIlxVarkCheckBox* checkBox;
    };
    TRowControls AddRow(TIlxVarkGroupBox* group, const char* panelName, const char* name, const char* caption,
                        const char* captionKey, const char* hintKey, std::uint32_t color, int parameter,
                        const char* floatFormat, const char* boxHintKey);
    TIlxVarkGroupBox* AddGroup(const char* name, const char* caption, const char* captionKey);
    void BuildGauge();
    void BuildInjectorSwitches();
    /// Live values at the program's pace, a recording's at once.
    void PaceValues(bool live);

    std::shared_ptr<TGuiPrzelacznikiWtryskiwaczy> switches_;
    std::shared_ptr<TAVirtualVark> model_;
    TLiveValueWatch live_;
    bool processing_ = false;
    TOscilloscopeSource oscilloscope_;
};
