/*
 * Shows in one coloured panel whether the car is off, on petrol or on gas. BindWindow looks up the
 * two parameters in the model, and ProcessWindow turns their values into a text and a colour
 * through CarStateOf. The live-value watch decides first whether those values are current; when
 * they are not, the panel is blanked. A pending redraw_ forces one full refresh after a rest.
 */
#include "TFrameStanSamochoduPanel.h"

#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TPanel.h"

#include <QVBoxLayout>

#include <utility>

TFrameStanSamochoduPanel::TFrameStanSamochoduPanel(QWidget* owner)
    : TProgramWindowShell("TFrameStanSamochoduPanel", TKind::Frame, owner) {
    SetKeepsModel(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShadow(QFrame::Sunken);
    // Fills the status-bar panel that hosts it, inside that panel's frame.
    Panel1->setAutoFillBackground(true);
    // The palette is copied, changed and set back; later colour changes start from the same
    // palette, so the white text stays.
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(palette);
    QFont font = Panel1->font();
    font.setPixelSize(13);
    Panel1->setFont(font);
    Panel1->SetCaption(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);
    if (owner != nullptr && owner->layout() != nullptr) {
        owner->layout()->addWidget(this);
    }
}

// The comparisons are exact. With ignition 0 the valve is not looked at, so (0, 7) still gives
// grey; (1, 0.5) gives no state.
std::optional<TFrameStanSamochoduPanel::TCarState> TFrameStanSamochoduPanel::CarStateOf(double ignition,
                                                                                        double gasValve) {
    if (ignition == 0.0) {
        return TCarState{"720_1", QColor(128, 128, 128)};
    }
    if (ignition != 1.0) {
        return std::nullopt;
    }
    if (gasValve == 0.0) {
        return TCarState{"720_2", QColor(0, 0, 255)};
    }
    if (gasValve == 1.0) {
        return TCarState{"720_3", QColor(0, 128, 0)};
    }
    return std::nullopt;
}

void TFrameStanSamochoduPanel::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    // Cleared first, so that binding without a model leaves no pointer into the previous one.
    ignition_ = nullptr;
    gasValve_ = nullptr;
    if (model) {
        if (!model->GetScalarParam(Par_Stacyjka_Przekrecona, ignition_)) {
            ignition_ = nullptr;
        }
        if (!model->GetScalarParam(Par_ZaworLPG_Otwarty, gasValve_)) {
            gasValve_ = nullptr;
        }
    }
    ProcessWindow();
}

bool TFrameStanSamochoduPanel::CanRestSeen() const {
    return !redraw_ && ChangesCounted(ignition_) && ChangesCounted(gasValve_);
}

void TFrameStanSamochoduPanel::ProcessWindow() {
    live_.Bind(GetKeptModel());
    const bool redraw = std::exchange(redraw_, false);
    // Update() stands on the left so that it runs even when a redraw is pending; the other way
    // round, || would skip it.
    const bool currentChanged = live_.Update() || redraw;
    if (!live_.IsCurrent()) {
        // Blanked once, when the values stop being current or a redraw is due, not at every
        // refresh.
        if (currentChanged) {
            // Ignition and valve as last read are no news of the car: the panel says nothing.
            Panel1->SetCaption(QString());
            QPalette palette = Panel1->palette();
            // The same grey as for ignition off; the empty text tells the two apart.
            palette.setColor(QPalette::Window, kNoStateColour);
            Panel1->setPalette(palette);
        }
        return;
    }
    const bool changed = currentChanged || (ignition_ != nullptr && ignition_->IsChanged()) ||
                         (gasValve_ != nullptr && gasValve_->IsChanged());
    if (!changed || ignition_ == nullptr || gasValve_ == nullptr) {
        return;
    }
    const std::optional<TCarState> state = CarStateOf(ignition_->GetValue(), gasValve_->GetValue());
    if (!state) {
        return;
    }
    Panel1->SetCaption(QString::fromStdString(LangTranslator.Translate(state->key)));
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, state->colour);
    Panel1->setPalette(palette);
}
