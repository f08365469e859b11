/*
 * Runs the rules of the controller settings pages: which edits are enabled, which boxes are ticked
 * and what is asked before a change. State flows both ways: Process carries changed parameters
 * into boxes and edits, while the box handlers write a tick back to the parameter and adjust the
 * edits at once. SetControls comes first, because SetVirtualVark sets up the edits kept there,
 * looks up the parameters and subscribes to the controller logic. The states last shown are
 * remembered, so that Process touches pages and panels on a change only and CanRestSeen can tell
 * whether a refresh is due.
 */
#include "TGuiFrameParametry.h"

#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAKontrolerVark_v8.h"
#include "TAVark_v7.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkParamWithDisable.h"
#include "TAVirtualVarkParamWithString.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TIlxVirtualVarkSource.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarki.h"
#include "TKontrolerVark_v2.h"
#include "TScopeGuard.h"
#include "TVVPar_template1ByteFunkcjaOdwroconaParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QColor kKnownCharacteristic(0, 128, 0); // clGreen
const QColor kUnknownTypeText(0, 0, 128);     // clNavy

/// The answer of a box with Yes and No buttons; No without a dialog box.
bool AskedYes(unsigned char type, const char* key, int flags) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    return box && box->Show(type, Translate(key), flags) == IDYES;
}

template <class THandler> void HookClick(QPushButton* button, THandler handler) {
    if (button != nullptr) {
        // The button is also the context of the connection, so the connection ends with the
        // button.
        QObject::connect(button, &QPushButton::clicked, button, [handler](bool) { handler(); });
    }
}

// The toggled signal comes only when the state really changes; setting a box to the state it has
// calls no handler.
template <class THandler> void HookToggle(QCheckBox* box, THandler handler) {
    if (box != nullptr) {
        // A change made in code counts as a click, as the tab's rules expect.
        QObject::connect(box, &QCheckBox::toggled, box, [handler](bool) { handler(); });
    }
}

void SetEnabledIf(QWidget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->setEnabled(enabled);
    }
}

/// An edit of a switched-off function shows the off text instead of a number.
void ShowOffText(TIlxVarkRXSpinEdit* edit) {
    // The text goes straight into the inner line edit, past the number the spin edit works with.
    // The edit itself must not be null; the callers check that.
    if (auto* text = edit->findChild<QLineEdit*>()) {
        text->setText(QString::fromLatin1(TGuiFrameParametry::kOffText));
    }
}

void SetCheckedIf(QCheckBox* box, bool checked) {
    if (box != nullptr) {
        box->setChecked(checked);
    }
}

} // namespace

// The handler and the face are two views of one parameter, and FindSwitchable sets both or
// neither. An absent parameter is neither changed nor enabled.
bool TGuiFrameParametry::TSwitchable::Changed() const {
    return handler != nullptr && handler->IsChanged();
}

bool TGuiFrameParametry::TSwitchable::Enabled() const {
    return face != nullptr && face->IsEnabled();
}

TGuiFrameParametry::TGuiFrameParametry() = default;

TGuiFrameParametry::~TGuiFrameParametry() {
    // The logic's event holds a pointer to this object, so it has to be left before the object is
    // gone.
    Unsubscribe();
}

