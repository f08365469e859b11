#pragma once

#include "TGuiAutoAdaptacja.h"
#include "TLogicWindowShell.h"
#include "TOscilloscopeSource.h"
#include "TSeriaOscyloskopu.h"
#include "TSpeaker.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class TLiveValueWatch;
class QBoxLayout;
class QCheckBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class TIlxVarkBitBtn;
class TIlxVarkCheckBox;
class TIlxVarkGroupBox;
class TIlxVarkLabel;
class TIlxVarkLabelValue;
class TIlxVarkPanel;
class TIlxVarkRXSpinEdit;
class TShape;

/// The auto-adaptation window, shown without blocking and on top of the program. It shows
/// the OBD and UVO II adaptation of the controller, the OBD data beside it, and the check
/// boxes that choose the adaptation series of the oscilloscope. Its two adaptation choices
/// are shown only in editions that have the windows they lead to. While the oscilloscope
/// shows a recording the window shows the recording's values.
class TFormAutoAdaptacja : public TLogicWindowShell<TGuiAutoAdaptacja> {
public:
    explicit TFormAutoAdaptacja(QWidget* owner);
    ~TFormAutoAdaptacja() override;
    TFormAutoAdaptacja(const TFormAutoAdaptacja&) = delete;
    TFormAutoAdaptacja& operator=(const TFormAutoAdaptacja&) = delete;

    /// The oscilloscope whose recordings the window follows and whose adaptation series its
    /// legend shows; handed on to the logic. Given before the first bind.
    void SetOscilloscope(const TOscilloscopeSource& source);
    /// The OBD trouble-code window, handed over by the program: it takes this window's
    /// language (the brand controller leaves the OBD windows to this one) and is shown from
    /// the trouble-codes button. Unset parts do nothing, as when the program has no such window.
    struct TTroubleCodeWindow {
        std::function<void(const std::string& path)> setLanguageFileName;
        std::function<void()> show;
    };
    void SetTroubleCodeWindow(TTroubleCodeWindow window) { troubleCodes_ = std::move(window); }
    /// Shows the window without blocking, in its normal state.
    void ShowNormal();
    /// The window's translator and those of its child windows take the language file.
    void SetLanguageFileName(const std::string& path) override;

    /// The window is bound to the recording the oscilloscope shows.
    [[nodiscard]] bool ShowsRecording() const { return IsShownRecording(oscilloscope_, model_.get()); }

    void ButtonPokarzBledyOBDClick();
    /// Asks before clearing the controller's learnt adaptation (generation 4 and later).
    void BitBtnKasujAdaptacjeClick();
    /// The voice prompts of the UVO II adaptation assistant, said in the program's language:
    /// map collected, collecting the map, lower and raise the engine speed.
    void ButtonAudio1Click() { SayPrompt(ButtonAudio1, "ID_SOUND_mapa_zebrana"); }
    void ButtonAudio2Click() { SayPrompt(ButtonAudio2, "ID_SOUND_zbieranie_mapy"); }
    void ButtonAudio3Click() { SayPrompt(ButtonAudio3, "ID_SOUND_zmniejsz_obroty"); }
    void ButtonAudio4Click() { SayPrompt(ButtonAudio4, "ID_SOUND_zwieksz_obroty"); }
    /// Who says the prompts (Qt TextToSpeech unless a test gives another).
    void SetSpeaker(std::unique_ptr<TSpeaker> speaker) { speaker_ = std::move(speaker); }
    /// Fits a caption into 280 × 16 at size 10, else at size 8, else widens the label.
    void DopasujCaptionDoRozmiaru(QLabel* label);

