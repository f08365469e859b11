/*
 * Checks the file and folder dialogs of the program: what they propose, how a choice comes back,
 * and how their list shows dates, types and column widths. Most tests build a dialog without
 * running it and look inside at Qt's own file model and tree view. The texts depend on settings
 * shared by the whole process, such as the default locale, the font and the translators, so these
 * are set before a dialog is built and restored by guards afterwards.
 */
#include "TQtChoicePresenter.h"
#include "DatesOfTheProgramForTest.h"
#include "DecimalComma.h"
#include "ProgramLocale.h"
#include "TScopeGuard.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

#include <utime.h>

namespace {

TEST(QtChoicePresenterTest, FileDialogsAskForWhatTheCallerProposes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string proposed = QDir(folder.path()).filePath("settings.ust").toStdString();

    const auto open = TQtChoicePresenter::BuildFileDialog(QFileDialog::AcceptOpen, "Open", "Settings (*.ust)",
                                                          "", folder.path().toStdString());
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open->windowTitle(), "Open");
    EXPECT_EQ(open->nameFilters(), QStringList{"Settings (*.ust)"});
    // Comparing as `QFileInfo` asks whether both name the same folder, so two spellings of one
    // path still match.
    EXPECT_EQ(QFileInfo(open->directory().absolutePath()), QFileInfo(folder.path()));

    const auto save = TQtChoicePresenter::BuildFileDialog(QFileDialog::AcceptSave, "Save", "Settings (*.ust)",
                                                          "ust", proposed);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    // A file to save need not exist yet, as here: settings.ust is never created.
    EXPECT_EQ(save->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(save->defaultSuffix(), "ust");
    // The proposal is a file path, and the dialog opens in the folder that holds it.
    EXPECT_EQ(QFileInfo(save->directory().absolutePath()), QFileInfo(folder.path()));
}

// Qt's dialog writes what it remembers to the disk as it goes: the choice comes back with the
// dialog closed, and what the caller does with it is painted before the dialog goes.
TEST(QtChoicePresenterTest, AFileDialogGoesOnceWhatTheChoiceStartedIsPainted) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QDir(folder.path()).filePath(QStringLiteral("car.ust"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    bool painted = false;
    // Remembers that the watched widget got a paint event. Returning false lets the event go on to
    // the widget.
    struct TPaints : QObject {
        bool* painted = nullptr;
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            *painted = *painted || event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    paints.painted = &painted;
    shown.installEventFilter(&paints);
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "chosen" : "cancelled");
        // Becomes null by itself when the dialog is deleted, which is how the test sees it go.
        QPointer<QFileDialog> dialog;
        // `ChooseFileToOpen` returns only once the dialog is answered, so the answer has to come
        // from a timer that fires while the dialog runs.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            // Null until the dialog is up; the timer then tries again 5 ms later.
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr) {
                // Stopped first, so that the dialog is answered only once.
                answer.stop();
                dialog->selectFile(file);
                // Queued, so the dialog closes after this handler has returned and not in the
                // middle of it.
                QMetaObject::invokeMethod(dialog, accepted ? "accept" : "reject", Qt::QueuedConnection);
            }
        });
        answer.start(5);
        TQtChoicePresenter presenter;
        // Goes in as the folder to start from and comes out as the chosen file; after a cancel it
        // must not hold the file.
        std::string chosen = folder.path().toStdString();
        EXPECT_EQ(presenter.ChooseFileToOpen("Open", "Settings (*.ust)", chosen), accepted);
        EXPECT_EQ(chosen == file.toStdString(), accepted);
        ASSERT_FALSE(dialog.isNull()) << "still there as the choice comes back";
        EXPECT_FALSE(dialog->isVisible());
        // Cleared here so that only a paint after the choice came back counts.
        painted = false;
        bool paintedFirst = false;
        // Notes whether the paint had already happened at the moment the dialog is destroyed.
        QObject::connect(dialog, &QObject::destroyed, &shown, [&] { paintedFirst = painted; });
        shown.update();
        QElapsedTimer waited;
        waited.start();
        // The limit of 5 seconds turns a dialog that never goes into a failure instead of an
        // endless wait.
        while (!dialog.isNull() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // `processEvents` does not carry out deferred deletions, so they are sent here by
            // hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(dialog.isNull()) << "it goes";
        EXPECT_TRUE(paintedFirst);
    }
}