void TGuiFrameParametry::SetControls(const TControls& controls) {
    controls_ = controls;
    HookToggle(controls_.reliefBox, [this] { OnPressureReliefClick(); });
    HookToggle(controls_.emergencyBox, [this] { OnEmergencyStartLimitClick(); });
    // Both boxes lead to one handler, as only the two states together decide which edits are
    // enabled and whether to warn.
    HookToggle(controls_.enleanmentBox, [this] { OnColdEnleanmentClick(); });
    HookToggle(controls_.enleanmentThresholdBox, [this] { OnColdEnleanmentClick(); });
    HookClick(controls_.clearEmergencyStarts, [this] { OnClearEmergencyStartsClick(); });
    HookClick(controls_.levelIndicator, [this] { OnLevelIndicatorClick(); });
    HookClick(controls_.injectorSettings, [this] { OnInjectorCorrectionsClick(); });
    for (QPushButton* button : controls_.readButtons) {
        HookClick(button, [this] { OnReadSettingsClick(); });
    }
    for (QPushButton* button : controls_.saveButtons) {
        HookClick(button, [this] { OnSaveSettingsClick(); });
    }
    for (QPushButton* button : controls_.factoryButtons) {
        HookClick(button, [this] { OnFactorySettingsClick(); });
    }
    if (controls_.lambdaType != nullptr) {
        controls_.lambdaType->vvOnValueSet = [this](QObject* sender, bool& allow, double& value) {
            OnLambdaTypeValueSet(sender, allow, value);
        };
    }
    if (controls_.injectorType != nullptr) {
        controls_.injectorType->SetStyle(TIlxVarkComboStyle::csOwnerDrawFixed);
        controls_.injectorType->vvOnValuesRefresh = [this](QObject*) { OnInjectorTypesRefresh(); };
    }
    // A second call must not leave panels of the first in the lists. The emptied states differ
    // from true and from false, so the next Process applies the enabling to the new controls
    // whatever the model says.
    cylindersPerCoil_.Clear();
    pulsesPerRevolution_.Clear();
    camshaftOffShown_.reset();
    notReadShown_.reset();
    if (controls_.cylindersPerCoilPanel != nullptr) {
        cylindersPerCoil_.AddControl(controls_.cylindersPerCoilPanel);
    }
    if (controls_.pulsesPerRevolutionPanel != nullptr) {
        pulsesPerRevolution_.AddControl(controls_.pulsesPerRevolutionPanel);
    }
}

void TGuiFrameParametry::SetSettingsButtons(QPushButton* read, QPushButton* save, QPushButton* factory) {
    // Replaces just the three button lists and leaves the other controls as SetControls gave them.
    // Any of the buttons may be null, since HookClick skips those.
    controls_.readButtons = {read, nullptr, nullptr};
    controls_.saveButtons = {save, nullptr, nullptr};
    controls_.factoryButtons = {factory, nullptr, nullptr};
    HookClick(read, [this] { OnReadSettingsClick(); });
    HookClick(save, [this] { OnSaveSettingsClick(); });
    HookClick(factory, [this] { OnFactorySettingsClick(); });
}

// Null when the bound model or its logic is of another kind, or when nothing is bound; callers
// check the result.
TKontrolerVark_v2* TGuiFrameParametry::Logic() const {
    const auto* v2 = ModelAs<TVark_v2>(model_.get());
    return v2 != nullptr ? LogicAs<TKontrolerVark_v2>(v2->GetControllerLogic()) : nullptr;
}

void TGuiFrameParametry::Unsubscribe() {
    // A null subscribedLogic_ means that no event is held, so a repeated call does nothing. The
    // logic must still exist here, which is why this runs before a model is replaced.
    if (subscribedLogic_ != nullptr) {
        subscribedLogic_->OnSettingsUploaded.Remove(this, &TGuiFrameParametry::OnControllerSettingsSent);
        subscribedLogic_ = nullptr;
    }
}

TGuiFrameParametry::TSwitchable TGuiFrameParametry::FindSwitchable(int number) const {
    TSwitchable option;
    TAVirtualVarkParamHandler* handler = nullptr;
    if (model_ && model_->GetParamHandler(number, handler) && handler != nullptr) {
        // A parameter that exists but cannot be switched off has no such face; both fields then
        // stay null and it is treated as absent.
        option.face = dynamic_cast<TAVirtualVarkParamWithDisable*>(handler);
        option.handler = option.face != nullptr ? handler : nullptr;
    }
    return option;
}

