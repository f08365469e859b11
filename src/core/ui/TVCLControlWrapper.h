#pragma once

#include "TNotifyEvent.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QTimer;

/// The colour that controls without a colour of their own report: the palette's button
/// face colour.
[[nodiscard]] QColor clBtnFace();

/// Uniform access to one control of the fourteen kinds that the windows use: button
/// (QPushButton), speed button (QToolButton), check box, panel (TPanel), label, group box,
/// spin edit (QDoubleSpinBox), combo box, mask edit (QLineEdit with an input mask), draw
/// grid (QTableView), edit (QLineEdit), chart (QChartView), 3-D drawing (TDraw3D) and form
/// (a window of any other class). Controls of other classes are left alone.
///
/// The wrapper does not own its control and notices when the control is destroyed: from
/// then on it acts as a wrapper of nothing.
class TVCLControlWrapper {
public:
    explicit TVCLControlWrapper(QWidget* control = nullptr);
    TVCLControlWrapper(const TVCLControlWrapper&) = delete;
    TVCLControlWrapper& operator=(const TVCLControlWrapper&) = delete;
    virtual ~TVCLControlWrapper();

    /// Wraps the control (null: nothing). A form gets a stopped 500 ms close timer; any
    /// other control takes the close timer away.
    void SetControl(QWidget* control);
    [[nodiscard]] QWidget* GetControl() const { return control_; }

    /// Colours every kind but buttons and speed buttons, which have no colour of their own.
    void SetColor(const QColor& color);
    /// The control's colour; clBtnFace for a control without a colour of its own.
    [[nodiscard]] QColor GetColor() const;
    /// Sets the caption of buttons, speed buttons, check boxes, panels, labels, group boxes
    /// and forms; the text of editing controls is the user's and stays as it is.
    void SetText(const std::string& text);
    /// Makes the handler the control's one click handler (an empty handler removes it).
    /// The handler stays with the control when the wrapper moves on to another one.
    void SetOnClick(TNotifyEvent handler);

    /// Closes a wrapped form about 500 ms later from the close timer, so a form may ask
    /// for its own close from inside its own handlers. Does nothing for other controls.
    void CloseForm();
    /// The close timer's tick: while the timer runs, closes the form if it is visible and
    /// stops the timer once the form is hidden; a refused close is tried again next tick.
    void OnCloseTimer();
    [[nodiscard]] bool IsCloseTimerRunning() const;

private:
    enum class Kind {
        None,
        Button,
        SpeedButton,
        CheckBox,
        Panel,
        Label,
        GroupBox,
        SpinEdit,
        ComboBox,
        MaskEdit,
        DrawGrid,
        Edit,
        Chart,
        Draw3D,
        Form
    };

    [[nodiscard]] static Kind KindOf(QWidget* control);

    QPointer<QWidget> control_;
    Kind kind_ = Kind::None;
    std::unique_ptr<QTimer> closeTimer_;
};
