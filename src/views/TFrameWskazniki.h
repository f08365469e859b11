#pragma once

#include "TGuiPrzelacznikiWtryskiwaczy.h"
#include "TGuiWskazniki.h"
#include "TLiveValueWatch.h"
#include "TLogicWindowShell.h"
#include "TOscilloscopeFollower.h"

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
/// frame's place (`PanelCzasWtr`) and the gas-injector switches. While the oscilloscope shows
/// a recording the column shows the recording's values at the chart cursor; it switches at
/// its next refresh after the oscilloscope says so.
class TFrameWskazniki : public TLogicWindowShell<TGuiWskazniki> {
public:
    explicit TFrameWskazniki(QWidget* owner);
    ~TFrameWskazniki() override;

    /// The oscilloscope the column, its logic and the injector switches follow and feed.
    void SetOscilloscope(const TOscilloscopeSource& source);
    /// Renews the subscriptions to the oscilloscope; unless a recording is shown, binds the
    /// column and both logic objects to the model.
    using TProgramWindowShell::SetVirtualVark;
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) override;
    /// Takes a pending switch between live data and a recording, then refreshes (unseen, the
    /// program's refresh rests after the switch); a call made while one runs returns at once.
    void Process() override;
    void OnOscFileShown() {
        fileShownPending_ = true;
        EndWindowRests();
    }
    void OnOscFileClosed() {
        fileClosedPending_ = true;
        EndWindowRests();
    }

    [[nodiscard]] TGuiPrzelacznikiWtryskiwaczy& GetPrzelaczniki() const { return *switches_; }
    /// A recording is shown.
    [[nodiscard]] bool IsFrozen() const { return frozen_; }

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
    /// The injector switches, then the blanking of live values that are not current.
    void ProcessWindow() override;
    /// The column only shows values: the injector switches blink only while they are seen,
    /// and whether the values are current is asked anew at every refresh. Unseen it rests,
    /// once a pending switch between live data and a recording is taken.
    [[nodiscard]] bool CanRestUntilShown() const override {
        return !fileShownPending_ && !fileClosedPending_;
    }
    /// The gauge, the second lambda row and the injector columns are drawn on a change only.
    void EndRest() override;
    /// Seen, it rests while nothing blinks and no switch between live data and a recording
    /// is pending.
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
    bool fileShownPending_ = false;
    bool fileClosedPending_ = false;
    bool frozen_ = false;
    bool processing_ = false;
    TOscilloscopeFollower<TFrameWskazniki> oscilloscope_{
        this, &TFrameWskazniki::OnOscFileShown, &TFrameWskazniki::OnOscFileClosed, &TFrameWskazniki::Process};
};