void TGuiFrameParametry::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    // Created once and kept, so that the edits hold the same source through each change of model.
    if (!ownSource_) {
        ownSource_ = std::make_unique<TIlxVirtualVarkSource>(nullptr);
    }
    // Another model brings a new logic: the old one's event is left before the model goes.
    if (MayChangeModel(BindReason())) {
        Unsubscribe();
    }
    TGuiLogic::SetVirtualVark(std::move(model));
    v7_ = ModelAs<TAVark_v7>(model_.get());
    // Subscribes only when no subscription is held: binding the same model again would otherwise
    // add a second one, and the warning would come twice after one upload.
    if (TKontrolerVark_v2* logic = Logic();
        v7_ != nullptr && logic != nullptr && subscribedLogic_ == nullptr) {
        logic->OnSettingsUploaded.Add(this, &TGuiFrameParametry::OnControllerSettingsSent);
        subscribedLogic_ = logic;
    }

    TAVirtualVarkParamWithString* lambda = nullptr;
    if (controls_.lambdaType != nullptr && model_ &&
        model_->GetParamWithString(Par_Sonda_LambdaRodzaj, lambda) && lambda != nullptr) {
        std::vector<double> values;
        std::vector<std::string> texts;
        lambda->GetOptions(values, texts);
        // A single option leaves nothing to choose, so the list is locked.
        controls_.lambdaType->setEnabled(values.size() != 1);
    }

    relief_ = FindSwitchable(Par_Reduktor_CisnienieOprozniania);
    emergencyLimit_ = FindSwitchable(Par_Sterownik_MaxNofStartsInAwaria);
    enleanmentTime_ = FindSwitchable(Par_Sterownik_GasInjTimeLimit);
    enleanmentThreshold_ = FindSwitchable(Par_Sterownik_TempRedForGasInjTimeLimit);
    // Cleared before the lookup, so that a missing model or parameter leaves no pointer into the
    // model bound before.
    reliefIntensity_ = nullptr;
    camshaft_ = ScalarParamOf(model_.get(), Par_Silnik_ImpulsyZWalkaRozrzadu);
    // Forgotten, so that the next Process applies the state of the new model even if it equals the
    // old one.
    camshaftOffShown_.reset();
    notReadShown_.reset();
    if (model_) {
        TAVirtualVarkParamHandler* handler = nullptr;
        if (model_->GetParamHandler(Par_Reduktor_IntensywnoscOprozniania, handler)) {
            reliefIntensity_ = dynamic_cast<TVVPar_template1ByteFunkcjaOdwroconaParam*>(handler);
        }
    }

    // Returns the edit it was given, null included, so that each condition below both sets the
    // edit up and skips a missing one.
    const auto configure = [this](TIlxVarkRXSpinEdit* edit, int number) {
        if (edit != nullptr) {
            edit->SetVirtualVarkSource(ownSource_.get());
            edit->SetParameterNumber(number);
        }
        return edit;
    };
    if (TIlxVarkRXSpinEdit* edit = configure(controls_.reliefThreshold, Par_Reduktor_CisnienieOprozniania)) {
        edit->SetMinValue(1.6);
        edit->SetMaxValue(2.5);
    }
    if (TIlxVarkRXSpinEdit* edit =
            configure(controls_.reliefIntensity, Par_Reduktor_IntensywnoscOprozniania)) {
        edit->SetMinValue(0.01);
        edit->SetMaxValue(100);
        edit->SetIncrementByVark(true);
        if (reliefIntensity_ != nullptr) {
            // A precision of 1 means whole steps: no decimals and an increment of 1. With any
            // other precision the edit shows two decimals and steps by 0.01.
            const bool whole = reliefIntensity_->GetPrecision() == 1;
            edit->SetDecimal(whole ? 0 : 2);
            edit->SetIncrement(whole ? 1 : 0.01);
        }
    }
    if (TIlxVarkRXSpinEdit* edit = configure(controls_.enleanmentTime, Par_Sterownik_GasInjTimeLimit)) {
        edit->SetIncrement(0.2);
        edit->SetIncrementByVark(false);
    }
    if (TIlxVarkRXSpinEdit* edit =
            configure(controls_.enleanmentThreshold, Par_Sterownik_TempRedForGasInjTimeLimit)) {
        edit->SetIncrement(1);
        edit->SetIncrementByVark(true);
    }
    if (TIlxVarkRXSpinEdit* edit = configure(controls_.enleanmentRpm, Par_Sterownik_RpmForGasInjTimeLimit)) {
        edit->SetIncrement(100);
    }
    (void)configure(controls_.emergencyLimit, Par_Sterownik_MaxNofStartsInAwaria);

    // The parameter numbers, limits and steps are in place before the source gets its model and
    // Initialize runs, so each edit starts from its complete set-up.
    ownSource_->SetVirtualVark(model_.get());
    for (TIlxVarkRXSpinEdit* edit :
         {controls_.reliefThreshold, controls_.reliefIntensity, controls_.emergencyLimit,
          controls_.enleanmentTime, controls_.enleanmentThreshold, controls_.enleanmentRpm}) {
        if (edit != nullptr) {
            edit->Initialize();
        }
    }
}

