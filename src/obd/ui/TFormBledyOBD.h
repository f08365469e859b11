#pragma once

#include "TObdCodeTexts.h"
#include "TProgramWindowShell.h"

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class TIlxVarkBitBtn;
class TKontrolerVark_v4;
class TVark_v4;

/// The OBD trouble-code window: the car's stored codes (left) and pending codes (right) with
/// their descriptions, read through the OBD adapter behind a controller of generation 4 or
/// later. It stays on top of the other windows and is shown without blocking; every showing
/// reads the codes again. From it the codes are cleared and the freeze frames opened.
class TFormBledyOBD : public TProgramWindowShell {
public:
    explicit TFormBledyOBD(QWidget* owner);
    ~TFormBledyOBD() override;
    TFormBledyOBD(const TFormBledyOBD&) = delete;
    TFormBledyOBD& operator=(const TFormBledyOBD&) = delete;

    /// Loads the descriptions of the language (the file beside the language file) and hands
    /// the path on to the freeze-frame window.
    void SetLanguageFileName(const std::string& path) override;

    /// Codes per grid visible without scrolling.
    static constexpr int kVisibleCodes = 14;

    QLabel* Label1;
    QLabel* Label2;
    QTableWidget* StringGridBledyZarejestrowane;
    QTableWidget* StringGridBledyOczekujace;
    QLabel* ImageLupkaBledyZarejestrowane;
    QLabel* ImageLupkaBledyOczekujace;
    QLabel* ZnakZapytania1;
    QLabel* ZnakZapytania2;
    TIlxVarkBitBtn* ButtonKasujBledy;
    TIlxVarkBitBtn* ButtonRamkaZamrozona;
    QPushButton* ButtonRefresh;
    QPushButton* ButtonExit;
    QTimer* TimerAnimate;

    /// The magnifier's path, in grid coordinates.
    std::vector<int> AnimationLeft;
    std::vector<int> AnimationTop;
    int AnimationStep = 0;
    double Scale = 1.0;

    /// The descriptions of the current language.
    [[nodiscard]] const TObdCodeTexts& CodeTexts() const { return codeTexts_; }

    // Handlers of the window's buttons and timer.
    void ButtonRefreshClick() { ReadCodes(); }
    void ButtonKasujBledyClick();
    void ButtonRamkaZamrozonaClick();
    void TimerAnimateTimer();

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ReadCodes();
    void ClearCodes();
    /// Blanks both grids and shows the magnifiers until the logic's run ends.
    void BeginWaiting();
    /// A run the logic did not start ends at once as a failed read.
    void EndWaitingFailed();
    void OnStoredCodes();
    void OnPendingCodes();
    void ShowCodes(QTableWidget* grid, QLabel* questionMark, bool read, const std::vector<std::string>& codes);
    void SetButtonsEnabled(bool enabled);
    [[nodiscard]] TKontrolerVark_v4* Logic() const;
    void Unsubscribe();
    [[nodiscard]] QStringList Headers() const;

    std::shared_ptr<TAVirtualVark> Model;
    TVark_v4* ModelV4 = nullptr;
    int StoredGridWidth = 0;
    int PendingGridWidth = 0;
    TObdCodeTexts codeTexts_;
    bool centred_ = false;
    bool waiting_ = false;
};
