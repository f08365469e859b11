/*
 * Shows the rpm correction grid and turns the user's input into calls on its logic object. The
 * constructor builds the table, two check boxes and a button, and hands them to the logic. From
 * then on input flows one way, through an application-wide event filter that picks out keys,
 * clicks, resizes and focus changes, and the picture flows the other way, as the cell delegate
 * asks the logic for colours, cursor, locks and deviation at each paint. The filter uses the grid
 * and the logic, so it is installed last and removed first.
 */
#include "TFrameKorekcjaOdObrotow.h"

#include "TGuiWykresMap.h"
#include "TRpmGridText.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Red sits in the lowest byte and blue in the third: 0x0000FF gives pure red, 0xFF0000 pure blue.
// Bits above the 24th are ignored.
QColor FromTColor(TColor colour) {
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}

// Paints a cell of the grid: its colour, hatching when selected, the live cursor and the text.
class TRpmCellDelegate : public QStyledItemDelegate {
public:
    TRpmCellDelegate(const TGuiKorekcjaOdObrotow& logic, QObject* parent)
        : QStyledItemDelegate(parent), logic_(logic) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int c = index.column();
        const int r = index.row();
        // Column 0 and row 0 are the axis headers. They take the palette's button colour, so the
        // logic is asked for a colour only for cells of the map itself.
        const bool fixed = c == 0 || r == 0;
        const bool cursor = c > 0 && r > 0 && c == logic_.CursorColumn() && r == logic_.CursorRow();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        QString text = index.data().toString();
        QColor fill = fixed ? option.palette.color(QPalette::Button) : FromTColor(logic_.CellColour(c, r));
        painter->save();
        // The fill comes first because the hatching brush paints only its lines and lets the
        // cell's colour show between them. The cursor covers the fill completely and wins over the
        // selection.
        painter->fillRect(option.rect, fill);
        if (cursor) {
            // While the deviation is held, the cursor takes the palette colour for its place
            // between -50 and 50, so 0 falls on the middle entry. The test for an empty palette
            // guards the indexing; blue is used then, as in the normal view.
            const QColor mark =
                logic_.DeviationHeld() && !logic_.Palette().empty()
                    ? FromTColor(logic_.Palette()[static_cast<std::size_t>(TGuiWykresMap::ColourIndexOfValue(
                          logic_.Palette(), logic_.Deviation(), 50.0, -50.0))])
                    : QColor(Qt::blue);
            painter->fillRect(option.rect, mark);
        } else if (selected) {
            painter->fillRect(option.rect, QBrush(Qt::black, Qt::DiagCrossPattern));
        }
        QColor ink = Qt::black;
        // Stays true for the headers, whose text is drawn even when the values are switched off.
        bool show = true;
        if (cursor) {
            if (logic_.DeviationHeld()) {
                // The deviation, without decimals, replaces the cell's own text, and appears only
                // while DeviationSeen allows it, whatever the setting for showing values.
                text = rpmgrid::Format(logic_.Deviation(), 0);
                show = logic_.DeviationSeen();
            } else {
                ink = logic_.IsLocked(c, r) ? QColor(192, 192, 192) : QColor(Qt::white);
                show = logic_.ShowsValues();
            }
        } else if (!fixed) {
            ink = logic_.HasLockMap() && logic_.IsLocked(c, r) ? QColor(192, 192, 192) : QColor(Qt::black);
            show = logic_.ShowsValues();
        }
        if (show) {
            painter->setFont(fixed ? logic_.HeaderFont() : option.font);
            painter->setPen(ink);
            painter->drawText(option.rect, Qt::AlignCenter, text);
        }
        painter->restore();
    }

private:
    const TGuiKorekcjaOdObrotow& logic_;
};

} // namespace

