/*
 * Gives one interface for colour, caption, click handling and delayed closing to controls of
 * different Qt classes. SetControl works out the kind of the control once and stores it; the other
 * methods switch on that kind and cast accordingly. Click handlers live in a ClickBinding object
 * attached to the control itself, so they are independent of the wrapper. The close timer belongs
 * to the wrapper and exists just while a form is wrapped, which is how CloseForm recognises a
 * form.
 */
#include "TVCLControlWrapper.h"

#include "TDraw3D.h"
#include "TPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

constexpr int closeTimerIntervalMs = 500;
// BindingOf finds the binding of a control by this object name, so the constructor of ClickBinding
// must set the same one.
const char* const clickBindingName = "TVCLControlWrapper.OnClick";

// The click handler of one control. It lives as a child of the control, so the handler
// stays with the control and dies with it. Clicks arrive through the control's own signal
// where it has one, otherwise as a left-button release inside the part that gets the mouse.
class ClickBinding : public QObject {
public:
    explicit ClickBinding(QWidget* control) : QObject(control), control_(control) {
        setObjectName(clickBindingName);
    }

    void SetHandler(TNotifyEvent handler) { handler_ = std::move(handler); }

    void Fire() {
        // A copy: the handler may replace itself while it runs.
        const TNotifyEvent handler = handler_;
        // An empty handler turns a click into nothing while the binding and its connections stay
        // in place.
        if (handler) {
            handler(control_);
        }
    }

protected:
    // Watches the releases without consuming them: the false result lets the control handle the
    // event as usual. The position test drops a press that is dragged out and released outside the
    // widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton && widget != nullptr &&
                widget->rect().contains(mouse->position().toPoint())) {
                Fire();
            }
        }
        return false;
    }

private:
    // A plain pointer is enough, because the binding is a child of this control and is destroyed
    // along with it.
    QWidget* control_;
    TNotifyEvent handler_;
};

// The search stops at direct children, as a nested control may carry a binding with the same name.
// ClickBinding has no Q_OBJECT macro, so the type check has to be a dynamic_cast and not a
// qobject_cast.
ClickBinding* BindingOf(QWidget* control) {
    return dynamic_cast<ClickBinding*>(
        control->findChild<QObject*>(clickBindingName, Qt::FindDirectChildrenOnly));
}

void PaintRole(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
    // A child widget does not fill its own background by default, so without this the new Window
    // colour might not show.
    if (role == QPalette::Window) {
        widget->setAutoFillBackground(true);
    }
}

} // namespace

QColor clBtnFace() {
    return QApplication::palette().color(QPalette::Button);
}

TVCLControlWrapper::TVCLControlWrapper(QWidget* control) {
    if (control != nullptr) {
        SetControl(control);
    }
}

TVCLControlWrapper::~TVCLControlWrapper() {
    if (closeTimer_) {
        closeTimer_->stop();
    }
}

// Tests run from specific classes to the general window test, and the first match wins. A push
// button shown as a top-level window is therefore a Button and not a Form.
TVCLControlWrapper::Kind TVCLControlWrapper::KindOf(QWidget* control) {
    if (control == nullptr) {
        return Kind::None;
    }
    if (qobject_cast<QPushButton*>(control) != nullptr) {
        return Kind::Button;
    }
    if (qobject_cast<QToolButton*>(control) != nullptr) {
        return Kind::SpeedButton;
    }
    if (qobject_cast<QCheckBox*>(control) != nullptr) {
        return Kind::CheckBox;
    }
    if (qobject_cast<TPanel*>(control) != nullptr) {
        return Kind::Panel;
    }
    if (qobject_cast<QLabel*>(control) != nullptr) {
        return Kind::Label;
    }
    if (qobject_cast<QGroupBox*>(control) != nullptr) {
        return Kind::GroupBox;
    }
    if (qobject_cast<QDoubleSpinBox*>(control) != nullptr) {
        return Kind::SpinEdit;
    }
    if (qobject_cast<QComboBox*>(control) != nullptr) {
        return Kind::ComboBox;
    }
    if (const auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The mask is read at this moment; giving the edit a mask later does not change the stored
        // kind until SetControl runs again.
        return edit->inputMask().isEmpty() ? Kind::Edit : Kind::MaskEdit;
    }
    if (qobject_cast<QTableView*>(control) != nullptr) {
        return Kind::DrawGrid;
    }
    if (qobject_cast<QChartView*>(control) != nullptr) {
        return Kind::Chart;
    }
    if (qobject_cast<TDraw3D*>(control) != nullptr) {
        return Kind::Draw3D;
    }
    if (control->isWindow()) {
        return Kind::Form;
    }
    return Kind::None;
}