void TGuiFrameParametry::BindEdit(TIlxVarkRXSpinEdit* edit, bool bound) {
    if (edit == nullptr) {
        return;
    }
    // Unbinding takes the source away, so the edit of a switched-off function no longer follows
    // the model. Initialize comes after the change of source, and the enabling comes last, so that
    // it has the final word.
    edit->SetVirtualVarkSource(bound ? ownSource_.get() : nullptr);
    edit->Initialize();
    edit->setEnabled(bound);
}

void TGuiFrameParametry::ProcessSwitchable(const TSwitchable& option, QCheckBox* box,
                                           TIlxVarkRXSpinEdit* first, TIlxVarkRXSpinEdit* second) {
    // Without a change the controls stay as they are, including what a click has just set.
    if (!option.Exists() || !option.Changed()) {
        return;
    }
    const bool on = option.Enabled();
    BindEdit(first, on);
    BindEdit(second, on);
    // A changed tick calls the toggle handler, and through it SwitchByBox, which writes back the
    // state just read from the parameter. The edits are bound by then, so that pass finds them
    // ready.
    SetCheckedIf(box, on);
}

bool TGuiFrameParametry::CanRestSeen() const {
    const TKontrolerVark_v2* logic = Logic();
    const bool notRead = logic != nullptr && logic->AreSettingsNotRead();
    const bool camshaftOff = camshaft_ == nullptr || camshaft_->GetValue() == 0.0;
    // The shown states are empty until Process has run, and an empty one differs from both true
    // and false; so there is no rest before the first refresh after a binding. A camshaft
    // parameter whose changes are not counted also forbids it, since nothing would end the rest.
    if (notReadShown_ != notRead || camshaftOffShown_ != camshaftOff || !ChangesCounted(camshaft_)) {
        return false;
    }
    for (const TSwitchable* option : {&relief_, &emergencyLimit_, &enleanmentTime_, &enleanmentThreshold_}) {
        if (!ChangesCounted(option->handler)) {
            return false;
        }
    }
    for (const TIlxVarkRXSpinEdit* edit :
         {controls_.reliefThreshold, controls_.reliefIntensity, controls_.emergencyLimit,
          controls_.enleanmentTime, controls_.enleanmentThreshold, controls_.enleanmentRpm}) {
        // The edits are refreshed by Process too, so a single one that does not count its changes
        // keeps the refreshes going.
        if (edit != nullptr && !edit->CountsItsChanges()) {
            return false;
        }
    }
    return true;
}

