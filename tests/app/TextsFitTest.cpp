// Every window of the program and every page of it, in each shipped language, at the program's
// own fonts: no label, button, closed list, panel caption or table cell shows less than its
// whole text.

#include "MainWindowRig.h"

#include "ProgramForms.h"

#include "TPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

QString PathOf(const QWidget* widget) {
    QString path;
    for (const QWidget* at = widget; at != nullptr && !at->isWindow(); at = at->parentWidget()) {
        path = (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                           : at->objectName()) +
               (path.isEmpty() ? QString() : "/" + path);
    }
    return path;
}

int TextWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(QString(line).remove('&')));
    }
    return widest;
}

// What the widgets under `scope` of one shown window cannot show whole, one line each.
std::vector<std::string> Clipped(QWidget* window, QWidget* scope) {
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
            const int need = TextWidth(combo->fontMetrics(), combo->currentText());
            if (need > room) {
                report(combo, combo->currentText(), need, room);
            }
        } else if (auto* panel = qobject_cast<TPanel*>(widget)) {
            const int need = TextWidth(panel->fontMetrics(), panel->GetCaption());
            if (need > panel->contentsRect().width()) {
                report(panel, panel->GetCaption(), need, panel->contentsRect().width());
            }
        } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const int room = table->columnWidth(column) - 6;
                for (int row = 0; row < table->rowCount(); ++row) {
                    const QTableWidgetItem* item = table->item(row, column);
                    const int need = item != nullptr ? TextWidth(table->fontMetrics(), item->text()) : 0;
                    if (need > room) {
                        report(table, item->text(), need, room);
                    }
                }
                const QTableWidgetItem* header = table->horizontalHeaderItem(column);
                const int need = header != nullptr
                                     ? TextWidth(table->horizontalHeader()->fontMetrics(), header->text())
                                     : 0;
                if (need > room) {
                    report(table, header->text(), need, room);
                }
            }
        }
    }
    return found;
}

void Settle() {
    // Nested layouts settle one level a round.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// The tab pages under `scope` other than the ones shown, each in turn, nested pages included.
void WalkPages(QWidget* window, QWidget* scope, std::vector<std::string>& found) {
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
                WalkPages(window, tabs->widget(i), found);
                continue;
            }
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) {
                continue;
            }
            tabs->setCurrentIndex(i);
            Settle();
            for (std::string& line : Clipped(window, tabs->widget(i))) {
                found.push_back(std::move(line));
            }
            WalkPages(window, tabs->widget(i), found);
        }
        tabs->setCurrentIndex(shown);
        Settle();
    }
}

class TextsFit : public MainWindowFixture {};

TEST_F(TextsFit, EveryWindowShowsItsWholeTextsInEveryLanguage) {
    CreateProgramForms(*form);
    std::vector<QWidget*> windows = {form.get()};
    for (QWidget* child : form->findChildren<QWidget*>()) {
        if (child->isWindow()) {
            windows.push_back(child);
        }
    }
    std::vector<std::string> clipped;
    for (const char* language : {"Polish.lng", "English.lng"}) {
        rig.app->SetLanguageFile(rig.LangFile(language));
        model->SetLanguageFile(rig.LangFile(language));
        rig.brandController->SetVirtualVark(shared);
        for (QWidget* window : windows) {
            // At least the size its texts ask for, as a technician's screen gives it.
            window->resize(window->size().expandedTo(window->sizeHint()));
            window->show();
            Settle();
            std::vector<std::string> found = Clipped(window, window);
            WalkPages(window, window, found);
            for (std::string& line : found) {
                clipped.push_back(std::string(language) + " " + line);
            }
            window->hide();
        }
    }
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
    for (const std::string& line : clipped) {
        ADD_FAILURE() << line;
    }
}

} // namespace
} // namespace mainwindow