void TVCLControlWrapper::SetControl(QWidget* control) {
    control_ = control;
    kind_ = KindOf(control);
    // Moving from one form to another keeps the existing timer, including whether it is running.
    // Moving to anything else drops it and with it a pending close.
    if (kind_ == Kind::Form) {
        if (!closeTimer_) {
            closeTimer_ = std::make_unique<QTimer>();
            closeTimer_->setInterval(closeTimerIntervalMs);
            // The timer is also the context object of the connection, so the captured wrapper
            // pointer is not used once the wrapper has destroyed its timer.
            QObject::connect(closeTimer_.get(), &QTimer::timeout, closeTimer_.get(),
                             [this] { OnCloseTimer(); });
        }
    } else if (closeTimer_) {
        closeTimer_->stop();
        closeTimer_.reset();
    }
}

void TVCLControlWrapper::SetColor(const QColor& color) {
    QWidget* control = control_;
    // The stored kind outlives a destroyed control, so this null test must come before the switch
    // and its casts.
    if (control == nullptr) {
        return;
    }
    switch (kind_) {
    case Kind::CheckBox:
    case Kind::Panel:
    case Kind::Label:
    case Kind::GroupBox:
    case Kind::Draw3D:
    case Kind::Form:
        PaintRole(control, QPalette::Window, color);
        break;
    case Kind::ComboBox:
        // Styles draw a closed, read-only combo box with the button colour.
        PaintRole(control, QPalette::Button, color);
        // GetColor reads a combo box back from Base, so this role has to be set along with Button.
        PaintRole(control, QPalette::Base, color);
        break;
    case Kind::SpinEdit:
    case Kind::MaskEdit:
    case Kind::DrawGrid:
    case Kind::Edit:
        PaintRole(control, QPalette::Base, color);
        break;
    case Kind::Chart:
        static_cast<QChartView*>(control)->chart()->setBackgroundBrush(color);
        break;
    case Kind::None:
    case Kind::Button:
    case Kind::SpeedButton:
        break;
    }
}

// Reads the same palette role that SetColor writes for each kind, so a change to one switch needs
// the matching change in the other.
QColor TVCLControlWrapper::GetColor() const {
    QWidget* control = control_;
    if (control == nullptr) {
        return clBtnFace();
    }
    switch (kind_) {
    case Kind::CheckBox:
    case Kind::Panel:
    case Kind::Label:
    case Kind::GroupBox:
    case Kind::Draw3D:
    case Kind::Form:
        return control->palette().color(QPalette::Window);
    case Kind::SpinEdit:
    case Kind::ComboBox:
    case Kind::MaskEdit:
    case Kind::DrawGrid:
    case Kind::Edit:
        return control->palette().color(QPalette::Base);
    case Kind::Chart:
        return static_cast<QChartView*>(control)->chart()->backgroundBrush().color();
    case Kind::None:
    case Kind::Button:
    case Kind::SpeedButton:
        break;
    }
    return clBtnFace();
}