TFrameKorekcjaOdObrotow::TFrameKorekcjaOdObrotow(QWidget* owner)
    : TLogicWindowShell("TFrameKorekcjaOdObrotow", TKind::Frame, owner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    StringGrid = new QTableWidget(rpmgrid::kRows, rpmgrid::kColumns, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    // The layout divides the width among all columns, however narrow they get.
    StringGrid->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid->verticalHeader()->setMinimumSectionSize(1);
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table never opens an editor of its own; the axis is edited in the separate line edit
    // that the logic returns from AxisEditor.
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The view does not take ownership of its delegate, so the grid is made its parent and deletes
    // it.
    StringGrid->setItemDelegate(new TRpmCellDelegate(GetGuiLogic(), StringGrid));
    QFont bold = StringGrid->font();
    bold.setBold(true);
    StringGrid->setFont(bold);
    layout->addWidget(StringGrid, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setFixedHeight(30);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(6, 0, 6, 0);
    CheckBoxZmieniajSasiednie = new QCheckBox(bottom);
    CheckBoxZmieniajSasiednie->setObjectName(QStringLiteral("CheckBoxZmieniajSasiednie"));
    CheckBoxZmieniajSasiednie->setChecked(true);
    // Without focus, a click on either check box leaves the keyboard with the grid, and the arrow
    // keys go on working there.
    CheckBoxZmieniajSasiednie->setFocusPolicy(Qt::NoFocus);
    CheckBoxWyswietlWartosci = new QCheckBox(bottom);
    CheckBoxWyswietlWartosci->setObjectName(QStringLiteral("CheckBoxWyswietlWartosci"));
    CheckBoxWyswietlWartosci->setChecked(true);
    CheckBoxWyswietlWartosci->setFocusPolicy(Qt::NoFocus);
    ButtonKasujMape = new QPushButton(bottom);
    ButtonKasujMape->setObjectName(QStringLiteral("ButtonKasujMape"));
    row->addWidget(CheckBoxZmieniajSasiednie);
    row->addSpacing(12);
    row->addWidget(CheckBoxWyswietlWartosci);
    row->addStretch(1);
    row->addWidget(ButtonKasujMape);
    layout->addWidget(bottom);

    GetGuiLogic().SetControls(this, StringGrid, CheckBoxZmieniajSasiednie, CheckBoxWyswietlWartosci,
                              ButtonKasujMape);
    // One filter for the grid, its axis editor and the Home key anywhere in the program.
    qApp->installEventFilter(this);
}

TFrameKorekcjaOdObrotow::~TFrameKorekcjaOdObrotow() {
    // Done before the base classes are torn down, so that no event enters the filter below while
    // the logic and the grid are going away.
    qApp->removeEventFilter(this);
}

bool TFrameKorekcjaOdObrotow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Every event of the program passes here (timers many times a second): only these
    // concern the frame.
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ApplicationDeactivate:
    case QEvent::FocusOut:
    case QEvent::Resize:
    case QEvent::MouseButtonPress:
        break;
    default:
        return TLogicWindowShell::eventFilter(watched, event);
    }
    TGuiKorekcjaOdObrotow& logic = GetGuiLogic();
    // The deviation view follows the Home key wherever the program has the focus.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Home &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        logic.SetHomeKeyDown(type == QEvent::KeyPress);
    } else if (type == QEvent::ApplicationDeactivate) {
        logic.SetHomeKeyDown(false);
    }
    QLineEdit* editor = logic.AxisEditor();
    if (editor != nullptr && watched == editor) {
        if (type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                logic.CommitAxisEditor(false);
                return true;
            }
            const QString text = key->text();
            // Returning true swallows the key. Digits pass, and a comma only while the text has
            // none: after "12,5" a second comma is dropped, as are a point, a minus and letters.
            // Keys without printable text, such as arrows and Backspace, fall through to the
            // return below, which stops only Escape.
            if (!text.isEmpty() && text[0].isPrint()) {
                const bool digit = text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
                const bool comma = text[0] == QLatin1Char(',') && !editor->text().contains(QLatin1Char(','));
                return !(digit || comma);
            }
            return key->key() == Qt::Key_Escape;
        }
        // The flag tells the logic that the focus was lost, where Enter passes false. The event
        // itself still reaches the editor.
        if (type == QEvent::FocusOut) {
            logic.CommitAxisEditor(true);
        }
        return false;
    }
    if (watched == StringGrid->viewport() && type == QEvent::Resize) {
        logic.OnFrameResize();
        return false;
    }
    // Keys arrive at the grid itself, but mouse presses and resizes at its viewport, hence the
    // different objects compared. The logic's answer decides whether the table still handles the
    // key.
    if (watched == StringGrid && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return logic.OnGridKeyDown(key->key(), (key->modifiers() & Qt::ShiftModifier) != 0,
                                   (key->modifiers() & Qt::ControlModifier) != 0);
    }
    if (watched == StringGrid->viewport() && type == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = StringGrid->indexAt(mouse->position().toPoint());
        if (!index.isValid()) {
            return false;
        }
        // Taken before the logic sees the press, so an axis editor still open loses the focus and
        // is committed first, and the grid has the keyboard even when the logic consumes the
        // click.
        StringGrid->setFocus(Qt::MouseFocusReason);
        return logic.OnGridMouseDown(index.column(), index.row(), mouse->button() == Qt::RightButton,
                                     mouse->globalPosition().toPoint());
    }
    return TLogicWindowShell::eventFilter(watched, event);
}
