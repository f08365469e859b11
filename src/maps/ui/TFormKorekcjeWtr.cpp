/*
 * Builds a window of injector corrections in code and ties it to the engine model. The constructor
 * lays out eight rows of percentage editors and, in a second box, eight rows of bank switches;
 * editors and switches are given parameter numbers, not values. BindWindow then looks up the
 * cylinder count in the model and fits the width to the boxes that model needs, and ProcessWindow
 * enables or greys the rows when the count changes. Until BindWindow has run, cylinders_ is null
 * and ProcessWindow does nothing.
 */
#include "TFormKorekcjeWtr.h"

#include "PaintedPictures.h"
#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkPanel.h"
#include "TIlxVarkRXSpinEdit.h"
#include "Translate.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kRowHeight = 30;
constexpr int kGroupTop = 10;
constexpr int kFirstRow = 8 + 16; // below the spacer and the box's title
constexpr int kFirstInjectorParam = 300;

// An injector under an arrow (15 x 30): green when the injector is in that bank, grey when not.
QPixmap BankPicture(bool active) {
    // As tall as a row (kRowHeight), so the switch shows it unscaled. The arrow takes the top 8
    // pixels, its tip at y = 8, and the injector the 22 below; a change of the row height has to
    // be carried through these numbers too.
    QPixmap picture(15, 30);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = active ? QColor(Qt::black) : QColor(Qt::gray);
    painter.setPen(QPen(ink, 1.5));
    painter.drawLine(QPointF(7.5, 1), QPointF(7.5, 6));
    painter.setBrush(ink);
    painter.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(11, 4), QPointF(7.5, 8)}));
    painter.drawPixmap(QRect(0, 8, 15, 22),
                       InjectorPicture(active ? QColor(0, 170, 0) : QColor(170, 170, 170)));
    return picture;
}

} // namespace

TFormKorekcjeWtr::TFormKorekcjeWtr(QWidget* owner)
    : TProgramWindowShell("TFormKorekcjeWtr", TKind::Form, owner) {
    // Above the main window that owns it, never above a message box or another program.
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Ustawienia wtrysku"));
    // 24 + 8 * 30 + 10 = 274 pixels. Both boxes share this height and kFirstRow, which keeps row k
    // of the bank box level with row k of the percentages.
    const int groupHeight = kFirstRow + 8 * kRowHeight + 10;

    IlxVarkGroupBox1 = Attach(new TIlxVarkGroupBox(this));
    IlxVarkGroupBox1->setObjectName(QStringLiteral("IlxVarkGroupBox1"));
    IlxVarkGroupBox1->setGeometry(10, kGroupTop, 176, groupHeight);
    IlxVarkGroupBox1->SetCaptionTranslate("72");
    IlxVarkGroupBox1->SetHintTranslate("70_H");
    QFont bold = font();
    bold.setBold(true);
    for (int k = 0; k < 8; ++k) {
        auto* row = Attach(new TIlxVarkPanel(IlxVarkGroupBox1));
        row->setObjectName(QStringLiteral("IlxVarkPanel%1").arg(k + 1));
        row->setGeometry(2, kFirstRow + k * kRowHeight, 172, kRowHeight);
        IlxVarkPanels[static_cast<std::size_t>(k)] = row;

        auto* label = Attach(new TIlxVarkLabel(row));
        label->setObjectName(QStringLiteral("IlxVarkLabel%1").arg(k + 1));
        label->setGeometry(15, 5, 44, 20);
        label->setText(QStringLiteral("W%1").arg(k + 1));
        label->SetCaptionTranslate("73_V" + std::to_string(k + 1));
        label->setFont(bold);
        IlxVarkLabels[static_cast<std::size_t>(k)] = label;

        auto* edit = Attach(new TIlxVarkRXSpinEdit(row));
        edit->setObjectName(QStringLiteral("IlxVarkRXSpinEdit%1").arg(k + 1));
        edit->setGeometry(60, 2, 60, 24);
        // Rows 1 to 8 take parameters 300 to 307, so the injectors' numbers have to stay
        // consecutive and in row order.
        edit->SetParameterNumber(kFirstInjectorParam + k);
        edit->SetMinValue(-25);
        edit->SetMaxValue(25);
        edit->SetPageUpDownIncrement(10);
        edit->SetHintTranslate("70_H");
        QFont navy = bold;
        edit->setFont(navy);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, QColor(0, 0, 128));
        edit->setPalette(palette);
        IlxVarkRXSpinEdits[static_cast<std::size_t>(k)] = edit;

        auto* percent = new QLabel(QStringLiteral("[%]"), row);
        percent->setObjectName(QStringLiteral("LabelProcent%1").arg(k + 1));
        percent->setGeometry(125, 5, 40, 20);
        percent->setFont(bold);
        LabelProcent[static_cast<std::size_t>(k)] = percent;
    }

    IlxVarkGroupBox2 = Attach(new TIlxVarkGroupBox(this));
    IlxVarkGroupBox2->setObjectName(QStringLiteral("IlxVarkGroupBox2"));
    IlxVarkGroupBox2->setGeometry(195, kGroupTop, 110, groupHeight);
    // The box starts hidden and depends on the first bank parameter being available. BindWindow
    // tests the same parameter for the window's width, so the two have to name the same one.
    IlxVarkGroupBox2->SetHideIfParamNotAvaible(true);
    IlxVarkGroupBox2->SetParameterNumber(Par_Wtrysk_WtryskiwaczeGazoweBank1);
    IlxVarkGroupBox2->hide();
    Label1 = new QLabel(QStringLiteral("Bank1 / Bank2"), IlxVarkGroupBox2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(5, kFirstRow - 18, 100, 18);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(bold);
    // Drawn once before the loop, as all sixteen switches are given the same two pictures.
    const QPixmap active = BankPicture(true);
    const QPixmap inactive = BankPicture(false);
    for (int k = 0; k < 8; ++k) {
        auto* panel = Attach(new TIlxVarkPanel(IlxVarkGroupBox2));
        panel->setObjectName(QStringLiteral("PanelB%1").arg(k + 1));
        panel->setGeometry(2, kFirstRow + k * kRowHeight, 106, kRowHeight);
        // Both switches of a row hold the same parameter and differ only in which value lights
        // them. With the parameter at 1 the left one shows the active picture and the right one
        // the grey; at 0 it is the other way round, so for these two values exactly one bank is
        // lit.
        const auto makeSwitch = [&](int x, double lit, double other, const char* side) {
            auto* image = Attach(new TIlxVarkImageSwitch(panel));
            image->setObjectName(QStringLiteral("ImageB%1%2").arg(k + 1).arg(QLatin1String(side)));
            image->setGeometry(x, 0, 15, kRowHeight);
            image->setCursor(Qt::PointingHandCursor);
            image->SetParameterNumber(Par_Wtrysk_WtryskiwaczeGazoweBank1 + k);
            image->SetValue1(lit);
            image->SetValue1Picture(active);
            image->SetValue2(other);
            image->SetValue2Picture(inactive);
            return image;
        };
        Bank1Switches[static_cast<std::size_t>(k)] = makeSwitch(20, 1, 0, "L");
        Bank2Switches[static_cast<std::size_t>(k)] = makeSwitch(65, 0, 1, "R");
    }

    ButtonClose = Attach(new TIlxVarkBitBtn(this));
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setGeometry(226, kGroupTop + groupHeight + 6, 75, 25);
    ButtonClose->SetSendCommandOnClick(false);
    ButtonClose->SetCaptionTranslate("84");
    connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
    // The width without the bank box, 10 + 176 + 15 = 201; BindWindow sets the final one and moves
    // the button to suit. The height, 323, is final, since BindWindow passes it on unchanged.
    resize(201, kGroupTop + groupHeight + 6 + 25 + 8);
}

