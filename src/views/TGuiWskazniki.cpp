/*
 * Lets the user choose the colour and visibility of the oscilloscope's series through the
 * indicator rows, and keeps the load gauge and the second lambda row up to date. The label fonts,
 * the gauge colour and the check boxes hold these choices themselves; ApplySeriesSettings reads
 * them and passes them all to the oscilloscope after a click, a model change or a load of
 * settings. SetVirtualVark wires the click handlers on its first call only, so the controls must
 * be handed over before it. Process handles just the values that follow the model's parameters.
 */
#include "TGuiWskazniki.h"

#include "Exception.h"
#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TColorQt.h"
#include "TCustomIniFile.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TIniValues.h"
#include "TKontrolerVark_v2.h"
#include "TNiceGauge.h"
#include "TOscyloskopCore.h"
#include "TQtChoicePresenter.h"
#include "TVCLControlWrapper.h"
#include "TVark_v2.h"
#include "TZmienionyCheckBox.h"
#include "Translate.h"
#include "ViewHelpers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

const char* const kSection = "Indicator";

using TSeriesSetter = void (TOscyloskopCore::*)(bool, TColor);

// The settings key of each indicator row's check box, in row order.
const std::array<const char*, TGuiWskazniki::RowCount> kRowStateKeys = {
    "CheckBoxCisnienieGazuState",     "CheckBoxCisnienieMAPState",
    "CheckBoxTemperaturaGazState",    "CheckBoxTemperaturaReduktoraState",
    "CheckBoxNapiecieLambda1State",   "CheckBoxNapiecieLambda2State",
    "CheckBoxNapiecieZasilanieState", "CheckBoxRPMState",
    "CheckBoxObciazenieState",
};

// An indicator whose key is absent or unusable in the settings starts checked.
constexpr int kDefaultState = 1;
constexpr int kLargestColor = 0xFFFFFF;

// An integer of the section; absent, not a whole number or outside lowest..highest: the
// fallback.
int ReadInt(TCustomIniFile& ini, const char* key, int fallback, int lowest, int highest) {
    return ReadIniInt(ini, QLatin1String(key), fallback, lowest, highest);
}

// A check state as the settings file keeps it: 0 unchecked, 1 checked, 2 grey.
Qt::CheckState StateOf(int stored) {
    // Any number other than 1 or 2 counts as unchecked.
    return stored == 2 ? Qt::PartiallyChecked : stored == 1 ? Qt::Checked : Qt::Unchecked;
}
int StoredOf(Qt::CheckState state) {
    return state == Qt::PartiallyChecked ? 2 : state == Qt::Checked ? 1 : 0;
}

// Box 1 governs the column through its grey state: grey gives false for all cylinders, whatever
// the other boxes show. Merely unchecked, it switches off just its own cylinder, so box 1
// unchecked and box 2 checked gives false, true and so on. A null box counts as off.
std::vector<bool> ColumnFlags(const std::array<TIlxVarkCheckBox*, TGuiWskazniki::kCylinders>& boxes) {
    std::vector<bool> flags(boxes.size(), false);
    if (boxes[0] == nullptr || boxes[0]->checkState() == Qt::PartiallyChecked) {
        return flags;
    }
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        flags[k] = boxes[k] != nullptr && boxes[k]->checkState() == Qt::Checked;
    }
    return flags;
}

// The column's names take the series colours: the heading and row 1 the base colour,
// rows 2..8 its shades.
void ColourColumn(const TGuiWskazniki::TInjectionLabels& labels, const std::vector<TColor>& colors) {
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (labels[k] != nullptr) {
            // Label 0 is the heading and shares colour 0 with label 1; label 8 takes colour 7. The
            // vector must hold a colour for each row, as at() throws when one is missing.
            SetFontColor(*labels[k], colors.at(k == 0 ? 0 : k - 1));
        }
    }
}

