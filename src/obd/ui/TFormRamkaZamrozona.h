#pragma once

#include "TObdWindowShell.h"

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

/// The OBD freeze-frame window: every parameter (PID) of every freeze frame that the car's
/// engine control unit stored, one grid row each, read through the OBD adapter behind a
/// controller of generation 4 or later each time the window is shown. Shown modally from the
/// trouble-code window.
class TFormRamkaZamrozona : public TObdWindowShell {
public:
    explicit TFormRamkaZamrozona(QWidget* owner);

    /// Keeps the file-name part of the language file: it chooses the language of the names.
    void SetLanguageFileName(const std::string& path) override;

    QLabel* Label1;
    QTableWidget* StringGridParametry;
    QLabel* ImageLupka;
    QLabel* ZnakZapytania;
    QPushButton* ButtonExit;

    std::string LanguageFileName;

    /// Cancels a running read and closes the window.
    void ButtonExitClick() { close(); }

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void OnShown() override { ReadFreezeFrames(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void ReadFreezeFrames();
    void BeginWaiting();
    void OnFreezeFramesRead();
    /// A read the logic did not start, or one of a model bound away, ends as failed.
    void EndWaitingFailed();
    [[nodiscard]] QStringList Headers() const;
};