// The dialogs list the dates of files as the program shows dates, in the form of its language
// (no "7 May 2013" in the Polish folder dialog).
TEST(QtChoicePresenterTest, FileDialogsListDatesAsTheProgramShowsThem) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("recordings")));
    const QString recordings = QDir(folder.path()).filePath(QStringLiteral("recordings"));
    const QDateTime written(QDate(2013, 5, 7), QTime(10, 20));
    const utimbuf times{written.toSecsSinceEpoch(), written.toSecsSinceEpoch()};
    // The folder gets a fixed date so that the text in the list is known. Creating anything inside
    // it later would change that date again.
    ASSERT_EQ(::utime(recordings.toLocal8Bit().constData(), &times), 0);
    DatesOfTheProgramForTest dates;
    // Locale and language are crossed on purpose: the C locale with Polish expects dots and the
    // Polish locale with English expects slashes, so the form must follow the language.
    const DatesOfTheProgramForTest::Case languages[] = {
        {"C", "/p/Lang/Polish.lng", "07.05.2013 10:20:00"},
        {"pl_PL", "/p/Lang/English.lng", "07/05/2013 10:20:00"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.languageFile);
        dates.Use(language);
        const std::unique_ptr<QFileDialog> dialogs[] = {
            TQtChoicePresenter::BuildFolderDialog("Folder", folder.path().toStdString()),
            TQtChoicePresenter::BuildFileDialog(QFileDialog::AcceptOpen, "Open", "", "",
                                                folder.path().toStdString()),
        };
        // A date whose parts all have two digits, as a sample for the width of the column.
        const QString wide = DateForm().DateTime(QDate(2026, 12, 28), QTime(20, 28, 59));
        for (const auto& dialog : dialogs) {
            SCOPED_TRACE(dialog->windowTitle().toStdString());
            // Both are parts of Qt's own dialog, found by type and object name. The null checks
            // stop the test if Qt does not build them.
            const auto* files = dialog->findChild<QFileSystemModel*>();
            const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(files, nullptr);
            ASSERT_NE(list, nullptr);
            // Column 3 of Qt's file model is the date of the last change.
            QModelIndex shown = files->index(recordings, 3);
            // An index is valid only for the model it came from. If the view shows the files
            // through a proxy, the index must be translated before the view's model is asked.
            if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(list->model())) {
                shown = proxy->mapFromSource(shown);
            }
            EXPECT_EQ(list->model()->data(shown).toString().toStdString(), language.shown);
            // The column holds a wide date whole, beside the margins of the list's cells.
            EXPECT_GE(list->header()->sectionSize(3), list->fontMetrics().horizontalAdvance(wide) + 6);
        }
        // The first dialog is the one for folders and must accept only those.
        EXPECT_EQ(dialogs[0]->fileMode(), QFileDialog::Directory);
    }
}

