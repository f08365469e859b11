#pragma once

#include "TObdCodeTexts.h"
#include "TObdWindowShell.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class TIlxVarkBitBtn;

/// The OBD trouble-code window: the car's stored codes (left) and pending codes (right) with
/// their descriptions, read through the OBD adapter behind a controller of generation 4 or
/// later. It stays on top of the other windows and is shown without blocking; every showing
/// reads the codes again. From it the codes are cleared and the freeze frames opened. Every
/// description reads whole: a row is as high as its text needs, and the window can be made
/// larger than its design size.
class TFormBledyOBD : public TObdWindowShell {
public:
    explicit TFormBledyOBD(QWidget* owner);

    /// The freeze-frame window, handed over by the program: it takes this window's language
    /// and opens modally from the freeze-frame button. Unset parts do nothing, as when the
    /// program has no such window.
    struct TFreezeFrameWindow {
        std::function<void(const std::string& path)> setLanguageFileName;
        std::function<void()> showModal;
    };
    void SetFreezeFrameWindow(TFreezeFrameWindow window) { freezeFrames_ = std::move(window); }

    /// Loads the descriptions of the language (the file beside the language file), shows the
    /// codes on screen with them at once, and hands the path on to the freeze-frame window.
    void SetLanguageFileName(const std::string& path) override;
    /// Writes the codes into the grid, each with the source and its description, and lays
    /// the grid out so that every text shows whole.
    void ListCodes(QTableWidget* grid, const QString& source, const std::vector<std::string>& codes);

    /// Rows of each grid at least, empty below its codes.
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

    double Scale = 1.0;

    /// The descriptions of the current language.
    [[nodiscard]] const TObdCodeTexts& CodeTexts() const { return codeTexts_; }

    // Handlers of the window's buttons and timer.
    void ButtonRefreshClick() { ReadCodes(); }
    void ButtonKasujBledyClick();
    void ButtonRamkaZamrozonaClick();

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void OnShown() override { ReadCodes(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReadCodes() { StartRun(false); }
    /// Reads the codes, after clearing them when asked to.
    void StartRun(bool clearFirst);
    /// Blanks both grids and shows the magnifiers until the logic's run ends.
    void BeginWaiting();
    /// A run the logic did not start ends at once as a failed read.
    void EndWaitingFailed();
    void OnStoredCodes();
    void OnPendingCodes();
    void ShowCodes(QTableWidget* grid, QLabel* questionMark, bool read,
                   const std::vector<std::string>& codes);
    void SetButtonsEnabled(bool enabled);
    [[nodiscard]] QStringList Headers() const;
    /// The description of the code in the current language, or the words that it has none.
    [[nodiscard]] QString DescriptionOf(const std::string& code) const;
    /// Places the headings, grids and buttons in the window's present size.
    void LayOut();
    /// The columns' widths and the rows' heights of a grid, for the texts it holds.
    void LayOutGrid(QTableWidget* grid);

    TFreezeFrameWindow freezeFrames_;
    int StoredGridWidth = 0;
    int PendingGridWidth = 0;
    TObdCodeTexts codeTexts_;
};
