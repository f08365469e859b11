#pragma once

#include "TProgramWindowShell.h"
#include "TVCLControlWrapper.h"

#include <QColor>

#include <string>

class QFrame;
class QLabel;
class TIlxVarkLabel;

/// The modal window about the program: the brand, the program's version, the edition's
/// contact lines and its web address, which opens in the user's browser when clicked.
class TFormAboutBox : public TProgramWindowShell {
public:
    static constexpr int kClientWidth = 487;
    static constexpr int kClientHeight = 300;
    /// The box's colour (red 221, green 238, blue 255).
    static QColor BoxColour() { return {221, 238, 255}; }

    explicit TFormAboutBox(QWidget* owner);

    /// The address the web label shows, which the program's messages quote.
    [[nodiscard]] std::string GetWebAddress() const;
    /// Opens the web address with the desktop's handler of its scheme; nothing else runs it.
    void LabelWWWClick();

    QFrame* Bevel1;
    QLabel* Label1;
    TIlxVarkLabel* IlxVarkLabel1;
    QLabel* LabelExeVersion;
    QLabel* Label3;
    QLabel* LabelWWW;
    QFrame* Panel1;
    QLabel* Image1;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// Captions only: nothing to do while it is closed.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }

private:
    TVCLControlWrapper webLabel_;
};
