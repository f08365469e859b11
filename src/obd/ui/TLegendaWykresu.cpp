/*
 * Keeps a painted colour sample, a check box and a chart series in step. A click on the box ends
 * in SetState, which hands the flag to the series and the box; a click on the item goes through
 * the colour chooser and hands the result to the series. Series, box and chooser are plain
 * pointers that this class does not delete, and each may be null. SeriesName must be set before
 * AttachByName, LoadSettings or SaveSettings, because the check box's name and the settings keys
 * are built from it.
 */
#include "TLegendaWykresu.h"

#include "TChoicePresenter.h"
#include "TColorQt.h"
#include "TIniValues.h"
#include "TSeriaWykresu.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kLargestColor = 0xFFFFFF;

// Halves go to the even neighbour, as the item's proportions were designed with.
int RoundHalfEven(double value) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

QString Key(const std::string& name, const char* suffix) {
    return QString::fromStdString(name + suffix);
}

} // namespace

TLegendaWykresu::TLegendaWykresu() {
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
}

QWidget* TLegendaWykresu::FindOwnerComponent(QWidget* owner, const std::string& name) {
    return owner == nullptr ? nullptr : owner->findChild<QWidget*>(QString::fromStdString(name));
}

void TLegendaWykresu::AttachByName(QWidget* owner) {
    if (auto* box = qobject_cast<QCheckBox*>(FindOwnerComponent(owner, "CheckBox" + SeriesName))) {
        AttachCheckBox(box);
    }
}

void TLegendaWykresu::AttachCheckBox(QCheckBox* box) {
    if (box == nullptr) {
        return;
    }
    QWidget* panel = box->parentWidget();
    setParent(panel);
    // Only a box layout can take the item at index 0, ahead of the check box. Under a panel
    // without one the item gets its place once, from the panel's present height, and does not
    // follow later resizing.
    if (auto* layout = panel != nullptr ? qobject_cast<QBoxLayout*>(panel->layout()) : nullptr) {
        layout->insertWidget(0, this);
    } else if (panel != nullptr) {
        setGeometry(0, 0, kWidth, panel->height());
    }
    // setParent hides a widget, so it has to be shown again here.
    setVisible(true);
    // Without this the former box would still switch the series, and attaching the same box twice
    // would run the handler twice for one click.
    if (box_ != nullptr) {
        QObject::disconnect(box_, nullptr, this, nullptr);
    }
    box_ = box;
    // clicked comes from the user's clicks and not from setChecked, so SetState can tick the box
    // without coming back here.
    QObject::connect(box, &QCheckBox::clicked, this, [this] { OnCheckBoxClick(box_); });
}

void TLegendaWykresu::SetDefaultColor(TColor color) {
    // LoadSettings leaves this flag alone, so a first call made after it replaces the loaded
    // colour.
    if (defaultColorSet_) {
        return;
    }
    defaultColorSet_ = true;
    color_ = color;
    update();
    OnChange.Fire(this);
}

void TLegendaWykresu::SetState(bool shown) {
    shown_ = shown;
    if (series_ != nullptr) {
        series_->SetActive(shown);
    }
    if (box_ != nullptr) {
        box_->setChecked(shown);
    }
}

void TLegendaWykresu::SetEnabled(bool enabled) {
    setEnabled(enabled);
    if (box_ != nullptr) {
        box_->setEnabled(enabled);
        if (QWidget* panel = box_->parentWidget()) {
            panel->setEnabled(enabled);
        }
    }
}

void TLegendaWykresu::OnCheckBoxClick(QObject* sender) {
    if (auto* box = qobject_cast<QCheckBox*>(sender)) {
        SetState(box->isChecked());
    }
}

void TLegendaWykresu::OnLegendClick() {
    // The chooser gets the present colour and leaves its choice in the same variable; when it
    // returns false, the item and the series stay as they were.
    std::uint32_t rgb = ToRgb(color_);
    if (chooser_ == nullptr || !chooser_->ChooseColor(rgb)) {
        return;
    }
    color_ = FromRgb(rgb);
    if (series_ != nullptr) {
        series_->SetSeriesColor(color_);
    }
    update();
    OnChange.Fire(this);
}

void TLegendaWykresu::LoadSettings(const std::string& section, TCustomIniFile& ini) {
    ini.beginGroup(QString::fromStdString(section));
    color_ = static_cast<TColor>(
        ReadIniInt(ini, Key(SeriesName, "Color"), static_cast<int>(color_), 0, kLargestColor));
    const bool checked = ReadIniBool(ini, Key(SeriesName, "State"), false);
    ini.endGroup();
    if (box_ != nullptr) {
        box_->setChecked(checked);
    }
    if (series_ != nullptr) {
        // The colour reaches the series before SetState does, so a series that becomes visible has
        // its loaded colour already.
        series_->SetSeriesColor(color_);
    }
    if (box_ != nullptr) {
        SetState(box_->isChecked());
    } else {
        SetState(checked);
    }
    update();
    OnChange.Fire(this);
}

void TLegendaWykresu::SaveSettings(const std::string& section, TCustomIniFile& ini) const {
    ini.beginGroup(QString::fromStdString(section));
    ini.setValue(Key(SeriesName, "Color"), static_cast<int>(color_));
    // With a box attached its tick is what gets stored; shown_ counts only without one.
    ini.setValue(Key(SeriesName, "State"), (box_ != nullptr ? box_->isChecked() : shown_) ? 1 : 0);
    ini.endGroup();
}

// Gap a and box width b are shares of the width. At 30 by 20, a is 2 and h is 6, with y at 7.
// Dashes are 8 wide and start at 2, 12 and 22; dots are 4 wide and start at 2, 8, 14, 20 and 26.
// Both rows end at 30, the right edge.
std::vector<QRect> TLegendaWykresu::BoxesFor(int width, int height, bool dotted) {
    const int a = RoundHalfEven(width * 0.066);
    const int b = RoundHalfEven(width * (dotted ? 0.132 : 0.264));
    const int h = RoundHalfEven(height * 0.31);
    const int y = height / 2 - h / 2;
    std::vector<QRect> boxes;
    const int count = dotted ? 5 : 3;
    for (int i = 0; i < count; ++i) {
        const int left = a + i * (a + b);
        // A QRect made from two points includes both corners, hence the -1 to get exactly b by h
        // pixels.
        boxes.emplace_back(QPoint(left, y), QPoint(left + b - 1, y + h - 1));
    }
    return boxes;
}

void TLegendaWykresu::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QColor fill = ToQColor(color_);
    for (const QRect& box : BoxesFor(width(), height(), dotted_)) {
        painter.fillRect(box, fill);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // An outline of the box's own pixels: the rectangle's right and bottom edges stay out.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
}

void TLegendaWykresu::mouseReleaseEvent(QMouseEvent* event) {
    // Letting the button go outside the item cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        OnLegendClick();
    }
    QWidget::mouseReleaseEvent(event);
}