// Keys are numbered from 1, so index 1 of "Benz" reads "CheckBoxBenz2State". Box 1 may be grey and
// accepts 0 to 2, while the others accept only 0 and 1; a stored 2 there falls back to checked.
void ReadColumn(TCustomIniFile& ini, const char* name, const std::array<TIlxVarkCheckBox*, 8>& boxes) {
    const std::string prefix = std::string("CheckBox") + name;
    if (boxes[0] != nullptr) {
        const int state = ReadInt(ini, (prefix + "1State").c_str(), kDefaultState, 0, 2);
        boxes[0]->setCheckState(StateOf(state));
    }
    for (std::size_t k = 1; k < boxes.size(); ++k) {
        if (auto* box = dynamic_cast<TZmienionyCheckBox*>(boxes[k])) {
            const std::string key = prefix + std::to_string(k + 1) + "State";
            box->SetRememberedState(StateOf(ReadInt(ini, key.c_str(), kDefaultState, 0, 1)));
        }
    }
}

// Uses the same keys as ReadColumn, and the two must stay in step. Boxes 2 to 8 are stored by
// their remembered state, not by the check state they show at the moment.
void WriteColumn(TCustomIniFile& ini, const char* name, const std::array<TIlxVarkCheckBox*, 8>& boxes) {
    const std::string prefix = std::string("CheckBox") + name;
    if (boxes[0] != nullptr) {
        ini.setValue(QString::fromStdString(prefix + "1State"), StoredOf(boxes[0]->checkState()));
    }
    for (std::size_t k = 1; k < boxes.size(); ++k) {
        if (const auto* box = dynamic_cast<const TZmienionyCheckBox*>(boxes[k])) {
            ini.setValue(QString::fromStdString(prefix + std::to_string(k + 1) + "State"),
                         StoredOf(box->GetRememberedState()));
        }
    }
}

} // namespace

TGuiWskazniki::TGuiWskazniki()
    : chooser_(std::make_unique<TQtChoicePresenter>()), settings_("TGuiWskazniki", *this) {}

TGuiWskazniki::~TGuiWskazniki() = default;

void TGuiWskazniki::SetIndicators(const TIndicatorControls& controls) {
    indicators_ = controls;
}

// Takes the addresses of the form's pointers because boxes 2 to 8 are replaced by new objects and
// the form must see the new ones. Box 1 stays as it is, since it is the one that may turn grey.
// Each vector needs at least kCylinders entries, otherwise at() throws, and each place must
// already hold a box.
void TGuiWskazniki::SetInjectionTimeCheckBoxes(const std::vector<TIlxVarkCheckBox**>& petrol,
                                               const std::vector<TIlxVarkCheckBox**>& gas) {
    for (std::size_t k = 0; k < kCylinders; ++k) {
        petrolBoxes_[k] = k == 0 ? *petrol.at(k) : ReplaceWithChangedCheckBox(petrol.at(k));
        gasBoxes_[k] = k == 0 ? *gas.at(k) : ReplaceWithChangedCheckBox(gas.at(k));
    }
}

// Puts a TZmienionyCheckBox where the old box was and deletes the old one. Any pointer to the old
// box other than the one in place is invalid afterwards.
TZmienionyCheckBox* TGuiWskazniki::ReplaceWithChangedCheckBox(TIlxVarkCheckBox** place) {
    // SetVirtualVark checks this flag to learn that the columns have been filled.
    rowsHanded_ = true;
    TIlxVarkCheckBox* old = *place;
    auto* box = new TZmienionyCheckBox(old->parentWidget());
    // Place, handlers, texts and hint; neither the state nor the grey permission.
    box->setObjectName(old->objectName());
    box->setGeometry(old->geometry());
    box->OnClickVV = old->OnClickVV;
    box->SetLang(old->GetLang());
    box->SetHintTranslate(old->GetHintTranslate());
    box->setToolTip(old->toolTip());
    box->setFocusPolicy(old->focusPolicy());
    // isHidden reports only an explicit hide. isVisible would also be false while the parent
    // window is not yet shown, and the new box would then stay hidden for good.
    box->setVisible(!old->isHidden());
    delete old;
    *place = box;
    return box;
}

void TGuiWskazniki::SetInjectionTimeLabels(const TInjectionLabels& petrol, const TInjectionLabels& gas) {
    petrolLabels_ = petrol;
    gasLabels_ = gas;
}

void TGuiWskazniki::SetLoadGauge(TNiceGauge* gauge, TIlxVarkGroupBox* owner) {
    gauge_ = gauge;
    gaugeOwner_ = owner;
}