void TGuiFrameParametry::Process() {
    const TKontrolerVark_v2* logic = Logic();
    const bool notRead = logic != nullptr && logic->AreSettingsNotRead();
    // Asked on every tick: the pages and the note change only with the state.
    if (notReadShown_ != notRead) {
        notReadShown_ = notRead;
        SetEnabledIf(controls_.pages, !notRead);
        if (controls_.notReadNote != nullptr) {
            controls_.notReadNote->setVisible(notRead);
        }
    }
    if (notRead && controls_.notReadNote != nullptr) {
        // Translated at each refresh while the note is shown, so that it takes up a change of
        // language.
        controls_.notReadNote->setText(QString::fromStdString(Translate("90_V8")));
    }

    ProcessSwitchable(relief_, controls_.reliefBox, controls_.reliefThreshold, controls_.reliefIntensity);
    ProcessSwitchable(emergencyLimit_, controls_.emergencyBox, controls_.emergencyLimit, nullptr);

    // An absent camshaft parameter counts as off. The two panels exclude each other: off enables
    // the cylinders per coil, on enables the pulses per revolution.
    const bool camshaftOff = camshaft_ == nullptr || camshaft_->GetValue() == 0.0;
    if (camshaftOffShown_ != camshaftOff) {
        camshaftOffShown_ = camshaftOff;
        cylindersPerCoil_.SetEnabled(camshaftOff);
        pulsesPerRevolution_.SetEnabled(!camshaftOff);
    }

    ProcessColdEnleanment();

    // Last, so that each edit is refreshed with the source this pass has given it or taken away.
    for (TIlxVarkRXSpinEdit* edit :
         {controls_.reliefThreshold, controls_.reliefIntensity, controls_.emergencyLimit,
          controls_.enleanmentTime, controls_.enleanmentThreshold, controls_.enleanmentRpm}) {
        if (edit != nullptr) {
            edit->Process();
        }
    }
}

void TGuiFrameParametry::ProcessColdEnleanment() {
    // The time parameter is the main switch and the threshold depends on it: without the first
    // nothing is done, while a change of either redraws the whole group.
    if (!enleanmentTime_.Exists() || !(enleanmentTime_.Changed() || enleanmentThreshold_.Changed())) {
        return;
    }
    // Holds until the method returns. The ticks set below call OnColdEnleanmentClick, which
    // returns at once while this is true; otherwise it would write half-updated boxes to the model
    // and could show the warning without a click.
    const auto updating = SetForScope(updating_, true);
    const bool thresholdOn = enleanmentThreshold_.Enabled();
    if (controls_.enleanmentThresholdBox != nullptr) {
        const QSignalBlocker quiet(controls_.enleanmentThresholdBox);
        controls_.enleanmentThresholdBox->setChecked(thresholdOn);
    }
    // With the time on and the threshold on, all three edits are bound. With the time on and the
    // threshold off, the threshold edit is unbound and shows the off text. With the time off, all
    // three are unbound and the threshold box is locked but keeps its tick.
    if (enleanmentTime_.Enabled()) {
        BindEdit(controls_.enleanmentTime, true);
        BindEdit(controls_.enleanmentRpm, true);
        SetCheckedIf(controls_.enleanmentBox, true);
        SetEnabledIf(controls_.enleanmentThresholdBox, true);
        BindEdit(controls_.enleanmentThreshold, thresholdOn);
        if (controls_.enleanmentThreshold != nullptr) {
            if (thresholdOn) {
                controls_.enleanmentThreshold->Przerysuj();
            } else {
                // Written after BindEdit, so that it comes after what Initialize does to the edit.
                ShowOffText(controls_.enleanmentThreshold);
            }
        }
    } else {
        BindEdit(controls_.enleanmentTime, false);
        BindEdit(controls_.enleanmentThreshold, false);
        BindEdit(controls_.enleanmentRpm, false);
        SetCheckedIf(controls_.enleanmentBox, false);
        SetEnabledIf(controls_.enleanmentThresholdBox, false);
    }
}

