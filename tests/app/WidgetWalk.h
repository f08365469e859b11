#pragma once

// Walks over the shown widgets of a window, page by page, for the layout tests: what a
// technician sees of each widget and its text.

#include "TPanel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>

#include <functional>
#include <string>
#include <vector>

namespace mainwindow {

inline QString PathOf(const QWidget* widget) {
    QString path;
    for (const QWidget* at = widget; at != nullptr && !at->isWindow(); at = at->parentWidget()) {
        path = (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                           : at->objectName()) +
               (path.isEmpty() ? QString() : "/" + path);
    }
    return path;
}

inline int TextWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(QString(line).remove('&')));
    }
    return widest;
}

/// The list drawn by its style as it draws itself closed, showing `text`, `width` pixels wide.
inline QImage DrawnList(const QComboBox* list, const QString& text, int width) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.rect = QRect(0, 0, width, list->height());
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    option.currentText = text;
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    list->style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, list);
    list->style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, list);
    return image;
}

/// How many pixels of `text` a closed list cuts off where it shows that text: the list drawn at
/// its width against it drawn with room to spare, over the columns the text's ink takes there.
inline int TextPixelsCut(const QComboBox* list, const QString& text) {
    constexpr int kRoom = 1000;
    const QImage wide = DrawnList(list, text, list->width() + kRoom);
    const QImage bare = DrawnList(list, QString(), list->width() + kRoom);
    int last = -1;
    for (int y = 0; y < wide.height(); ++y) {
        for (int x = 0; x < wide.width(); ++x) {
            if (wide.pixel(x, y) != bare.pixel(x, y)) {
                last = std::max(last, x);
            }
        }
    }
    const QImage shown = DrawnList(list, text, list->width());
    int cut = 0;
    for (int y = 0; y < wide.height(); ++y) {
        for (int x = 0; x <= last; ++x) {
            const bool ink = wide.pixel(x, y) != bare.pixel(x, y);
            cut += ink && (x >= shown.width() || shown.pixel(x, y) != wide.pixel(x, y)) ? 1 : 0;
        }
    }
    return cut;
}

// What the widgets under `scope` of one shown window cannot show whole, one line each.
inline std::vector<std::string> Clipped(QWidget* window, QWidget* scope) {
    std::vector<std::string> found;
    const auto report = [&found, window](const QWidget* widget, const QString& text, int need, int room) {
        found.push_back((window->objectName() + ": " + PathOf(widget) + " \"" + text + "\" needs " +
                         QString::number(need) + " has " + QString::number(room))
                            .toStdString());
    };
    for (QWidget* widget : scope->findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(window) || widget->width() <= 1) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString text = label->text();
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) ||
                !label->pixmap().isNull()) {
                continue;
            }
            const int need = TextWidth(label->fontMetrics(), text);
            const int room = label->contentsRect().width() - 2 * std::max(label->margin(), 0);
            if (need > room) {
                report(label, text, need, room);
            }
        } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
            // The style's own need, but not its least width of any push button ("i" needs no 80).
            const QStyle* style = push->style();
            const int need = std::min(push->sizeHint().width(),
                                      TextWidth(push->fontMetrics(), push->text()) +
                                          (push->icon().isNull() ? 0 : push->iconSize().width() + 4) +
                                          2 * (style->pixelMetric(QStyle::PM_ButtonMargin) +
                                               style->pixelMetric(QStyle::PM_DefaultFrameWidth)));
            if (!push->text().isEmpty() && need > push->width()) {
                report(push, push->text(), need, push->width());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width()) {
                report(button, button->text(), button->sizeHint().width(), button->width());
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            const int room =
                combo->style()
                    ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                    .width() -
                4;
            // What the closed list shows; the open list is as wide as its items. An edit field
            // shows no more characters than it takes.
            const QString item =
                combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
            if (combo->isEditable() && item.size() > combo->lineEdit()->maxLength()) {
                report(combo, item, static_cast<int>(item.size()), combo->lineEdit()->maxLength());
            }
            // The text as the style draws it, not as wide as a formula says it is.
            if (const int cut = TextPixelsCut(combo, combo->currentText()); cut > 0) {
                report(combo, combo->currentText(), TextWidth(combo->fontMetrics(), combo->currentText()),
                       room);
            }
        } else if (auto* panel = qobject_cast<TPanel*>(widget)) {
            const int need = TextWidth(panel->fontMetrics(), panel->GetCaption());
            if (need > panel->contentsRect().width()) {
                report(panel, panel->GetCaption(), need, panel->contentsRect().width());
            }
        } else if (auto* chart = qobject_cast<QChartView*>(widget);
                   chart != nullptr && chart->scene() != nullptr) {
            // A chart shortens a number or caption it has no room for to "..." (its axes'
            // numbers among them) and draws that.
            for (QGraphicsItem* item : chart->scene()->items()) {
                auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                if (text != nullptr && text->isVisible() &&
                    (text->toPlainText().endsWith(QStringLiteral("...")) ||
                     text->toPlainText().endsWith(QChar(0x2026)))) {
                    found.push_back((window->objectName() + ": " + PathOf(chart) + " draws \"" +
                                     text->toPlainText() + "\" shortened")
                                        .toStdString());
                }
            }
        } else if (auto* table = qobject_cast<QTableView*>(widget);
                   table != nullptr && table->model() != nullptr) {
            const QAbstractItemModel* model = table->model();
            for (int column = 0; column < model->columnCount(); ++column) {
                if (table->isColumnHidden(column)) {
                    continue;
                }
                const int room = table->columnWidth(column) - 6;
                for (int row = 0; row < model->rowCount(); ++row) {
                    const QString text = model->data(model->index(row, column)).toString();
                    const int need = TextWidth(table->fontMetrics(), text);
                    if (need > room) {
                        report(table, text, need, room);
                    }
                }
                const QString header = model->headerData(column, Qt::Horizontal).toString();
                const int need = table->horizontalHeader()->isVisible()
                                     ? TextWidth(table->horizontalHeader()->fontMetrics(), header)
                                     : 0;
                if (need > room) {
                    report(table, header, need, room);
                }
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(widget);
                   group != nullptr && !group->title().isEmpty()) {
            // Where the style draws the title: it is cut where that reaches out of the box.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.features = group->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
            const QRect title =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            if (!group->rect().contains(title)) {
                report(group, group->title(), title.right() + 1, group->width());
            }
        }
    }
    return found;
}

