#pragma once

#include "TGuiLogic.h"

#include <QString>

#include <memory>

class QChar;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TAVirtualVarkScalarParam;
class TProgramWindow;

/// The logic of the service-interval window: a distance to the next service and the
/// kilometres driven per hour give the hours still to run on gas; added to the gas time
/// already run they make the service time that the controller reminds of.
class TGuiUstawCzas : public TGuiLogic {
public:
    /// The result of the last recomputation.
    struct TResult {
        bool valid = false;
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
    };

    TGuiUstawCzas() = default;
    TGuiUstawCzas(const TGuiUstawCzas&) = delete;
    TGuiUstawCzas& operator=(const TGuiUstawCzas&) = delete;

    /// Installs the handlers; called once by the form.
    void SetControls(TProgramWindow* form, QComboBox* distance, QWidget* applyButton, QLineEdit* kmPerHour);
    void SetLabels(QLabel* hours, QLabel* minutes, QLabel* seconds);

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    /// Shows the window modally; returns when it is closed.
    int ShowModal();

    void Recompute();
    void OnFormShow();
    void OnApplyClick();
    /// Key filters of the two fields: only digits and backspace pass; a discarded key is
    /// set to 0.
    void OnComboKeyPress(QChar& key);
    void OnKmPerHourKeyPress(QChar& key);

    [[nodiscard]] const TResult& GetResult() const { return result_; }

private:
    void ClearResult();
    void ShowResult();

    TProgramWindow* form_ = nullptr;
    QComboBox* distance_ = nullptr;
    QLineEdit* kmPerHour_ = nullptr;
    QLabel* labelH_ = nullptr;
    QLabel* labelM_ = nullptr;
    QLabel* labelS_ = nullptr;
    TAVirtualVarkScalarParam* serviceTime_ = nullptr;
    TAVirtualVarkScalarParam* gasTime_ = nullptr;
    TAVirtualVarkScalarParam* serviceOn_ = nullptr;
    TResult result_;
    QString noServiceText_;
};