void TGuiFrameParametry::SwitchByBox(const TSwitchable& option, QCheckBox* box, TIlxVarkRXSpinEdit* first,
                                     TIlxVarkRXSpinEdit* second) {
    if (box == nullptr) {
        return;
    }
    const bool checked = box->isChecked();
    if (option.Exists()) {
        // Written before the edits are enabled. When the parameter reports the change,
        // ProcessSwitchable binds or unbinds them; here only their enabled state moves, so that
        // the click shows at once.
        option.face->SetEnabled(checked);
    }
    SetEnabledIf(first, checked);
    SetEnabledIf(second, checked);
}

void TGuiFrameParametry::OnPressureReliefClick() {
    SwitchByBox(relief_, controls_.reliefBox, controls_.reliefThreshold, controls_.reliefIntensity);
}

void TGuiFrameParametry::OnEmergencyStartLimitClick() {
    SwitchByBox(emergencyLimit_, controls_.emergencyBox, controls_.emergencyLimit, nullptr);
}

void TGuiFrameParametry::OnColdEnleanmentClick() {
    // Both boxes are required because the state is read from the two together. During a refresh
    // the ticks come from the model and are not written back.
    if (updating_ || controls_.enleanmentBox == nullptr || controls_.enleanmentThresholdBox == nullptr) {
        return;
    }
    const bool on = controls_.enleanmentBox->isChecked();
    const bool thresholdOn = controls_.enleanmentThresholdBox->isChecked();
    if (enleanmentTime_.Exists()) {
        enleanmentTime_.face->SetEnabled(on);
    }
    // The threshold's tick is written even when the main box is off, so the choice is kept for the
    // time it is switched on again.
    if (enleanmentThreshold_.Exists()) {
        enleanmentThreshold_.face->SetEnabled(thresholdOn);
    }
    SetEnabledIf(controls_.enleanmentTime, on);
    SetEnabledIf(controls_.enleanmentRpm, on);
    // Only the time edit is unbound here; the rest of the group follows in ProcessColdEnleanment
    // once the parameter reports its change.
    if (!on) {
        controls_.enleanmentThresholdBox->setEnabled(false);
        BindEdit(controls_.enleanmentTime, false);
        return;
    }
    controls_.enleanmentThresholdBox->setEnabled(true);
    if (thresholdOn) {
        SetEnabledIf(controls_.enleanmentThreshold, true);
        return;
    }
    if (controls_.enleanmentThreshold != nullptr) {
        controls_.enleanmentThreshold->setEnabled(false);
        ShowOffText(controls_.enleanmentThreshold);
    }
    // Reached only with the main box ticked and the threshold box not, whichever of the two was
    // clicked.
    ShowThresholdOffWarning();
}

void TGuiFrameParametry::ShowThresholdOffWarning() {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(TDialogBox::Warning, Translate("114"), MB_OK);
    }
}

void TGuiFrameParametry::OnControllerSettingsSent() {
    // The warning is repeated after the settings were sent if the time is still on without its
    // threshold. A model lacking either parameter gives no warning.
    if (enleanmentTime_.Exists() && enleanmentThreshold_.Exists() && enleanmentTime_.Enabled() &&
        !enleanmentThreshold_.Enabled()) {
        ShowThresholdOffWarning();
    }
}

void TGuiFrameParametry::OnLambdaTypeValueSet(QObject* /*sender*/, bool& allowChange, double& newValue) {
    // Only a change to 1 or 2 needs a Yes; other values pass unasked. Without a dialog box the
    // answer is No, so these two are then refused.
    if ((newValue == 1.0 || newValue == 2.0) && !AskedYes(TDialogBox::Warning, "17_V1", MB_YESNO)) {
        allowChange = false;
    }
}

void TGuiFrameParametry::OnReadSettingsClick() {
    // Qt stacks override cursors, so each set needs its restore; an early return between the two
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (TKontrolerAplikacjiMarki* brand = GetKontrolerAplikacjiMarki()) {
        brand->LoadSettingsFileWithDialog();
    }
    QApplication::restoreOverrideCursor();
}