    // The controls the window's own code and its logic use.
    QGroupBox* GroupBoxWybor;
    QCheckBox* CheckBoxAdaptacjaWlaczona;
    QRadioButton* RadioButtonAdaptacjaOBD;
    QRadioButton* RadioButtonAdaptacjaUVO2;
    QFrame* PanelWithConstraints;
    TIlxVarkGroupBox* GroupBoxAdaptacja;
    TIlxVarkGroupBox* GroupBoxDaneOBD;
    QFrame* PanelAdaptacjaOBD;
    QFrame* PanelAdaptacjaUVO2;
    QFrame* PanelStatus;
    QToolButton* ButtonZaawansowane;
    TIlxVarkBitBtn* ButtonPokarzBledyOBD;
    TIlxVarkBitBtn* BitBtnKasujAdaptacje;
    TIlxVarkBitBtn* ButtonPokazStanZebraniaMapyBenz;
    QToolButton* ButtonAudio1;
    QToolButton* ButtonAudio2;
    QToolButton* ButtonAudio3;
    QToolButton* ButtonAudio4;
    // The trim labels of the OBD data and of the controller, bank 1 then bank 2.
    TIlxVarkLabel* LabelOBD_STFT_B1;
    TIlxVarkLabel* LabelOBD_LTFT_B1;
    TIlxVarkLabel* LabelOBD_STFT_B2;
    TIlxVarkLabel* LabelOBD_LTFT_B2;
    TIlxVarkLabel* LabelSTFT_B1;
    TIlxVarkLabel* LabelLTFT_B1;
    TIlxVarkLabel* LabelSTFT_B2;
    TIlxVarkLabel* LabelLTFT_B2;
    TIlxVarkLabel* IlxVarkLabel2;
    TIlxVarkLabel* IlxVarkLabel3;
    TIlxVarkLabel* IlxVarkLabelS2_0;
    TIlxVarkLabel* IlxVarkLabelS3_0;
    TIlxVarkLabel* IlxVarkLabelS4_0;
    TIlxVarkLabel* IlxVarkLabelS5_0;
    TIlxVarkLabel* IlxVarkLabelS6_0;
    TIlxVarkLabel* IlxVarkLabel4;
    TIlxVarkLabel* IlxVarkLabel5;
    TIlxVarkLabel* IlxVarkLabel6;
    TIlxVarkLabelValue* IlxVarkLabelValue1;
    TIlxVarkLabelValue* IlxVarkLabelValue2;
    TIlxVarkLabelValue* IlxVarkLabelValue3;
    TIlxVarkLabelValue* IlxVarkLabelValue4;
    TIlxVarkLabelValue* IlxVarkLabelValue6;
    TIlxVarkLabelValue* IlxVarkLabelValue8;
    TIlxVarkLabelValue* IlxVarkLabelValue9;
    TIlxVarkLabelValue* IlxVarkLabelValue11;
    QLabel* LabelS5_2;
    QLabel* LabelS6_2;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The captions in the language of now; bound to a recording just shown, the window shows
    /// its values at once; bound to the live model after one, it decides everything anew.
    void FinishBinding() override;
    /// The live rows go blank from a lost link until the next live answer.
    void ProcessWindow() override;
    /// Unseen, the window has work only while its logic has: its own work runs on clicks.
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void ComposeCaptions();
    /// Says the prompt; without a voice for it, its text shows at its button instead.
    void SayPrompt(QToolButton* button, const char* key);

    // Building the layout: a row of the column, and the controls a row is made of.
    QHBoxLayout* Row(QBoxLayout* column, const char* name, int shownWith = 0, const char* hintKey = nullptr,
                     QFrame** panel = nullptr);
    TIlxVarkLabel* Caption(QHBoxLayout* row, const char* name, const char* key, const char* hintKey = nullptr);
    TIlxVarkLabelValue* Value(QHBoxLayout* row, const char* name, int number, const char* format);
    QLabel* Unit(QHBoxLayout* row, const char* text, const char* name = nullptr);
    void LegendBox(QHBoxLayout* row, const char* item);
    template <class TEdit> TEdit* Bound(QHBoxLayout* row, const char* name, int number);
    void BuildObdPanel(QVBoxLayout* column);
    void BuildUvo2Panel(QVBoxLayout* column);
    void BuildObdData(QVBoxLayout* column);
    void HandOverControls();

    /// The oscilloscope's series the legend items show, hide and colour, by series name.
    struct TLegendSeries {
        std::shared_ptr<TOscyloskopCore> oscilloscope;
        std::unique_ptr<TSeriaOscyloskopu> series;
    };
    TSeriaWykresu* FindSeries(const std::string& name);
    [[nodiscard]] std::shared_ptr<TOscyloskopCore> Oscilloscope() const {
        return oscilloscope_ ? oscilloscope_() : nullptr;
    }

    TOscilloscopeSource oscilloscope_;
    TTroubleCodeWindow troubleCodes_;

    std::map<std::string, TLegendSeries> legendSeries_;
    std::shared_ptr<TAVirtualVark> model_;
    std::unique_ptr<TSpeaker> speaker_;
    std::unique_ptr<TLiveValueWatch> live_;
};