// With a null chooser, ChooseColor reports no choice and clicks leave the colours as they are.
void TGuiWskazniki::SetColorChooser(std::unique_ptr<TChoicePresenter> chooser) {
    chooser_ = std::move(chooser);
}

// A click on an indicator label or the gauge recolours that one indicator; a click on any label of
// an injection column recolours the whole column. Check boxes only pass the settings on again.
// Null labels and row boxes are skipped, so a form may leave some out.
void TGuiWskazniki::WireHandlers() {
    const auto onIndicator = [this](QObject* sender) { OnIndicatorClick(sender); };
    const auto onSeries = [this](QObject* sender) { ApplySeriesSettings(sender); };
    for (TIlxVarkLabel* label : indicators_.labels) {
        if (label != nullptr) {
            TVCLControlWrapper(label).SetOnClick(onIndicator);
        }
    }
    if (gauge_ != nullptr) {
        gauge_->OnClick = onIndicator;
    }
    for (TIlxVarkLabel* label : petrolLabels_) {
        if (label != nullptr) {
            TVCLControlWrapper(label).SetOnClick([this](QObject* sender) { OnPetrolLabelClick(sender); });
        }
    }
    for (TIlxVarkLabel* label : gasLabels_) {
        if (label != nullptr) {
            TVCLControlWrapper(label).SetOnClick([this](QObject* sender) { OnGasLabelClick(sender); });
        }
    }
    for (TIlxVarkCheckBox* box : indicators_.checkBoxes) {
        if (box != nullptr) {
            box->OnClickVV = onSeries;
        }
    }
    for (const auto* column : {&petrolBoxes_, &gasBoxes_}) {
        for (TIlxVarkCheckBox* box : *column) {
            box->OnClickVV = onSeries;
        }
    }
}

// Looks up the parameters again for each model; those the model lacks are null, and later code
// tests for that. The lookups come before ApplyLambda2Caption, which depends on the emulation and
// gas valve parameters and on vark_.
void TGuiWskazniki::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TGuiLogic::SetVirtualVark(std::move(model));
    if (!initialized_) {
        initialized_ = true;
        // Wiring goes through both columns of boxes, so it must not start before
        // SetInjectionTimeCheckBoxes has filled them.
        if (!rowsHanded_) {
            throw Exception("TGuiWskazniki::Init");
        }
        WireHandlers();
    }
    vark_ = std::dynamic_pointer_cast<TVark_v2>(model_);
    load_ = ScalarParamOf(model_.get(), Par_Silnik_WskaznikObciazeniaSilnika);
    emulation_ = ScalarParamOf(model_.get(), Par_Sonda_EmulacjaLambdaWlaczona);
    gasValve_ = ScalarParamOf(model_.get(), Par_ZaworLPG_Otwarty);
    ApplyLambda2Caption();
    if (gaugeOwner_ != nullptr) {
        // A model without a load parameter has nothing to show on the gauge, so the whole group
        // disappears; it returns when a model with the parameter is bound.
        if (load_ == nullptr) {
            gaugeOwner_->hide();
        } else {
            gaugeOwner_->show();
            if (gauge_ != nullptr) {
                gauge_->setToolTip(QString::fromStdString(Translate("661_H")));
            }
        }
    }
    ApplySeriesSettings();
    if (gaugeOwner_ != nullptr) {
        gaugeOwner_->update();
    }
}

