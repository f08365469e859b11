#pragma once

#include "TAVirtualVarkParamHandler.h"
#include "TColorHls.h"
#include "TGuiLogic.h"
#include "TLogikaAutoAdaptacji.h"
#include "TOscilloscopeSource.h"
#include "TSettingsRegistration.h"

#include <QColor>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QRadioButton;
class TCustomIniFile;
class QToolButton;
class QWidget;
class TAVirtualVarkParamHandler;
class TAVirtualVarkScalarParam;
class TChoicePresenter;
class TIlxVarkCheckBox;
class TIlxVarkRXSpinEdit;
class TKontrolerVark_v2;
class TKontrolerVark_v7;
class TLegendaWykresu;
class TSeriaWykresu;
class TShape;
class TVVPar_template3DMap;

/// The logic of the auto-adaptation window: it reads the adaptation parameters of the bound
/// model, lets `TLogikaAutoAdaptacji` decide, and puts the decisions on the window's
/// controls (any of which may be missing); it writes the adaptation switches the user set,
/// gives the notices, ties the thirteen legend items to the oscilloscope's adaptation series,
/// and keeps its part of the settings ini file (section "FormAutoAdaptacja").
class TGuiAutoAdaptacja : public TGuiLogic {
public:
    using TSeriesFinder = std::function<TSeriaWykresu*(const std::string& seriesName)>;

    TGuiAutoAdaptacja();
    ~TGuiAutoAdaptacja() override;
    TGuiAutoAdaptacja(const TGuiAutoAdaptacja&) = delete;
    TGuiAutoAdaptacja& operator=(const TGuiAutoAdaptacja&) = delete;

    /// Keeps the window; the legend items attach themselves to its check boxes
    /// "CheckBox" + the item's name.
    void SetForm(QWidget* form);
    /// The controls of group box "OBD II / EOBD" and the controller trims, and those of the
    /// OBD adaptation settings; where both hold a control it is enabled only when both are.
    void SetObdDataControls(std::vector<QWidget*> controls) { obdDataControls_ = std::move(controls); }
    void SetAdaptationControls(std::vector<QWidget*> controls) { adaptationControls_ = std::move(controls); }
    /// The rows whose controls write the controller's settings or send it a command: they are
    /// enabled only while no recording is shown.
    void SetSettingControls(std::vector<QWidget*> controls) { settingControls_ = std::move(controls); }
    /// The oscilloscope whose recordings the window follows; given before the first bind.
    void SetOscilloscope(TOscilloscopeSource source) { oscilloscope_ = std::move(source); }
    /// What the map-state button does: the map chart shows the petrol map's collection state.
    void SetShowPetrolMapCollection(std::function<void()> show) {
        showPetrolMapCollection_ = std::move(show);
    }
    /// The map-not-collected box, handed over by the program: the notices the logic gives there
    /// (a translated text in blue, or which part of the petrol map is missing). Unset parts
    /// do nothing, as when the program has no such box.
    struct TMapBox {
        std::function<void(const std::string& text)> showText;
        std::function<void()> showPetrolMapState;
    };
    void SetMapBox(TMapBox box) { mapBox_ = std::move(box); }
    /// Where the legend items find the oscilloscope's series by name; none: the items show
    /// and colour only themselves.
    void SetSeriesFinder(TSeriesFinder finder) { seriesFinder_ = std::move(finder); }
    /// The colour dialog of the legend items (Qt's unless a test gives another).
    void SetColorChooser(std::unique_ptr<TChoicePresenter> chooser);

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;
    /// A refresh that takes every value the model holds as just come: everything the
    /// refresh decides is decided anew.
    void RedrawAll();
    void ApplyMode();
    /// A refresh now would do nothing: no adaptation parameter or the petrol map changed in
    /// this cycle and the decisions have nothing waiting. Refreshes may then be left out
    /// while nobody sees the window.
    [[nodiscard]] bool CanRestUnseen();
    /// Whether the window's live values are the engine's now (see `TLiveValueWatch`): from a
    /// lost link until the next live answer the indicators the logic writes show no state.
    void SetLiveValuesCurrent(bool current);

    // Control events.
    void OnModeClick();
    void OnEnabledClick();
    void OnAdvancedClick();
    void OnShowMapStateClick();
    void OnAssistantValueSet(double newValue);

    // Event lists.
    void OnLiveData();
    void OnLambdaTypeChanged();
    void OnAdaptationReady();
    void OnConnected();
    void OnFileShown();
    void OnAdaptationDataShown();
    void OnFileClosed();
    void UpdateClosedLoopIndicator();
    /// The window was closed: by the user unless the logic closed it itself.
    void OnWindowClosed();

    void LoadSettings(TCustomIniFile& ini);
    void SaveSettings(TCustomIniFile& ini);

    [[nodiscard]] const std::vector<QPointer<TLegendaWykresu>>& GetLegends() const { return legends_; }
    [[nodiscard]] const TLogikaAutoAdaptacji& GetDecisions() const { return decisions_; }