void TGuiFrameParametry::OnSaveSettingsClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (TKontrolerAplikacjiMarki* brand = GetKontrolerAplikacjiMarki()) {
        brand->SaveSettingsFileWithDialog();
    }
    QApplication::restoreOverrideCursor();
}

void TGuiFrameParametry::OnFactorySettingsClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->RestoreFactorySettings();
    }
    QApplication::restoreOverrideCursor();
}

void TGuiFrameParametry::OnClearEmergencyStartsClick() {
    // The second button is the default, so Enter alone does not clear the counter. The question
    // comes before the test for the model, so it is asked even when there is nothing to send the
    // request to.
    if (!AskedYes(TDialogBox::Question, "49_1", MB_YESNO | MB_DEFBUTTON2) || v7_ == nullptr) {
        return;
    }
    // The model may have no such request, and then nothing is sent.
    if (const std::shared_ptr<TVVTransmissionCombinedPacket_v2> reset =
            v7_->GetEmergencyStartResetRequest()) {
        (void)reset->Enqueue();
    }
}

void TGuiFrameParametry::OnLevelIndicatorClick() {
    // Calling an empty std::function throws, so the click does nothing until a window has been
    // handed over.
    if (showLedWindow_) {
        showLedWindow_();
    }
}

void TGuiFrameParametry::OnInjectorCorrectionsClick() {
    if (showInjectorCorrections_) {
        showInjectorCorrections_();
    }
}

void TGuiFrameParametry::OnInjectorTypesRefresh() {
    TIlxVarkComboBox_2wer* list = controls_.injectorType;
    TKontrolerVark_v2* logic = Logic();
    // The list is left untouched for a controller logic of another kind, since only this one can
    // tell which characteristics it has.
    auto* v8 = v7_ != nullptr ? LogicAs<TAKontrolerVark_v8>(logic) : nullptr;
    if (list == nullptr || v8 == nullptr) {
        return;
    }
    for (int i = 0; i < list->count(); ++i) {
        if (TIlxVarkComboBoxValue* item = list->ItemValue(i);
            item != nullptr &&
            v8->HasInjectorCharacteristic(static_cast<int>(std::trunc(item->GetValue())))) {
            // The characteristic is looked up by whole number, the item's value being cut to an
            // integer: 12.0 asks for 12. Items without one keep the colour they have.
            item->FontColor = kKnownCharacteristic;
        }
    }
    // Unknown until proven otherwise, so a missing model or parameter also counts as unknown.
    unknownInjectorType_ = true;
    TAVirtualVarkScalarParam* type = nullptr;
    TAVirtualVarkParamWithString* texts = nullptr;
    if (model_ && model_->GetScalarParam(Par_Wtrysk_RodzajWtr, type) && type != nullptr &&
        model_->GetParamWithString(Par_Wtrysk_RodzajWtr, texts) && texts != nullptr) {
        std::vector<double> values;
        std::vector<std::string> names;
        texts->GetOptions(values, names);
        // The comparison is exact: with options 0, 1 and 2, a controller reporting 7 has an
        // unknown type.
        unknownInjectorType_ = std::find(values.begin(), values.end(), type->GetValue()) == values.end();
    }
    if (unknownInjectorType_) {
        // The first entry is only a stand for the painted text. With the signals blocked, the
        // change of index is not announced as if somebody had chosen that entry.
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(0);
    }
    // Asked for even when the index stays, because the item colours and the unknown flag also
    // change what is drawn.
    list->update();
}

void TGuiFrameParametry::OnInjectorTypeEditPainted(QPainter& painter, const QRect& rect) {
    if (!unknownInjectorType_) {
        return;
    }
    // The fill covers the text of the first entry, which is selected while the type is unknown;
    // the message is then drawn in its place, one pixel lower.
    painter.fillRect(rect, Qt::white);
    painter.setPen(kUnknownTypeText);
    painter.drawText(rect.adjusted(0, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromStdString(Translate("61_V1")));
}