// Sets the second lambda row up for one of two kinds of model. With an emulation parameter the
// caption gets "/E" and its own font size, and the row's enabling follows live values. Without
// one, the row is enabled unless a TKontrolerVark_v2 logic reports the hardware variant that lacks
// this input.
void TGuiWskazniki::ApplyLambda2Caption() {
    TIlxVarkLabel* label = indicators_.labels[NapiecieLambda2];
    TIlxVarkLabelValue* value = indicators_.lambda2Value;
    if (label == nullptr || value == nullptr) {
        return;
    }
    QFont font = label->font();
    // Remembers the largest pixel size the label has had, so the normal size can return after the
    // emulation caption. If the label starts at 14 and emulation sets it to 10, the next call
    // takes max(14, 10) = 14. Qt gives -1 for a font sized in points, hence the later test for a
    // positive size.
    lambda2FontPixels_ = std::max(lambda2FontPixels_, font.pixelSize());
    if (emulation_ != nullptr) {
        label->setText(QString::fromStdString(Translate("631") + "/E"));
        font.setPixelSize(kEmulationFontPixels);
        label->setFont(font);
        // A model bound in place of another reports no change: the row follows it now.
        ApplyLambda2Enabled();
        return;
    }
    auto* logic = vark_ != nullptr ? LogicAs<TKontrolerVark_v2>(vark_->GetControllerLogic()) : nullptr;
    // A logic of another kind cannot report the variant, so the row stays enabled for it.
    const bool enabled = logic == nullptr || logic->GetHardwareVariant() != kHardwareVariantWithoutLambda2;
    label->setEnabled(enabled);
    value->setEnabled(enabled);
    if (lambda2FontPixels_ > 0) {
        font.setPixelSize(lambda2FontPixels_);
    }
    label->setFont(font);
    label->setText(QString::fromStdString(Translate("632")));
}

void TGuiWskazniki::ApplyLambda2Enabled() {
    TIlxVarkLabel* label = indicators_.labels[NapiecieLambda2];
    if (label == nullptr || indicators_.lambda2Value == nullptr || emulation_ == nullptr) {
        return;
    }
    // Both switches must read exactly 1: emulation on and gas valve open. A model without the gas
    // valve parameter leaves the row disabled.
    const bool enabled =
        emulation_->GetValue() == 1.0 && gasValve_ != nullptr && gasValve_->GetValue() == 1.0;
    label->setEnabled(enabled);
    indicators_.lambda2Value->setEnabled(enabled);
}

// These are the three parameters Process reads. A new parameter polled there has to be added here
// too, or its changes could be missed while the view rests. A pending redraw also rules out
// resting.
bool TGuiWskazniki::CanRestSeen() const {
    return !redraw_ && ChangesCounted(load_) && ChangesCounted(emulation_) && ChangesCounted(gasValve_);
}

void TGuiWskazniki::Process() {
    // Takes the request and clears it in one step, so a forced redraw happens once and serves both
    // blocks below.
    const bool redraw = std::exchange(redraw_, false);
    if (load_ != nullptr && gauge_ != nullptr && (redraw || load_->IsChanged())) {
        gauge_->SetProgress(GaugeProgressOf(load_->GetValue()));
    }
    // The row depends on two parameters, so a change of the gas valve alone must refresh it too.
    if (emulation_ != nullptr &&
        (redraw || emulation_->IsChanged() || (gasValve_ != nullptr && gasValve_->IsChanged()))) {
        ApplyLambda2Enabled();
    }
}

// Cuts off the fraction, so 57.9 gives 57. Converting a double outside the range of int is
// undefined in C++, so the value is limited first: 2.5e9 gives 1000000. NaN would pass through the
// clamp and is therefore turned into 0 beforehand.
int TGuiWskazniki::GaugeProgressOf(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::trunc(std::clamp(value, -1.0e6, 1.0e6)));
}

// A grey box 1 disables boxes 2 to 8; checked or unchecked, it enables them. Box 1 itself is not
// touched, so the user can always leave the grey state.
void TGuiWskazniki::ApplyColumnEnabled(const std::array<TIlxVarkCheckBox*, kCylinders>& boxes) {
    if (boxes[0] == nullptr) {
        return;
    }
    const bool grey = boxes[0]->checkState() == Qt::PartiallyChecked;
    for (std::size_t k = 1; k < boxes.size(); ++k) {
        if (auto* box = dynamic_cast<TZmienionyCheckBox*>(boxes[k])) {
            box->SetEnabled(!grey);
        }
    }
}

