#pragma once

#include "TGuiAutoAdaptacja.h"
#include "TLogicWindowShell.h"
#include "TSeriaOscyloskopu.h"

#include <map>
#include <memory>
#include <string>

class QRadioButton;

/// The auto-adaptation window, shown without blocking. Its two adaptation choices are shown
/// only in editions that have the windows they lead to. While the oscilloscope shows a
/// recording the window shows the recording's values.
class TFormAutoAdaptacja : public TLogicWindowShell<TGuiAutoAdaptacja> {
public:
    explicit TFormAutoAdaptacja(QWidget* owner);
    ~TFormAutoAdaptacja() override;
    TFormAutoAdaptacja(const TFormAutoAdaptacja&) = delete;
    TFormAutoAdaptacja& operator=(const TFormAutoAdaptacja&) = delete;

    /// Binds to the model; while a recording is shown the recording's model stays bound.
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model) override;
    /// Shows the window without blocking, in its normal state.
    void ShowNormal();
    /// The window's translator and those of its child windows take the language file.
    void SetLanguageFileName(const std::string& path) override;

    /// The oscilloscope shows a recording: the window shows its values, following the cursor.
    void OnFileShown();
    /// Live data again: the window returns to the application's model.
    void OnFileClosed();

    QRadioButton* RadioButtonAdaptacjaOBD;
    QRadioButton* RadioButtonAdaptacjaUVO2;

private:
    void RedrawAtCursor() { Process(); }

    /// The oscilloscope's series the legend items show, hide and colour, by series name.
    struct TLegendSeries {
        std::shared_ptr<TGuiOscyloskop> oscilloscope;
        std::unique_ptr<TSeriaOscyloskopu> series;
    };
    TSeriaWykresu* FindSeries(const std::string& name);

    std::map<std::string, TLegendSeries> legendSeries_;
    bool recordingBound_ = false;
    bool oscilloscopeHooked_ = false;
};