void TFormKorekcjeWtr::ButtonCloseClick() {
    close();
}

void TFormKorekcjeWtr::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    // The window keeps its share of the model for as long as it holds cylinders_, a bare pointer
    // looked up in that model. Binding another model has to replace both.
    model_ = model;
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("71")));
    cylinders_ = ScalarParamOf(model.get(), Par_Silnik_IloscCylindrow);
    // Only the first bank parameter is asked for, and it stands for all eight. With it the window
    // is 195 + 110 + 15 = 320 wide and the button goes to x = 230; without it, or without a model,
    // 201 wide with the button at 111.
    const bool banks = model != nullptr && model->HasParam(Par_Wtrysk_WtryskiwaczeGazoweBank1);
    const QWidget* outer = banks ? static_cast<QWidget*>(IlxVarkGroupBox2) : IlxVarkGroupBox1;
    const int width = outer->x() + outer->width() + 15;
    setFixedSize(width, height());
    ButtonClose->move(width - 15 - ButtonClose->width(), ButtonClose->y());
    const QString bank = QString::fromStdString(::Translate("1915_1"));
    Label1->setText(bank + QStringLiteral("1 / ") + bank + QStringLiteral("2"));
}

bool TFormKorekcjeWtr::CanRestUnseen() const {
    // The exact opposite of the test that lets ProcessWindow work: a pending change of the count
    // keeps the window from resting, or the rows would keep their old state. Change the two
    // conditions together.
    return cylinders_ == nullptr || !cylinders_->IsChanged();
}

void TFormKorekcjeWtr::ProcessWindow() {
    if (cylinders_ == nullptr || !cylinders_->IsChanged()) {
        return;
    }
    // A fraction is dropped, so 4.9 counts as 4: rows 1 to 4 are enabled and 5 to 8 disabled. A
    // count above 8 enables all eight rows, and 0 disables them all. The bank switches are not
    // touched here.
    const double n = std::trunc(cylinders_->GetValue());
    for (int k = 8; k >= 1; --k) {
        const bool on = n >= k;
        const auto i = static_cast<std::size_t>(k - 1);
        IlxVarkLabels[i]->setEnabled(on);
        IlxVarkRXSpinEdits[i]->setEnabled(on);
        LabelProcent[i]->setEnabled(on);
    }
}