// Passes on the complete state, whichever control was clicked. The column boxes are updated first
// because that must happen even when there is no oscilloscope to receive the rest.
void TGuiWskazniki::ApplySeriesSettings(QObject* /*sender*/) {
    ApplyColumnEnabled(petrolBoxes_);
    ApplyColumnEnabled(gasBoxes_);
    // The oscilloscope is asked for anew on each call, and the shared pointer keeps it alive until
    // the settings are through.
    const std::shared_ptr<TOscyloskopCore> oscilloscope = oscilloscope_ ? oscilloscope_() : nullptr;
    if (oscilloscope == nullptr) {
        return;
    }
    // A series is passed on only if its row has both a box and a label, since the label's font is
    // where its colour is kept.
    const auto row = [&](TRow r, TSeriesSetter set) {
        const TIlxVarkCheckBox* box = indicators_.checkBoxes[r];
        const TIlxVarkLabel* label = indicators_.labels[r];
        if (box != nullptr && label != nullptr) {
            (oscilloscope.get()->*set)(box->isChecked(), FontColorOf(*label));
        }
    };
    row(CisnienieGazu, &TOscyloskopCore::SetWykresCisnGazu);
    row(CisnienieMAP, &TOscyloskopCore::SetWykresCisnMAP);
    if (petrolLabels_[1] != nullptr) {
        // Label 1 supplies the base colour for the whole column; label 0 is only the heading.
        oscilloscope->SetWykresyCzasBenz(ColumnFlags(petrolBoxes_), FontColorOf(*petrolLabels_[1]));
    }
    if (gasLabels_[1] != nullptr) {
        oscilloscope->SetWykresyCzasGaz(ColumnFlags(gasBoxes_), FontColorOf(*gasLabels_[1]));
    }
    row(NapiecieLambda1, &TOscyloskopCore::SetWykresLambda1);
    row(NapiecieLambda2, &TOscyloskopCore::SetWykresLambda2);
    row(NapiecieZasilanie, &TOscyloskopCore::SetWykresZasilanie);
    row(RPM, &TOscyloskopCore::SetWykresRPM);
    // The load row takes its colour from the gauge, not from a label.
    if (gauge_ != nullptr && indicators_.checkBoxes[Obciazenie] != nullptr) {
        oscilloscope->SetWykresObciazenie(indicators_.checkBoxes[Obciazenie]->isChecked(),
                                          ToTColor(gauge_->GetForeColor()));
    }
    row(TemperaturaGaz, &TOscyloskopCore::SetWykresTempGazu);
    row(TemperaturaReduktora, &TOscyloskopCore::SetWykresTempReduktora);
    // Must follow the setters above: the oscilloscope's column colours are read back here, and
    // read earlier they would still belong to the previous base colour.
    ColourColumn(petrolLabels_, oscilloscope->GetWykresyCzasBenzColors());
    ColourColumn(gasLabels_, oscilloscope->GetWykresyCzasGazColors());
}

bool TGuiWskazniki::ChooseColor(TColor& color) {
    // The chooser works on a copy, so a cancelled dialog changes neither lastChosenRgb_ nor the
    // caller's colour. The next dialog is given the last confirmed choice, whichever indicator it
    // was for.
    std::uint32_t rgb = lastChosenRgb_;
    if (chooser_ == nullptr || !chooser_->ChooseColor(rgb)) {
        return false;
    }
    lastChosenRgb_ = rgb;
    color = FromRgb(rgb);
    return true;
}

void TGuiWskazniki::OnIndicatorClick(QObject* sender) {
    TColor color = 0;
    if (auto* label = dynamic_cast<TIlxVarkLabel*>(sender)) {
        if (ChooseColor(color)) {
            SetFontColor(*label, color);
        }
    } else if (gauge_ != nullptr && sender == gauge_) {
        if (ChooseColor(color)) {
            gauge_->SetForeColor(ToQColor(color));
        }
    }
    // Also runs after a cancelled choice, when it just passes on the same settings again.
    ApplySeriesSettings(sender);
}

// Changes the font of row 1 only; ApplySeriesSettings then colours the heading and the other rows
// from it.
void TGuiWskazniki::OnLabelOfColumnClick(TIlxVarkLabel* first) {
    TColor color = 0;
    if (first != nullptr && ChooseColor(color)) {
        SetFontColor(*first, color);
        ApplySeriesSettings();
    }
}

void TGuiWskazniki::OnPetrolLabelClick(QObject* /*sender*/) {
    OnLabelOfColumnClick(petrolLabels_[1]);
}

void TGuiWskazniki::OnGasLabelClick(QObject* /*sender*/) {
    OnLabelOfColumnClick(gasLabels_[1]);
}