// Opened, a dialog shows every column of its list whole, the date with its seconds among them,
// in either language and at the desktop's larger fonts too: none is left behind the list's edge
// for the technician to scroll to.
TEST(QtChoicePresenterTest, AFileDialogOpensWithEveryColumnWhole) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("recordings")));
    const QFont programFont = QApplication::font();
    // The application font is shared by all tests in the process; the guard restores it even when
    // an ASSERT leaves the test early.
    const TScopeGuard restoreFont([&programFont] { QApplication::setFont(programFont); });
    DatesOfTheProgramForTest dates;
    // The expected date is left empty, as this test compares only widths.
    const DatesOfTheProgramForTest::Case languages[] = {{"C", "/p/Lang/Polish.lng", ""},
                                                        {"C", "/p/Lang/English.lng", ""}};
    for (const auto& language : languages) {
        dates.Use(language);
        for (const int points : {9, 10, 12, 14}) {
            SCOPED_TRACE(std::string(language.languageFile) + ", " + std::to_string(points) + " pt");
            QFont font = programFont;
            font.setPointSize(points);
            // Set before the dialogs are built, so that their columns are measured with this font.
            QApplication::setFont(font);
            const std::unique_ptr<QFileDialog> dialogs[] = {
                TQtChoicePresenter::BuildFolderDialog("Folder", folder.path().toStdString()),
                TQtChoicePresenter::BuildFileDialog(QFileDialog::AcceptOpen, "Open", "", "",
                                                    folder.path().toStdString()),
            };
            for (const auto& dialog : dialogs) {
                SCOPED_TRACE(dialog->windowTitle().toStdString());
                const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                ASSERT_NE(list, nullptr);
                dialog->show();
                // Lets the dialog finish its layout; before that the widths are not the ones the
                // user sees.
                QCoreApplication::processEvents();
                // The header's length is the sum of its visible columns. If it is no more than the
                // viewport's width, there is nothing to scroll to.
                EXPECT_LE(list->header()->length(), list->viewport()->width());
                dialog->hide();
            }
        }
    }
}

// The program writes numbers with a decimal comma in both its languages, through a Polish
// default locale; the type of a file in the list follows the language the program speaks, not
// that locale (no "Nieznany typ" in an English dialog, no "Folder" in a Polish one).
TEST(QtChoicePresenterTest, FileDialogsNameTypesInTheProgramsLanguage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir here(folder.path());
    ASSERT_TRUE(here.mkdir(QStringLiteral("recordings")));
    QFile settings(here.filePath(QStringLiteral("car.ust")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("1234");
    settings.close();
    // A default-constructed `QLocale` is a copy of the current default, taken before the next call
    // changes it for the whole process.
    const QLocale before;
    const TScopeGuard restore([&before] { QLocale::setDefault(before); });
    UseDecimalCommaEverywhere();

    // Qt's own Polish texts, from where the program takes them.
    QTranslator polish;
    ASSERT_TRUE(polish.load(QStringLiteral("qt_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    // The language, whether Qt's Polish texts are installed for it, and the type expected for
    // car.ust and for the folder.
    const struct {
        const char* language;
        bool translated;
        const char* file;
        const char* folder;
    } languages[] = {{"English", false, "ust File", "Folder"}, {"Polish", true, "Plik ust", "Katalog"}};
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        if (language.translated) {
            QCoreApplication::installTranslator(&polish);
        }
        // Runs at the end of each pass, so the Polish texts do not reach a later test. In the
        // English pass nothing was installed and the removal has no effect.
        const TScopeGuard untranslated([&polish] { QCoreApplication::removeTranslator(&polish); });
        const auto dialog = TQtChoicePresenter::BuildFileDialog(QFileDialog::AcceptOpen, "Open", "", "",
                                                                folder.path().toStdString());
        const auto* files = dialog->findChild<QFileSystemModel*>();
        const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(files, nullptr);
        ASSERT_NE(list, nullptr);
        // Reads the type as the list shows it, from column 2 of the file model and through the
        // proxy if there is one.
        const auto typeOf = [&](const QString& name) {
            QModelIndex shown = files->index(here.filePath(name), 2);
            if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(list->model())) {
                shown = proxy->mapFromSource(shown);
            }
            return list->model()->data(shown).toString().toStdString();
        };
        EXPECT_EQ(typeOf(QStringLiteral("car.ust")), language.file);
        EXPECT_EQ(typeOf(QStringLiteral("recordings")), language.folder);
    }
}

} // namespace