inline void Settle() {
    // Nested layouts settle one level a round.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

/// What `check` finds under one scope of a shown window, one line each.
using TScopeCheck = std::function<std::vector<std::string>(QWidget* window, QWidget* scope)>;

// The tab pages under `scope` other than the ones shown, each in turn, nested pages included.
inline void WalkPages(QWidget* window, QWidget* scope, std::vector<std::string>& found,
                      const TScopeCheck& check = Clipped) {
    for (QTabWidget* tabs : scope->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window)) {
            continue;
        }
        // Only the outermost page controls under the scope; the nested ones come with their page.
        bool nested = false;
        for (QWidget* at = tabs->parentWidget(); at != nullptr && at != scope; at = at->parentWidget()) {
            nested = nested || qobject_cast<QTabWidget*>(at) != nullptr;
        }
        if (nested) {
            continue;
        }
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown) {
                // Checked with its window; its own page controls are not.
                WalkPages(window, tabs->widget(i), found, check);
                continue;
            }
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) {
                continue;
            }
            tabs->setCurrentIndex(i);
            Settle();
            for (std::string& line : check(window, tabs->widget(i))) {
                found.push_back(std::move(line));
            }
            WalkPages(window, tabs->widget(i), found, check);
        }
        tabs->setCurrentIndex(shown);
        Settle();
    }
}

/// What of the shown widgets under `scope` a technician cannot see whole, one line each: two
/// siblings drawn over each other, a widget reaching out of its parent (a scroll area's content
/// excepted, which scrolls), and a tab bar that shows only some of its tabs. `onPurpose` names
/// the parents whose children are laid over one another or beyond them by design.
inline std::vector<std::string> Overlapping(QWidget* window, QWidget* scope,
                                            const std::function<bool(const QWidget*)>& onPurpose = {}) {
    std::vector<std::string> found;
    // A widget of a pixel or less (one that only takes the keyboard) shows nothing.
    const auto shown = [window](const QWidget* widget) {
        return !widget->isWindow() && widget->isVisibleTo(window) && widget->width() > 1 &&
               widget->height() > 1;
    };
    const auto name = [window](const QWidget* widget) {
        const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
        return PathOf(widget) +
               QString(" [%1,%2 %3x%4]").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    };
    const auto report = [&found, window](const QString& line) {
        found.push_back((window->objectName() + ": " + line).toStdString());
    };
    QList<QWidget*> widgets = scope->findChildren<QWidget*>();
    widgets.prepend(scope);
    for (QWidget* parent : widgets) {
        if (parent != scope && !shown(parent)) {
            continue;
        }
        std::vector<QWidget*> children;
        for (QObject* object : parent->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child != nullptr && shown(child)) {
                children.push_back(child);
            }
        }
        const bool scrolls = qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) != nullptr &&
                             static_cast<QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!scrolls && !(onPurpose && onPurpose(parent)) &&
                !parent->rect().contains(children[i]->geometry())) {
                report(name(children[i]) + " reaches out of " + name(parent));
            }
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                // Buttons and marks on a chart or grid are drawn over its view on purpose.
                const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
                const bool overlay =
                    area != nullptr && (children[i] == area->viewport() || children[j] == area->viewport());
                if (!overlay && !(onPurpose && onPurpose(parent)) &&
                    children[i]->geometry().intersects(children[j]->geometry())) {
                    report(name(children[i]) + " overlaps " + name(children[j]));
                }
            }
        }
        // A table without a scroll bar shows all its rows.
        if (auto* table = qobject_cast<QTableView*>(parent);
            table != nullptr && table->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            table->model() != nullptr) {
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                if (!table->isRowHidden(row) &&
                    table->rowViewportPosition(row) + table->rowHeight(row) > table->viewport()->height()) {
                    report(name(table) + " cuts its row " + QString::number(row));
                }
            }
        }
        if (auto* bar = qobject_cast<QTabBar*>(parent)) {
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                const bool across =
                    bar->shape() == QTabBar::RoundedNorth || bar->shape() == QTabBar::RoundedSouth ||
                    bar->shape() == QTabBar::TriangularNorth || bar->shape() == QTabBar::TriangularSouth;
                const int room = across ? tab.width() : tab.height();
                if (bar->isTabVisible(i) && (!bar->rect().contains(tab) ||
                                             TextWidth(bar->fontMetrics(), bar->tabText(i)) + 8 > room)) {
                    report(name(bar) + " cuts its tab \"" + bar->tabText(i) + "\"");
                }
            }
        }
    }
    return found;
}

} // namespace mainwindow
