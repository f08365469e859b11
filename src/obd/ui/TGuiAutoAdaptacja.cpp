/*
 * Connects the decision logic in decisions_ with the controller's model and the window's controls.
 * A refresh, a click or a model event passes the state gathered by Input, where it is needed, to
 * decisions_ and then runs Apply, which writes parameters, updates the controls and carries out
 * window actions and notices. SetVirtualVark takes the hooks off the former model before it looks
 * up the new one's parameters. shown_ and viewShown_ remember what the controls display, so an
 * unchanged view is not put on them again. Controls may be null and are then passed over.
 */
#include "TGuiAutoAdaptacja.h"

#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TColorQt.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TIniValues.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v7.h"
#include "TLegendaWykresu.h"
#include "TOscyloskopCore.h"
#include "TQtChoicePresenter.h"
#include "TScopeGuard.h"
#include "TShape.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v2.h"
#include "TVark_v7.h"
#include "Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include <QGroupBox>

#include <QLayout>

#include <algorithm>
#include <climits>
#include <map>

namespace {

constexpr const char* kSection = "FormAutoAdaptacja";
constexpr int kLargestClientSide = 1000;
// The caption height that the design's group heights allow for.
constexpr int kDesignCaptionHeight = 13;

// How much more than the design allows a group's caption and frame take in the style in use.
int CaptionExtra(const QWidget* group) {
    // The caption and frame are the difference between the outer and the inner height, so the
    // result does not depend on how tall the group is at the moment. A group 100 high with 80
    // inside gives 100 - 80 - 13 = 7; a style that needs less than the design gives 0, not a
    // negative.
    return group != nullptr
               ? std::max(0, group->height() - group->contentsRect().height() - kDesignCaptionHeight)
               : 0;
}

// The room the window keeps around its groups, which the design's heights leave out.
int WindowMargins(const QWidget* form) {
    if (form == nullptr || form->layout() == nullptr) {
        return 0;
    }
    const QMargins margins = form->layout()->contentsMargins();
    // The side margins are left out, because the result is added to heights alone.
    return margins.top() + margins.bottom();
}

// How much more than its design height the OBD data group needs for all its rows.
int ObdDataExtra(const QWidget* group) {
    // The need is compared with the design's constant, not with the present height, so an extra
    // applied earlier is not added a second time.
    return group != nullptr
               ? std::max(0, group->minimumSizeHint().height() - TLogikaAutoAdaptacji::kGroupObdData)
               : 0;
}

TColor Rgb(int red, int green, int blue) {
    // Red is in the lowest byte and blue in the third: Rgb(255, 128, 0) gives 255 + 128 * 256 =
    // 33023. The parts are not masked, so each has to be within 0 to 255.
    return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}

// name goes to the legend item as its SeriesName, while series is the key given to seriesFinder_
// in SetVirtualVark; the two differ and are not interchangeable.
struct TLegendRow {
    const char* name;
    const char* series;
    TColor color;
    bool dotted;
};

// In the order of the logic's groups (TLogikaAutoAdaptacji::kLegendGroups).
const std::array<TLegendRow, TLogikaAutoAdaptacji::kLegendCount> kLegendRows = {{
    {"OBDLiczbaBledow", "WykresOBD_IloscBledow", Rgb(255, 0, 0), true},
    {"OBD_STFT_B1", "WykresOBD_STFT_B1", Rgb(150, 150, 150), false},
    {"OBD_LTFT_B1", "WykresOBD_LTFT_B1", Rgb(0, 0, 0), false},
    {"OBDObroty", "WykresOBD_Obroty", Rgb(255, 128, 0), false},
    {"STFT_B1", "WykresSTFT_B1", Rgb(232, 232, 0), false},
    {"LTFT_B1", "WykresLTFT_B1", Rgb(198, 198, 0), false},
    {"OBD_STFT_B2", "WykresOBD_STFT_B2", Rgb(111, 183, 255), false},
    {"OBD_LTFT_B2", "WykresOBD_LTFT_B2", Rgb(0, 128, 255), false},
    {"STFT_B2", "WykresSTFT_B2", Rgb(192, 130, 255), false},
    {"LTFT_B2", "WykresLTFT_B2", Rgb(108, 0, 217), false},
    {"OBDPetlaZamknieta", "WykresOBD_PetlaZamknieta", Rgb(254, 223, 10), true},
    {"UVO2_STFT", "WykresUVO2_STFT", Rgb(192, 130, 255), false},
    {"UVO2_Odchylka", "WykresUVO2_Odchylka", Rgb(108, 0, 217), false},
}};

// Skips a null widget, as SetText and Paint below do, so the callers can name controls that a form
// does not have.
void SetShown(QWidget* widget, bool shown) {
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

void SetText(QLabel* label, const std::string& text) {
    if (label != nullptr) {
        label->setText(QString::fromStdString(text));
    }
}

void Paint(TShape* shape, const QColor& color) {
    if (shape != nullptr) {
        shape->SetBrushColor(color);
    }
}

} // namespace

TGuiAutoAdaptacja::TGuiAutoAdaptacja()
    : chooser_(std::make_unique<TQtChoicePresenter>()), settings_("TGuiAutoAdaptacja", *this) {
    // One index serves kLegendRows, kLegendGroups and legends_, and the view's legendEnabled as
    // well, so a new row has to go to the same place in each.
    for (std::size_t i = 0; i < kLegendRows.size(); ++i) {
        auto* item = new TLegendaWykresu;
        item->SeriesName = kLegendRows[i].name;
        item->Group = L::kLegendGroups[i];
        if (kLegendRows[i].dotted) {
            item->SetDotted();
        }
        item->SetDefaultColor(kLegendRows[i].color);
        item->SetColorChooser(chooser_.get());
        // The items have no parent yet. SetForm gives them to a window, and the destructor deletes
        // those that are still there.
        legends_.emplace_back(item);
    }
    // There may be no application controller at this time; HookOnce tries again at the first bind.
    HookApplication(true);
}

TGuiAutoAdaptacja::~TGuiAutoAdaptacja() {
    HookApplication(false);
    LeaveModel();
    // These three handlers are added in HookOnce, so without a first bind there is nothing to
    // remove and the oscilloscope is not asked for.
    if (const std::shared_ptr<TOscyloskopCore> oscilloscope = firstBindingDone_ ? Oscilloscope() : nullptr) {
        oscilloscope->OnFileShown.RemoveSimple(this, &TGuiAutoAdaptacja::OnFileShown);
        oscilloscope->OnFileClosed.RemoveSimple(this, &TGuiAutoAdaptacja::OnFileClosed);
        oscilloscope->OnAdaptationDataShown.RemoveSimple(this, &TGuiAutoAdaptacja::OnAdaptationDataShown);
    }
    // Items the window has not taken (or outlived) go with the logic.
    for (const QPointer<TLegendaWykresu>& item : legends_) {
        // A QPointer becomes null when the window has already deleted its child, and deleting null
        // does nothing, so no item is freed twice.
        delete item.data();
    }
}

void TGuiAutoAdaptacja::HookApplication(bool hook) {
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    // The flag keeps the hook single: the constructor and HookOnce both ask for it, and the second
    // request returns here if the first succeeded. Without a controller the flag stays unchanged,
    // which leaves a later try open.
    if (application == nullptr || hook == applicationHooked_) {
        return;
    }
    if (hook) {
        application->OnConnected.AddSimple(this, &TGuiAutoAdaptacja::OnConnected);
    } else {
        application->OnConnected.RemoveSimple(this, &TGuiAutoAdaptacja::OnConnected);
    }
    applicationHooked_ = hook;
}

void TGuiAutoAdaptacja::SetColorChooser(std::unique_ptr<TChoicePresenter> chooser) {
    chooser_ = std::move(chooser);
    // The items were given a bare pointer to the former presenter, which the line above destroys,
    // so they all need the new one right away.
    for (const QPointer<TLegendaWykresu>& item : legends_) {
        if (item) {
            item->SetColorChooser(chooser_.get());
        }
    }
}

void TGuiAutoAdaptacja::SetForm(QWidget* form) {
    Form = form;
    for (const QPointer<TLegendaWykresu>& item : legends_) {
        if (!item) {
            continue;
        }
        item->AttachByName(form);
        // A missing parent means that AttachByName found no place for the item. Handing it to the
        // form also hands over its deletion.
        if (item->parentWidget() == nullptr) {
            // Unattached items still belong to the window, hidden.
            item->setParent(form);
            item->hide();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Binding

void TGuiAutoAdaptacja::HookOnce() {
    // This runs at the first bind only. The control pointers have to be set before it, since a
    // control that is null now is not connected by later binds.
    if (const std::shared_ptr<TOscyloskopCore> oscilloscope = Oscilloscope()) {
        oscilloscope->OnFileShown.AddSimple(this, &TGuiAutoAdaptacja::OnFileShown);
        oscilloscope->OnFileClosed.AddSimple(this, &TGuiAutoAdaptacja::OnFileClosed);
        oscilloscope->OnAdaptationDataShown.AddSimple(this, &TGuiAutoAdaptacja::OnAdaptationDataShown);
    }
    if (RadioButtonAdaptacjaOBD != nullptr) {
        // clicked is used because setChecked does not emit it: ApplyView can set the buttons
        // without coming back here as if the user had clicked.
        QObject::connect(RadioButtonAdaptacjaOBD, &QRadioButton::clicked, [this] { OnModeClick(); });
    }
    if (RadioButtonAdaptacjaUVO2 != nullptr) {
        QObject::connect(RadioButtonAdaptacjaUVO2, &QRadioButton::clicked, [this] { OnModeClick(); });
    }
    if (CheckBoxAdaptacjaWlaczona != nullptr) {
        QObject::connect(CheckBoxAdaptacjaWlaczona, &QCheckBox::clicked, [this] { OnEnabledClick(); });
    }
    if (ButtonZaawansowane != nullptr) {
        QObject::connect(ButtonZaawansowane, &QToolButton::clicked, [this] { OnAdvancedClick(); });
    }
    if (ButtonPokazStanZebraniaMapyBenz != nullptr) {
        QObject::connect(ButtonPokazStanZebraniaMapyBenz, &QAbstractButton::clicked,
                         [this] { OnShowMapStateClick(); });
    }
    if (CheckBoxAsystentAdaptacji != nullptr) {
        // Only told: the check box writes its value itself.
        CheckBoxAsystentAdaptacji->vvOnValueSet = [this](QObject*, bool&, double& newValue) {
            OnAssistantValueSet(newValue);
        };
    }
    HookApplication(true);
}

void TGuiAutoAdaptacja::LeaveModel() {
    // Called while model_ still holds the model these pointers belong to. Afterwards they are
    // null, so Input reports the parameters and the map as absent until the next lookup.
    if (logicV2_ != nullptr) {
        logicV2_->OnLiveDataUpdated.Remove(this, &TGuiAutoAdaptacja::OnLiveData);
    }
    if (logicV7_ != nullptr) {
        logicV7_->OnAdaptationReady.Remove(this, &TGuiAutoAdaptacja::OnAdaptationReady);
    }
    if (lambdaType_ != nullptr) {
        lambdaType_->OnValueChanged.Remove(this, &TGuiAutoAdaptacja::OnLambdaTypeChanged);
    }
    logicV2_ = nullptr;
    logicV7_ = nullptr;
    lambdaType_ = nullptr;
    petrolMap3D_ = nullptr;
    params_.fill(nullptr);
}

void TGuiAutoAdaptacja::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    // Unless another controller's model comes, the window stays shown or hidden as it is.
    const bool keepsWindow = !StartsAnew(BindReason());
    // Marked as done before the hooks are made; the destructor uses the same flag to tell whether
    // the oscilloscope handlers have to be removed.
    if (!firstBindingDone_) {
        firstBindingDone_ = true;
        HookOnce();
    }
    if (Form != nullptr) {
        // Taken from the form at each bind. ColorOf uses it for indicators that are off, so that
        // they blend into the window.
        offColor_ = Form->palette().color(QPalette::Window);
    }
    for (std::size_t i = 0; i < legends_.size(); ++i) {
        if (legends_[i]) {
            legends_[i]->SetSeries(seriesFinder_ ? seriesFinder_(kLegendRows[i].series) : nullptr);
        }
    }
    if (legends_[L::kClosedLoopLegend]) {
        legends_[L::kClosedLoopLegend]->OnChange.AddSimple(this,
                                                           &TGuiAutoAdaptacja::UpdateClosedLoopIndicator);
    }
    // The handlers come off before the next line can release the former model.
    LeaveModel();
    model_ = std::move(model);
    if (model_) {
        for (std::size_t p = 0; p < params_.size(); ++p) {
            TAVirtualVarkScalarParam* param = nullptr;
            // params_ has the order of L::kNumbers and is indexed with L::TPar. A parameter that
            // the model lacks stays null, and its users test for that.
            params_[p] = model_->GetScalarParam(L::kNumbers[p], param) ? param : nullptr;
        }
        TAVirtualVarkParamHandler* handler = nullptr;
        petrolMap3D_ = model_->GetParamHandler(Par_Mapa_Benz3D, handler)
                           ? dynamic_cast<TVVPar_template3DMap*>(handler)
                           : nullptr;
        // The two lookups are independent, not alternatives: a model that passes both tests gives
        // live data through the one logic and the adaptation's ready event through the other.
        if (auto* v2 = ModelAs<TVark_v2>(model_.get())) {
            logicV2_ = LogicAs<TKontrolerVark_v2>(v2->GetControllerLogic());
        }
        if (auto* v7 = ModelAs<TVark_v7>(model_.get())) {
            logicV7_ = dynamic_cast<TKontrolerVark_v7*>(v7->GetKontrolerVark_v7());
        }
    }
    if (logicV2_ != nullptr) {
        logicV2_->OnLiveDataUpdated.Add(this, &TGuiAutoAdaptacja::OnLiveData);
    }
    lambdaType_ = params_[L::P120];
    if (lambdaType_ != nullptr) {
        lambdaType_->OnValueChanged.Add(this, &TGuiAutoAdaptacja::OnLambdaTypeChanged);
    }
    if (logicV7_ != nullptr) {
        logicV7_->OnAdaptationReady.Add(this, &TGuiAutoAdaptacja::OnAdaptationReady);
    }
    // The quick way out in CanRestUnseen relies on counted changes, which holds only if all
    // parameters present are counted. Those the model lacks cannot change and do not matter.
    allCounted_ = std::all_of(params_.cbegin(), params_.cend(), [](const TAVirtualVarkScalarParam* param) {
        return param == nullptr || param->CountsItsChanges();
    });
    // A quiet mark made with the former model says nothing about this one's parameters.
    quiet_.Forget();
    // Input must be read here, after the lookups above; earlier it would report nothing as
    // present.
    decisions_.Bind(Input(), keepsWindow);
    if (RxSpinEditProgWlaczeniaAdaptacjiOBD != nullptr && decisions_.View().thresholdNumber != 0) {
        // The spin edit is pointed at the threshold parameter that the decisions chose. The number
        // 0 means none; ApplyView then hides the panel.
        RxSpinEditProgWlaczeniaAdaptacjiOBD->SetParameterNumber(decisions_.View().thresholdNumber);
    }
    // Forces the whole view onto the controls, even if it equals the one shown for the former
    // model.
    viewShown_ = false;
    Apply();
}

TLogikaAutoAdaptacji::TInput TGuiAutoAdaptacja::Input(bool allChanged) const {
    // Entries left untouched stand for parameters the model does not have; this depends on the
    // defaults of TInput.
    L::TInput in;
    for (std::size_t p = 0; p < params_.size(); ++p) {
        if (const TAVirtualVarkScalarParam* param = params_[p]) {
            // The three parts are presence, value and change. With allChanged a parameter standing
            // at 1.0 is passed as {true, 1.0, true} although nothing moved, which is how RedrawAll
            // has everything judged again.
            in.params[p] = {true, param->GetValue(), allChanged || param->IsChanged()};
        }
    }
    if (petrolMap3D_ != nullptr) {
        in.petrolMap = {true, allChanged || petrolMap3D_->IsChanged(), petrolMap3D_->GetStatusA(),
                        petrolMap3D_->GetStatusB()};
    }
    in.connected = model_ && model_->IsConnected();
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    in.boxOpen = box && box->IsShowing();
    const std::shared_ptr<TOscyloskopCore> oscilloscope = Oscilloscope();
    in.fileMode = oscilloscope != nullptr && oscilloscope->GetFileModel() != nullptr;
    in.windowVisible = Form != nullptr && Form->isVisible();
    // isVisibleTo(Form) tells whether the edit would show once the form does, so a hidden window
    // alone does not count as a hidden edit. Without a form the edit's own hidden flag has to
    // serve.
    in.mixtureEditVisible = EditProgMieszankiSondyLambda != nullptr &&
                            (Form != nullptr ? EditProgMieszankiSondyLambda->isVisibleTo(Form)
                                             : !EditProgMieszankiSondyLambda->isHidden());
    return in;
}

// ---------------------------------------------------------------------------------------------
// Putting the decisions on the window

QColor TGuiAutoAdaptacja::ColorOf(L::TKolor colour) const {
    switch (colour) {
    case L::TKolor::Red:
        return {255, 0, 0};
    case L::TKolor::Yellow:
        return {255, 255, 0};
    case L::TKolor::Green:
        return {0, 128, 0};
    case L::TKolor::ButtonFace:
        return QApplication::palette().color(QPalette::Button);
    case L::TKolor::ClosedLoop:
        // The indicator follows the legend's colour and has a fixed one to fall back on when the
        // legend item is gone.
        return legends_[L::kClosedLoopLegend] ? ToQColor(legends_[L::kClosedLoopLegend]->GetColor())
                                              : QColor(254, 223, 10);
    case L::TKolor::OpenLoopM1:
        return {254, 223, 10};
    case L::TKolor::Off:
        // Off leaves the switch and shares the return below. Without a form's colour the
        // application's window colour is taken.
        break;
    }
    return offColor_.isValid() ? offColor_ : QApplication::palette().color(QPalette::Window);
}

void TGuiAutoAdaptacja::Apply() {
    // The order matters: parameters are written first, then the controls are updated, and window
    // actions and notices come last, when shown_ already agrees with the controls.
    L::TEffects effects = decisions_.TakeEffects();
    for (const auto& [number, value] : effects.writes) {
        for (std::size_t p = 0; p < params_.size(); ++p) {
            // Writes are addressed by parameter number, so they are matched against kNumbers; a
            // write to a parameter the model lacks is dropped.
            if (L::kNumbers[p] == number && params_[p] != nullptr) {
                params_[p]->SetValue(value);
            }
        }
    }
    // The controls show `shown_`, also after refreshes left out unseen: only what changed
    // since is put on them.
    if (!viewShown_ || !(decisions_.View() == shown_)) {
        // Connected, the indicators move with every live answer: the rest of the window is
        // put on the controls only when it changed.
        if (viewShown_ && OnlyIndicatorsDiffer(decisions_.View(), shown_)) {
            ApplyIndicators(decisions_.View());
        } else {
            ApplyView(decisions_.View());
        }
        // Stored after the controls are set, because ApplyView still compares the new client
        // height with the former shown_ and tests viewShown_.
        shown_ = decisions_.View();
        viewShown_ = true;
    }
    ApplyEffects(std::move(effects));
}

void TGuiAutoAdaptacja::ApplyView(const L::TView& view) {
    if (CheckBoxAdaptacjaWlaczona != nullptr) {
        CheckBoxAdaptacjaWlaczona->setChecked(view.enabledChecked);
    }
    if (RadioButtonAdaptacjaOBD != nullptr) {
        RadioButtonAdaptacjaOBD->setEnabled(view.radioObdEnabled);
        // The button is checked but not unchecked here: among radio buttons of one parent,
        // checking one releases the other, and Qt does not let the checked one be released by
        // itself.
        if (view.radioObdChecked) {
            RadioButtonAdaptacjaOBD->setChecked(true);
        }
    }
    if (RadioButtonAdaptacjaUVO2 != nullptr) {
        RadioButtonAdaptacjaUVO2->setEnabled(view.radioUvo2Enabled);
        if (view.radioUvo2Checked) {
            RadioButtonAdaptacjaUVO2->setChecked(true);
        }
    }
    // The heights are the design's, whose group captions took 13 pixels; where the style's
    // caption takes more, each shown group grows by the difference, so that its rows (the
    // folded group's four among them) stay whole.
    const int adaptationExtra = view.groupAdaptationVisible ? CaptionExtra(GroupBoxAdaptacja) : 0;
    // A hidden group adds nothing to the total height, though its own height is still set below
    // and is right when it appears again.
    const int obdDataExtra = view.groupObdDataVisible ? ObdDataExtra(GroupBoxDaneOBD) : 0;
    SetShown(GroupBoxAdaptacja, view.groupAdaptationVisible);
    if (GroupBoxAdaptacja != nullptr) {
        GroupBoxAdaptacja->setFixedHeight(view.groupAdaptationHeight + CaptionExtra(GroupBoxAdaptacja));
    }
    if (GroupBoxDaneOBD != nullptr) {
        GroupBoxDaneOBD->setFixedHeight(L::kGroupObdData + ObdDataExtra(GroupBoxDaneOBD));
    }
    if (ButtonZaawansowane != nullptr) {
        ButtonZaawansowane->setArrowType(view.advancedUnfolded ? Qt::UpArrow : Qt::DownArrow);
    }
    SetShown(GroupBoxDaneOBD, view.groupObdDataVisible);
    SetShown(PanelStatus, view.panelStatusVisible);
    SetShown(PanelAdaptacjaOBD, view.panelObdVisible);
    SetShown(PanelAdaptacjaUVO2, view.panelUvo2Visible);
    if (PanelAdaptacjaOBD != nullptr) {
        PanelAdaptacjaOBD->setEnabled(view.panelObdVisible);
    }
    if (PanelAdaptacjaUVO2 != nullptr) {
        PanelAdaptacjaUVO2->setEnabled(view.panelUvo2Visible);
    }
    if (PanelWithConstraints != nullptr) {
        // Both limits grow by the same extras, so the range between them stays the design's. A
        // layoutHeight of 400 with extras of 7 and 12 gives a maximum of 419.
        PanelWithConstraints->setMinimumHeight(view.layoutMinHeight + adaptationExtra + obdDataExtra);
        PanelWithConstraints->setMaximumHeight(view.layoutHeight + adaptationExtra + obdDataExtra);
    }
    const std::array<std::pair<QWidget*, L::TPar>, 6> settingPanels = {{
        {PanelZadanaKorekcjaB1, L::P910},
        {PanelZadanaKorekcjaB2, L::P911},
        {PanelAkceptowanyZakresB1, L::P914},
        {PanelAkceptowanyZakresB2, L::P916},
        {PanelAdaptacjaPrzyPetliOtwartej, L::P1357},
        {PanelRedukcjaKorekcjiOBD, L::P2120},
    }};
    for (const auto& [panel, p] : settingPanels) {
        SetShown(panel, view.settingPanel[p]);
    }
    // 0 means that there is no threshold parameter to edit, so its row is hidden.
    SetShown(PanelProgWlaczeniaAdaptacjiOBD, view.thresholdNumber != 0);
    if (RxSpinEditProgWlaczeniaAdaptacjiOBD != nullptr) {
        RxSpinEditProgWlaczeniaAdaptacjiOBD->setEnabled(view.thresholdEditEnabled);
    }
    if (EditProgMieszankiSondyLambda != nullptr) {
        EditProgMieszankiSondyLambda->setEnabled(view.mixtureEditEnabled);
    }

    ApplyIndicators(view);
    SetShown(ShapeUVO2PetlaOtwarta, view.uvo2LoopVisible);
    SetShown(LabelOfShapeUVO2PetlaOtwarta, view.uvo2LoopVisible);
    // A label in a layout is placed by it.
    if (LabelSTFT_UVO2 != nullptr && ShapeUVO2PetlaOtwarta != nullptr &&
        LabelSTFT_UVO2->parentWidget() != nullptr && LabelSTFT_UVO2->parentWidget()->layout() == nullptr) {
        // Puts the label's right edge 10 pixels left of the shape: with the shape at 200 and a
        // label 80 wide it goes to 110.
        LabelSTFT_UVO2->move(ShapeUVO2PetlaOtwarta->x() - LabelSTFT_UVO2->width() - 10, LabelSTFT_UVO2->y());
    }
    for (QWidget* label :
         {static_cast<QWidget*>(LabelSTFT_UVO2), static_cast<QWidget*>(LabelOfShapeUVO2PetlaOtwarta)}) {
        if (label != nullptr) {
            label->setEnabled(!view.warmingUp);
        }
    }

    for (std::size_t i = 0; i < legends_.size(); ++i) {
        if (legends_[i]) {
            legends_[i]->SetEnabled(view.legendEnabled[i]);
        }
    }
    // A control of both groups is enabled only while both are.
    std::map<QWidget*, bool> enabled;
    for (QWidget* control : adaptationControls_) {
        enabled[control] = view.adaptationEnabled;
    }
    for (QWidget* control : obdDataControls_) {
        // emplace leaves an existing entry as it is and reports added as false. A control that got
        // true from the first list and false from the second thus ends disabled, and one found
        // only here takes this group's state.
        auto [at, added] = enabled.emplace(control, view.obdDataEnabled);
        if (!added) {
            at->second = at->second && view.obdDataEnabled;
        }
    }
    for (const auto& [control, on] : enabled) {
        if (control != nullptr) {
            control->setEnabled(on);
        }
    }
    // Whole rows: the bound controls in them keep their own state for the parameter they
    // find, and come back with it.
    for (QWidget* row : settingControls_) {
        if (row != nullptr) {
            row->setEnabled(view.settingsEnabled);
        }
    }
    // Only a new layout sets the height: the user's own resizing stays otherwise.
    const int extra = adaptationExtra + obdDataExtra + WindowMargins(Form);
    // A form embedded in another widget is not resized here. After viewShown_ was reset the height
    // is set again even if it did not change.
    if (Form != nullptr && Form->isWindow() &&
        (!viewShown_ || view.clientHeight != shown_.clientHeight || extra != shownExtra_)) {
        Form->resize(Form->width(), view.clientHeight + extra);
        shownExtra_ = extra;
    }
}

bool TGuiAutoAdaptacja::OnlyIndicatorsDiffer(const L::TView& view, const L::TView& shown) {
    // Works on a copy in which the indicator fields are overwritten with the shown ones; if the
    // rest is then equal, only indicators differ. A new indicator needs its line here and in
    // ApplyIndicators. warmingUp is left out on purpose, since ApplyView also enables two labels
    // by it.
    L::TView steady = view;
    steady.newFrame = shown.newFrame;
    steady.status = shown.status;
    steady.statusKey = shown.statusKey;
    steady.closedLoop = shown.closedLoop;
    steady.closedLoopMark = shown.closedLoopMark;
    steady.closedLoopKey = shown.closedLoopKey;
    steady.uvo2LoopMark = shown.uvo2LoopMark;
    steady.uvo2Loop = shown.uvo2Loop;
    steady.mapState = shown.mapState;
    steady.deviation = shown.deviation;
    return steady == shown;
}

void TGuiAutoAdaptacja::ApplyIndicators(const L::TView& view) {
    // A lost link leaves the last engine state in the view: until the next live answer the
    // indicators show none, as the window's live value rows do.
    // With the controller gone no OBD link is up, and the loop's row keeps a label naming it.
    const bool live = liveCurrent_;
    Paint(ShapeOBDNowaRamka, ColorOf(live ? view.newFrame : L::TKolor::Off));
    // While the values are live an empty statusKey leaves the label's former text; once they are
    // not, the text 1925_2 replaces it whatever the view says.
    if (!live) {
        SetText(LabelStatus, Translate("1925_2"));
    } else if (!view.statusKey.empty()) {
        SetText(LabelStatus, Translate(view.statusKey));
    }
    Paint(ShapeOBDPetlaOtwarta, ColorOf(live ? view.closedLoop : L::TKolor::Off));
    SetText(LabelOfShapeOBDPetlaOtwarta, live ? view.closedLoopMark : std::string());
    if (!live || view.closedLoopKey.empty()) {
        SetText(LabelOBDPetlaOtwarta, Translate("1930"));
    } else {
        SetText(LabelOBDPetlaOtwarta, Translate(view.closedLoopKey));
    }
    SetText(LabelOfShapeUVO2PetlaOtwarta, live ? view.uvo2LoopMark : std::string());
    Paint(ShapeUVO2PetlaOtwarta, ColorOf(live ? view.uvo2Loop : L::TKolor::Off));
    Paint(ShapeStanZebraniaMapy, ColorOf(live ? view.mapState : L::TKolor::Off));
    SetText(LabelValueIOdchylkaUVO2, live ? view.deviation : std::string());
    SetShown(LabelRozgrzewanieSilnika, view.warmingUp && live);
}

void TGuiAutoAdaptacja::SetLiveValuesCurrent(bool current) {
    // Returning on an unchanged state spares the painting and the translations when the caller
    // repeats itself.
    if (current == liveCurrent_) {
        return;
    }
    liveCurrent_ = current;
    // The controls show shown_, so that is redrawn and not a newer view which Apply has yet to
    // bring. If nothing has been shown so far, the next Apply takes the new state into account by
    // itself.
    if (viewShown_) {
        ApplyIndicators(shown_);
    }
}

void TGuiAutoAdaptacja::ApplyEffects(L::TEffects effects) {
    // Without a form the window action is dropped, while the notices below are still given.
    if (Form != nullptr) {
        switch (effects.window) {
        case L::TWindow::Show:
            Form->show();
            break;
        case L::TWindow::Hide:
            Form->hide();
            break;
        case L::TWindow::Close: {
            // Closing the form may lead to OnWindowClosed, and the flag keeps that from being
            // taken for the user's own closing. It is held for this block only.
            const auto itself = SetForScope(closingItself_, true);
            Form->close();
            break;
        }
        case L::TWindow::Keep:
            break;
        }
    }
    // The notices come after the window action, so a message appears when the window is already
    // shown, hidden or closed. Without a dialog box the warnings and information are dropped.
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    for (const L::TNotice& notice : effects.notices) {
        switch (notice.kind) {
        case L::TNoticeKind::Warning:
        case L::TNoticeKind::Information:
            if (box) {
                (void)box->Show(notice.kind == L::TNoticeKind::Warning ? TDialogBox::Warning
                                                                       : TDialogBox::Information,
                                Translate(notice.key), 0);
            }
            break;
        case L::TNoticeKind::MapBoxText:
            if (mapBox_.showText) {
                mapBox_.showText(Translate(notice.key));
            }
            break;
        case L::TNoticeKind::MapBoxPetrolMapState:
            if (mapBox_.showPetrolMapState) {
                mapBox_.showPetrolMapState();
            }
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Refresh, commands and events

void TGuiAutoAdaptacja::Process() {
    decisions_.Process(Input());
    Apply();
}

void TGuiAutoAdaptacja::RedrawAll() {
    // Treats each parameter and the map as changed and then drops viewShown_, so that the controls
    // are set even if the decisions come out the same.
    decisions_.Process(Input(true));
    viewShown_ = false;
    Apply();
}

bool TGuiAutoAdaptacja::CanRestUnseen() {
    // Tells whether a refresh can be left out while the window is unseen. The checks run in order:
    // the decisions have to be at rest, the map unchanged, and then either the earlier quiet mark
    // still holds or a look at all parameters finds no change.
    const TAVirtualVarkScalarParam* obdLink = params_[L::P680];
    // A model without this parameter counts as having no active link.
    const bool obdLinkActive = obdLink != nullptr && L::Reads({true, obdLink->GetValue(), false}, 1.0);
    if (!decisions_.IsAtRest(model_ && model_->IsConnected(), obdLinkActive)) {
        return false;
    }
    // The map's first change state is not counted: it is asked every time.
    if (petrolMap3D_ != nullptr && petrolMap3D_->IsChanged()) {
        return false;
    }
    // The mark spares the walk over the parameters while it holds, and it is used only if all of
    // them count their changes.
    if (allCounted_ && quiet_.Holds()) {
        return true;
    }
    // Forgotten before the walk, so that a changed parameter leaves no old mark behind for the
    // next call.
    quiet_.Forget();
    if (std::any_of(params_.cbegin(), params_.cend(), [](const TAVirtualVarkScalarParam* param) {
            return param != nullptr && param->IsChanged();
        })) {
        return false;
    }
    // Set only after the walk found nothing changed; the next call may then stop at the quick
    // test.
    quiet_.Mark();
    return true;
}

void TGuiAutoAdaptacja::ApplyMode() {
    decisions_.ApplyMode(Input());
    Apply();
}

void TGuiAutoAdaptacja::OnModeClick() {
    // A form without the OBD button counts as not having OBD chosen.
    const bool obdChecked = RadioButtonAdaptacjaOBD != nullptr && RadioButtonAdaptacjaOBD->isChecked();
    decisions_.ModeClick(Input(), obdChecked);
    Apply();
    // The click checked its option itself, also where the decision did not follow it.
    const L::TView& view = decisions_.View();
    // Apply leaves the controls alone when the view did not change, so a refused click is put
    // right here. If the view keeps OBD while the user clicks the other button, the view equals
    // shown_, and this line checks OBD again.
    if (view.radioObdChecked && RadioButtonAdaptacjaOBD != nullptr) {
        RadioButtonAdaptacjaOBD->setChecked(true);
    } else if (view.radioUvo2Checked && RadioButtonAdaptacjaUVO2 != nullptr) {
        RadioButtonAdaptacjaUVO2->setChecked(true);
    }
}

void TGuiAutoAdaptacja::OnEnabledClick() {
    const bool checked = CheckBoxAdaptacjaWlaczona != nullptr && CheckBoxAdaptacjaWlaczona->isChecked();
    // The tick is handed over as a wish; the decision may differ from it and is what the box shows
    // in the end.
    decisions_.EnabledClick(Input(), checked);
    // The box shows the decision, whatever the click made of it.
    viewShown_ = false;
    Apply();
}

void TGuiAutoAdaptacja::OnAdvancedClick() {
    decisions_.AdvancedClick();
    Apply();
}

void TGuiAutoAdaptacja::OnShowMapStateClick() {
    if (showPetrolMapCollection_) {
        showPetrolMapCollection_();
    }
}

void TGuiAutoAdaptacja::OnAssistantValueSet(double newValue) {
    decisions_.AssistantValueSet(Input(), newValue);
    Apply();
}

void TGuiAutoAdaptacja::OnLiveData() {
    decisions_.LiveData();
    Apply();
}

void TGuiAutoAdaptacja::OnLambdaTypeChanged() {
    decisions_.LambdaTypeChanged(Input());
    Apply();
}

void TGuiAutoAdaptacja::OnAdaptationReady() {
    decisions_.AdaptationReady(Input());
    Apply();
}

void TGuiAutoAdaptacja::OnConnected() {
    // Only noted, without Apply: what follows from it reaches the controls with the next call that
    // applies the decisions, such as Process or a bind.
    decisions_.Connected();
}

void TGuiAutoAdaptacja::OnFileShown() {
    decisions_.FileShown();
    Apply();
}

void TGuiAutoAdaptacja::OnAdaptationDataShown() {
    const std::shared_ptr<TOscyloskopCore> oscilloscope = Oscilloscope();
    // Without an oscilloscope the decisions get an empty file name.
    decisions_.AdaptationFileShown(Input(), oscilloscope != nullptr ? oscilloscope->GetShownFileName()
                                                                    : std::string());
    Apply();
}

void TGuiAutoAdaptacja::OnWindowClosed() {
    // Only a closing that ApplyEffects did not cause is reported as the user's.
    if (!closingItself_) {
        decisions_.ClosedByUser();
    }
}

void TGuiAutoAdaptacja::OnFileClosed() {
    decisions_.FileClosed(Input());
    Apply();
}

void TGuiAutoAdaptacja::UpdateClosedLoopIndicator() {
    decisions_.UpdateClosedLoopIndicator(Input());
    // The legend's colour may have changed under an unchanged decision.
    viewShown_ = false;
    Apply();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TGuiAutoAdaptacja::LoadSettings(TCustomIniFile& ini) {
    if (Form != nullptr) {
        ini.beginGroup(QLatin1String(kSection));
        // Both coordinates have to be stored; a single one does not count as a saved place, and
        // the window is centred.
        const bool placed = ini.contains(QStringLiteral("Left")) && ini.contains(QStringLiteral("Top"));
        const int left = ReadIniInt(ini, QStringLiteral("Left"), Form->x(), INT_MIN, INT_MAX);
        const int top = ReadIniInt(ini, QStringLiteral("Top"), Form->y(), INT_MIN, INT_MAX);
        // The stored size is held between the form's minimum and 1000: a ClientWidth of 1600
        // becomes 1000.
        const int width = std::min(
            ReadIniInt(ini, QStringLiteral("ClientWidth"), Form->width(), Form->minimumWidth(), INT_MAX),
            kLargestClientSide);
        const int height = std::min(
            ReadIniInt(ini, QStringLiteral("ClientHeight"), Form->height(), Form->minimumHeight(), INT_MAX),
            kLargestClientSide);
        ini.endGroup();
        Form->resize(width, height);
        // The height follows the groups shown.
        const L::TView& view = decisions_.View();
        // The stored height gives way to the one the decisions ask for, so in the end only the
        // width is restored. The sum has to match the one in ApplyView, or the window would change
        // its height at the next full refresh.
        Form->resize(Form->width(), view.clientHeight + WindowMargins(Form) +
                                        (view.groupAdaptationVisible ? CaptionExtra(GroupBoxAdaptacja) : 0) +
                                        (view.groupObdDataVisible ? ObdDataExtra(GroupBoxDaneOBD) : 0));
        const QRect placedAt(left, top, Form->width(), Form->height());
        const bool onScreen = std::any_of(
            QGuiApplication::screens().cbegin(), QGuiApplication::screens().cend(),
            [&](const QScreen* screen) { return screen->availableGeometry().intersects(placedAt); });
        // A saved place is used only if the window would touch a screen. One 600 wide saved at
        // 2500 on a second screen that is now missing, with 1920 pixels left, is centred on the
        // primary screen.
        if (placed && onScreen) {
            Form->move(left, top);
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            Form->move(screen->availableGeometry().center() - Form->rect().center());
        }
    }
    for (const QPointer<TLegendaWykresu>& item : legends_) {
        if (item) {
            // The group was closed above, so the items are given the section's name to find their
            // own keys.
            item->LoadSettings(kSection, ini);
        }
    }
}

void TGuiAutoAdaptacja::SaveSettings(TCustomIniFile& ini) {
    if (Form != nullptr) {
        ini.beginGroup(QLatin1String(kSection));
        // x() and y() include the window frame, as move() does, while width() and height() leave
        // it out, as resize() does. Saving and loading in turn therefore does not make the window
        // drift or grow.
        ini.setValue(QStringLiteral("Left"), Form->x());
        ini.setValue(QStringLiteral("Top"), Form->y());
        ini.setValue(QStringLiteral("ClientWidth"), Form->width());
        ini.setValue(QStringLiteral("ClientHeight"), Form->height());
        ini.endGroup();
    }
    for (const QPointer<TLegendaWykresu>& item : legends_) {
        if (item) {
            item->SaveSettings(kSection, ini);
        }
    }
}