namespace {

// The controls whose font colour each "LabelNColor" key keeps, N = 1..10.
std::array<QWidget*, 10> ColourControls(const TGuiWskazniki::TIndicatorControls& rows,
                                        const TGuiWskazniki::TInjectionLabels& petrol,
                                        const TGuiWskazniki::TInjectionLabels& gas) {
    using G = TGuiWskazniki;
    // The position decides the settings key: petrol[1] at index 2 is kept as "Label3Color".
    // Changing the order would give saved colours to the wrong rows, so a new control belongs at
    // the end.
    return {rows.labels[G::CisnienieGazu],
            rows.labels[G::CisnienieMAP],
            petrol[1],
            gas[1],
            rows.labels[G::TemperaturaGaz],
            rows.labels[G::TemperaturaReduktora],
            rows.labels[G::NapiecieLambda1],
            rows.labels[G::NapiecieLambda2],
            rows.labels[G::NapiecieZasilanie],
            rows.labels[G::RPM]};
}

std::string ColourKey(std::size_t index) {
    return "Label" + std::to_string(index + 1) + "Color";
}

} // namespace

// For the injection columns only the colour of row 1 is stored, because the other shades are
// derived from it. The keys here must match those in LoadSettings.
void TGuiWskazniki::SaveSettings(TCustomIniFile& ini) {
    ini.beginGroup(QLatin1String(kSection));
    const auto colourControls = ColourControls(indicators_, petrolLabels_, gasLabels_);
    for (std::size_t i = 0; i < colourControls.size(); ++i) {
        if (colourControls[i] != nullptr) {
            ini.setValue(QString::fromStdString(ColourKey(i)),
                         static_cast<int>(FontColorOf(*colourControls[i])));
        }
    }
    if (gauge_ != nullptr) {
        ini.setValue(QStringLiteral("GaugeLoadColor"), static_cast<int>(ToTColor(gauge_->GetForeColor())));
    }
    for (std::size_t r = 0; r < RowCount; ++r) {
        const TIlxVarkCheckBox* box = indicators_.checkBoxes[r];
        // The load row's box is stored only when there is a gauge, the same condition under which
        // LoadSettings reads it.
        if (box != nullptr && (r != Obciazenie || gauge_ != nullptr)) {
            ini.setValue(QLatin1String(kRowStateKeys[r]), box->isChecked() ? 1 : 0);
        }
    }
    WriteColumn(ini, "Benz", petrolBoxes_);
    WriteColumn(ini, "Gaz", gasBoxes_);
    ini.endGroup();
}

void TGuiWskazniki::LoadSettings(TCustomIniFile& ini) {
    ini.beginGroup(QLatin1String(kSection));
    const auto colourControls = ColourControls(indicators_, petrolLabels_, gasLabels_);
    for (std::size_t i = 0; i < colourControls.size(); ++i) {
        if (QWidget* control = colourControls[i]) {
            // The present colour serves as the fallback, so a missing or out-of-range entry leaves
            // the control unchanged.
            const int current = static_cast<int>(FontColorOf(*control));
            SetFontColor(*control,
                         static_cast<TColor>(ReadInt(ini, ColourKey(i).c_str(), current, 0, kLargestColor)));
        }
    }
    if (gauge_ != nullptr) {
        const int current = static_cast<int>(ToTColor(gauge_->GetForeColor()));
        gauge_->SetForeColor(
            ToQColor(static_cast<TColor>(ReadInt(ini, "GaugeLoadColor", current, 0, kLargestColor))));
    }
    for (std::size_t r = 0; r < RowCount; ++r) {
        TIlxVarkCheckBox* box = indicators_.checkBoxes[r];
        if (box != nullptr && (r != Obciazenie || gauge_ != nullptr)) {
            box->setChecked(ReadInt(ini, kRowStateKeys[r], kDefaultState, 0, 1) == 1);
        }
    }
    ReadColumn(ini, "Benz", petrolBoxes_);
    ReadColumn(ini, "Gaz", gasBoxes_);
    ini.endGroup();
    // Comes last, once all colours and boxes are restored. It also enables or disables boxes 2 to
    // 8 according to the loaded box 1 and recolours the column labels.
    ApplySeriesSettings();
}
