#pragma once

#include "TProgramWindowShell.h"

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class TKontrolerVark_v4;
class TVark_v4;

/// The OBD freeze-frame window: every parameter (PID) of every freeze frame that the car's
/// engine control unit stored, one grid row each, read through the OBD adapter behind a
/// controller of generation 4 or later each time the window is shown. Shown modally from the
/// trouble-code window.
class TFormRamkaZamrozona : public TProgramWindowShell {
public:
    explicit TFormRamkaZamrozona(QWidget* owner);
    ~TFormRamkaZamrozona() override;
    TFormRamkaZamrozona(const TFormRamkaZamrozona&) = delete;
    TFormRamkaZamrozona& operator=(const TFormRamkaZamrozona&) = delete;

    /// Keeps the file-name part of the language file: it chooses the language of the names.
    void SetLanguageFileName(const std::string& path) override;

    QLabel* Label1;
    QTableWidget* StringGridParametry;
    QLabel* ImageLupka;
    QLabel* ZnakZapytania;
    QPushButton* ButtonExit;
    QTimer* TimerAnimate;

    std::vector<int> AnimationLeft;
    std::vector<int> AnimationTop;
    int AnimationStep = 0;
    std::string LanguageFileName;

    /// Cancels a running read and closes the window.
    void ButtonExitClick() { close(); }
    void TimerAnimateTimer();

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ReadFreezeFrames();
    void BeginWaiting();
    void OnFreezeFramesRead();
    /// A read the logic did not start, or one of a model bound away, ends as failed.
    void EndWaitingFailed();
    [[nodiscard]] TKontrolerVark_v4* Logic() const;
    void Unsubscribe();
    [[nodiscard]] QStringList Headers() const;

    std::shared_ptr<TAVirtualVark> Model;
    TVark_v4* ModelV4 = nullptr;
    bool centred_ = false;
    bool waiting_ = false;
};
