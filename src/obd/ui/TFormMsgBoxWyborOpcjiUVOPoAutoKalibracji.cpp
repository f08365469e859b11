/*
 * Asks, after a completed calibration, whether the adaptation and its assistant shall be on. The
 * completion list, fetched through completions_ at each bind, calls ShowAfterCalibration, which
 * copies the model's two switches to the check boxes and opens the box. Clicks change the boxes
 * and their hints alone; closeEvent is the one place that writes to the model, so the Apply
 * button, which merely closes, and the window's close box have the same effect. The switches and
 * the map are looked up through model_ at each use instead of being stored.
 */
#include "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji.h"

#include "BoldFont.h"
#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkLabel.h"
#include "TNotifyEventList.h"
#include "TVVPar_template3DMap.h"
#include "Translate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QToolTip>

namespace {


} // namespace

TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji(QWidget* owner)
    : TMainWindowLockingForm("TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji", owner) {
    setWindowTitle(QStringLiteral("FormMsgBoxWyborOpcjiUVOPoAutoKalibracji"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(BoldPixels(font(), 11));
    setFixedSize(594, 184);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(30, 30, 535, 86);

    // One question: its caption on the left, its check box at the right of the group.
    const auto question = [this](const char* panelName, int top, TIlxVarkLabel*& label, const char* labelName,
                                 const char* key, const char* design, TIlxVarkCheckBox*& box,
                                 const char* boxName) {
        // label and box are references to the form's own fields, filled here, while the new panel
        // is the return value. The two rows start at 20 and 51 and are 20 high, which leaves 11
        // pixels between them and ends the second at 71, inside the group's 86.
        auto* panel = new QFrame(GroupBox1);
        panel->setObjectName(QString::fromLatin1(panelName));
        panel->setGeometry(20, top, 510, 20);
        label = Attach(new TIlxVarkLabel(panel));
        label->setObjectName(QString::fromLatin1(labelName));
        label->setGeometry(0, 0, 440, 20);
        label->setFont(BoldPixels(label->font(), 16));
        label->setText(QString::fromUtf8(design));
        label->SetCaptionTranslate(key);
        box = Attach(new TIlxVarkCheckBox(panel));
        box->setObjectName(QString::fromLatin1(boxName));
        box->setGeometry(445, 0, 20, 20);
        box->setFont(BoldPixels(box->font(), 16));
        box->setStyleSheet(QStringLiteral("color: navy;"));
        return panel;
    };
    PanelAdaptacja = question("PanelAdaptacja", 20, IlxVarkLabel1, "IlxVarkLabel1", "231", "Turn on adaptation?",
                              CheckBoxAutoAdaptacja, "CheckBoxAutoAdaptacja");
    PanelAsystentAdaptacji =
        question("PanelAsystentAdaptacji", 51, IlxVarkLabel2, "IlxVarkLabel2", "232",
                 "Turn on adaptation assistant?", CheckBoxAsystentAdaptacji, "CheckBoxAsystentAdaptacji");

    IlxVarkBitBtn1 = Attach(new TIlxVarkBitBtn(this));
    IlxVarkBitBtn1->setObjectName(QStringLiteral("IlxVarkBitBtn1"));
    IlxVarkBitBtn1->setGeometry(410, 133, 135, 36);
    IlxVarkBitBtn1->setFont(BoldPixels(IlxVarkBitBtn1->font(), 16));
    IlxVarkBitBtn1->setText(QStringLiteral("Apply"));
    IlxVarkBitBtn1->SetSendCommandOnClick(false);
    IlxVarkBitBtn1->SetCaptionTranslate("235");

    // The boxes are bound to no parameter: the choice is written when the box closes.
    connect(CheckBoxAutoAdaptacja, &QCheckBox::clicked, this, [this] { CheckBoxAutoAdaptacjaClick(); });
    connect(CheckBoxAsystentAdaptacji, &QCheckBox::clicked, this, [this] { CheckBoxAsystentAdaptacjiClick(); });
    connect(IlxVarkBitBtn1, &QPushButton::clicked, this, [this] { IlxVarkBitBtn1Click(); });
}

TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::~TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji() {
    // The list may have gone together with the panel that owned it; lock() then gives null and
    // there is nothing to leave.
    if (const std::shared_ptr<TNotifyEventList> completions = calibration_.lock()) {
        completions->RemoveSimple(this, &TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::ShowAfterCalibration);
    }
}

void TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::HookCalibration() {
    const std::shared_ptr<TNotifyEventList> completions = completions_ ? completions_() : nullptr;
    // With no source set, or a source that has no list, the former hook stays. The same list again
    // is skipped too: after two binds with one panel a completed calibration still opens the box
    // through a single hook.
    if (!completions || completions == calibration_.lock()) {
        return;
    }
    if (const std::shared_ptr<TNotifyEventList> old = calibration_.lock()) {
        old->RemoveSimple(this, &TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::ShowAfterCalibration);
    }
    completions->AddSimple(this, &TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::ShowAfterCalibration);
    // Kept as a weak pointer, so that this box does not hold a replaced panel's list alive.
    calibration_ = completions;
}

void TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    model_ = model;
    setWindowTitle(QString::fromStdString(Translate("230")));
    HookCalibration();
    // This is the text that CheckBoxAutoAdaptacjaClick brings up when the mouse is over the check
    // box.
    CheckBoxAutoAdaptacja->setToolTip(QString::fromStdString(Translate("1892")));
}

TAVirtualVarkScalarParam* TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::Switch(int number) const {
    return ScalarParamOf(model_.get(), number);
}

TVVPar_template3DMap* TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::PetrolMap() const {
    TAVirtualVarkParamHandler* handler = nullptr;
    // Null stands for three cases alike: no model, no such parameter, or a handler of another
    // class.
    return model_ && model_->GetParamHandler(Par_Mapa_Benz3D, handler)
               ? dynamic_cast<TVVPar_template3DMap*>(handler)
               : nullptr;
}

void TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::ShowAfterCalibration() {
    const TAVirtualVarkScalarParam* adaptation = Switch(Par_Mapa_Adaptacja3dWlaczona);
    const TAVirtualVarkScalarParam* assistant = Switch(Par_UVO2_AsystentAdaptacji_Wlaczony);
    // Both switches are required before anything is touched; with one missing the boxes keep their
    // state and the window stays as it is.
    if (adaptation == nullptr || assistant == nullptr) {
        return;
    }
    // setChecked does not emit clicked, so the click methods are called by hand to bring the hints
    // in line. Any value other than 0.0 counts as on: a switch at 2.0 ticks its box and is written
    // back as 1.0 on closing.
    CheckBoxAutoAdaptacja->setChecked(adaptation->GetValue() != 0.0);
    CheckBoxAutoAdaptacjaClick();
    CheckBoxAsystentAdaptacji->setChecked(assistant->GetValue() != 0.0);
    CheckBoxAsystentAdaptacjiClick();
    show();
    raise();
}

void TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::CheckBoxAutoAdaptacjaClick() {
    const QPoint at = QCursor::pos();
    // The hint is taken from whatever widget lies under the mouse, not from the check box itself.
    // When the call comes from ShowAfterCalibration the mouse may be elsewhere, and then another
    // widget's hint, or none, appears.
    const QWidget* under = QApplication::widgetAt(at);
    if (under != nullptr && !under->toolTip().isEmpty()) {
        QToolTip::showText(at, under->toolTip(), const_cast<QWidget*>(under));
    }
}

void TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::CheckBoxAsystentAdaptacjiClick() {
    const TVVPar_template3DMap* map = PetrolMap();
    if (map == nullptr) {
        return;
    }
    const bool partly = map->GetStatusA();
    const bool whole = map->GetStatusB();
    std::string hint;
    // An unticked box gets the text 1824_1. A ticked one gets the 1891 pair if only A is true, the
    // 1890 pair if A is false, and an empty hint, which removes the former one, if both are true.
    if (!CheckBoxAsystentAdaptacji->isChecked()) {
        hint = Translate("1824_1");
    } else if (!(partly && whole)) {
        hint = partly ? Translate("1891_1") + "\n" + Translate("1891_2")
                      : Translate("1890_1") + "\n" + Translate("1890_2");
    }
    CheckBoxAsystentAdaptacji->setToolTip(QString::fromStdString(hint));
}

void TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::closeEvent(QCloseEvent* event) {
    // close() sends this event to a hidden window as well; the boxes then hold no answer to a
    // question, so nothing is written.
    if (isVisible()) {
        // Looked up now: a model bound since the box opened may lack the switches.
        if (TAVirtualVarkScalarParam* adaptation = Switch(Par_Mapa_Adaptacja3dWlaczona)) {
            adaptation->SetValue(CheckBoxAutoAdaptacja->isChecked() ? 1.0 : 0.0);
        }
        if (TAVirtualVarkScalarParam* assistant = Switch(Par_UVO2_AsystentAdaptacji_Wlaczony)) {
            assistant->SetValue(CheckBoxAsystentAdaptacji->isChecked() ? 1.0 : 0.0);
        }
    }
    // The base class gets the event after both values are written, so the model already has the
    // choice when the closing goes on.
    TMainWindowLockingForm::closeEvent(event);
}