    // The window's controls, set once by the window.
    QWidget* Form = nullptr;
    TShape* ShapeOBDNowaRamka = nullptr;
    QLabel* LabelStatus = nullptr;
    TShape* ShapeOBDPetlaOtwarta = nullptr;
    QLabel* LabelOfShapeOBDPetlaOtwarta = nullptr;
    QLabel* LabelOBDPetlaOtwarta = nullptr;
    TShape* ShapeUVO2PetlaOtwarta = nullptr;
    QLabel* LabelOfShapeUVO2PetlaOtwarta = nullptr;
    QLabel* LabelSTFT_UVO2 = nullptr;
    QLabel* LabelRozgrzewanieSilnika = nullptr;
    QWidget* PanelWithConstraints = nullptr;
    QWidget* GroupBoxWybor = nullptr;
    QWidget* GroupBoxAdaptacja = nullptr;
    QWidget* GroupBoxDaneOBD = nullptr;
    QWidget* PanelStatus = nullptr;
    QCheckBox* CheckBoxAdaptacjaWlaczona = nullptr;
    QRadioButton* RadioButtonAdaptacjaOBD = nullptr;
    QRadioButton* RadioButtonAdaptacjaUVO2 = nullptr;
    QToolButton* ButtonZaawansowane = nullptr;
    TIlxVarkCheckBox* CheckBoxAsystentAdaptacji = nullptr;
    QAbstractButton* ButtonPokazStanZebraniaMapyBenz = nullptr;
    TIlxVarkRXSpinEdit* RxSpinEditProgWlaczeniaAdaptacjiOBD = nullptr;
    TShape* ShapeStanZebraniaMapy = nullptr;
    QLabel* LabelValueIOdchylkaUVO2 = nullptr;
    QWidget* PanelAdaptacjaUVO2 = nullptr;
    QWidget* PanelAdaptacjaOBD = nullptr;
    QWidget* PanelProgWlaczeniaAdaptacjiOBD = nullptr;
    QWidget* PanelZadanaKorekcjaB1 = nullptr;
    QWidget* PanelZadanaKorekcjaB2 = nullptr;
    QWidget* PanelAkceptowanyZakresB1 = nullptr;
    QWidget* PanelAkceptowanyZakresB2 = nullptr;
    QWidget* PanelAdaptacjaPrzyPetliOtwartej = nullptr;
    QWidget* PanelRedukcjaKorekcjiOBD = nullptr;
    QWidget* EditProgMieszankiSondyLambda = nullptr;

private:
    using L = TLogikaAutoAdaptacji;

    void HookOnce();
    [[nodiscard]] std::shared_ptr<TOscyloskopCore> Oscilloscope() const {
        return oscilloscope_ ? oscilloscope_() : nullptr;
    }
    void HookApplication(bool hook);
    void LeaveModel();
    /// What the decisions are made of; `allChanged` takes every value as just come.
    [[nodiscard]] L::TInput Input(bool allChanged = false) const;
    /// The view on the controls when it changed, then the effects.
    void Apply();
    void ApplyView(const L::TView& view);
    /// Whether the two views differ in their indicators only (colours, marks, texts).
    [[nodiscard]] static bool OnlyIndicatorsDiffer(const L::TView& view, const L::TView& shown);
    /// The indicators: colours, marks and status texts.
    void ApplyIndicators(const L::TView& view);
    void ApplyEffects(L::TEffects effects);
    [[nodiscard]] QColor ColorOf(L::TKolor colour) const;

    L decisions_;
    L::TView shown_;
    bool viewShown_ = false;
    bool liveCurrent_ = true;
    /// What the shown groups took beyond their design heights when the window's height was set.
    int shownExtra_ = 0;
    /// Every parameter read counts its changes (`ParamChangeCount`); while the count still
    /// stands at `quiet_`, where none of them was changed, none is.
    bool allCounted_ = false;
    TParamChangeMark quiet_;
    bool firstBindingDone_ = false;
    /// The logic closes the window itself (a model without either adaptation).
    bool closingItself_ = false;
    bool applicationHooked_ = false;
    std::array<TAVirtualVarkScalarParam*, L::ParamCount> params_{};
    TAVirtualVarkParamHandler* lambdaType_ = nullptr;
    TVVPar_template3DMap* petrolMap3D_ = nullptr;
    TKontrolerVark_v2* logicV2_ = nullptr;
    TKontrolerVark_v7* logicV7_ = nullptr;
    QColor offColor_;
    std::vector<QPointer<TLegendaWykresu>> legends_;
    std::vector<QWidget*> obdDataControls_;
    std::vector<QWidget*> adaptationControls_;
    std::vector<QWidget*> settingControls_;
    TSeriesFinder seriesFinder_;
    TOscilloscopeSource oscilloscope_;
    std::function<void()> showPetrolMapCollection_;
    TMapBox mapBox_;
    std::unique_ptr<TChoicePresenter> chooser_;
    TSettingsRegistration<TGuiAutoAdaptacja> settings_;
};