void TVCLControlWrapper::SetText(const std::string& text) {
    QWidget* control = control_;
    if (control == nullptr) {
        return;
    }
    const QString caption = QString::fromStdString(text);
    switch (kind_) {
    case Kind::Button:
    case Kind::SpeedButton:
    case Kind::CheckBox:
        static_cast<QAbstractButton*>(control)->setText(caption);
        break;
    case Kind::Panel:
        static_cast<TPanel*>(control)->SetCaption(caption);
        break;
    case Kind::Label:
        static_cast<QLabel*>(control)->setText(caption);
        break;
    case Kind::GroupBox:
        static_cast<QGroupBox*>(control)->setTitle(caption);
        break;
    case Kind::Form:
        control->setWindowTitle(caption);
        break;
    default:
        break;
    }
}

// The first call for a control creates its binding and connects it by kind; later calls, even
// through another wrapper, find that binding and just swap the handler. Connecting again would
// make one click fire several times.
void TVCLControlWrapper::SetOnClick(TNotifyEvent handler) {
    QWidget* control = control_;
    if (control == nullptr || kind_ == Kind::None) {
        return;
    }
    ClickBinding* binding = BindingOf(control);
    if (binding == nullptr) {
        binding = new ClickBinding(control);
        switch (kind_) {
        case Kind::Button:
        case Kind::SpeedButton:
        case Kind::CheckBox:
            // The binding is the context object, so the connection ends when the binding goes. The
            // signal also covers clicks made with the keyboard, which a mouse filter would miss.
            QObject::connect(static_cast<QAbstractButton*>(control), &QAbstractButton::clicked, binding,
                             [binding] { binding->Fire(); });
            break;
        case Kind::ComboBox:
            // A combo box clicks when the user picks an item.
            QObject::connect(static_cast<QComboBox*>(control), &QComboBox::activated, binding,
                             [binding] { binding->Fire(); });
            break;
        case Kind::DrawGrid:
            QObject::connect(static_cast<QTableView*>(control), &QAbstractItemView::clicked, binding,
                             [binding] { binding->Fire(); });
            break;
        case Kind::SpinEdit: {
            // The mouse goes to the spin box's editor, not to the spin box.
            auto* editor = control->findChild<QLineEdit*>();
            (editor != nullptr ? static_cast<QWidget*>(editor) : control)->installEventFilter(binding);
            break;
        }
        case Kind::Chart:
            // A chart view is a scroll area, whose mouse events arrive at its viewport.
            static_cast<QChartView*>(control)->viewport()->installEventFilter(binding);
            break;
        default:
            control->installEventFilter(binding);
            break;
        }
    }
    binding->SetHandler(std::move(handler));
}

// On an idle timer the OnCloseTimer call returns at once, and the form is closed on the first
// tick. If a close is already pending, the call tries it immediately, and the interval then starts
// afresh.
void TVCLControlWrapper::CloseForm() {
    if (!closeTimer_) {
        return;
    }
    OnCloseTimer();
    closeTimer_->start();
}

void TVCLControlWrapper::OnCloseTimer() {
    if (!closeTimer_ || !closeTimer_->isActive()) {
        return;
    }
    // A local guarded pointer: closing runs foreign handlers that may delete the form or rewrap
    // this object, and control_ could then name a different widget.
    const QPointer<QWidget> form = control_;
    if (form && form->isVisible()) {
        form->close();
        // The form's close handler may have destroyed it or pointed this wrapper elsewhere.
        if (form && form->isVisible()) {
            form->repaint();
        }
    }
    // A destroyed form counts as closed. If the form refused and is still visible, the timer keeps
    // running and the next tick tries again. The timer is tested anew because a close handler that
    // calls SetControl may have removed it.
    if (closeTimer_ && (!form || !form->isVisible())) {
        closeTimer_->stop();
    }
}

bool TVCLControlWrapper::IsCloseTimerRunning() const {
    return closeTimer_ && closeTimer_->isActive();
}
