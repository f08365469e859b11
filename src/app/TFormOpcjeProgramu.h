#pragma once

#include "TGuiOpcjeProgramu.h"
#include "TLogicWindowShell.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TIlxVarkBitBtn;

/// The program-options window: the gas/petrol switch key, the map chart's display options
/// and its look. Shown without blocking the main window.
class TFormOpcjeProgramu : public TLogicWindowShell<TGuiOpcjeProgramu> {
public:
    explicit TFormOpcjeProgramu(QWidget* owner);

    /// Shows the window without blocking.
    void ShowWindow();

    QGroupBox* GroupBox2;
    QLabel* IlxVarkLabel1;
    QLineEdit* EditKlawiszPrzelaczeniaGazBenzyna;
    QGroupBox* GroupBoxMapa3D;
    QCheckBox* CheckBoxPozycjaNadKursoremMapy;
    QCheckBox* CheckBoxPozycjaPodKursoremMyszki;
    QCheckBox* CheckBoxPokarzLegende;
    QGroupBox* GroupBox1;
    QListWidget* ListaSkorek;
    TIlxVarkBitBtn* BitBtnOK;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// Return, wherever the focus is, closes the window as its default button does.
    void keyPressEvent(QKeyEvent* event) override;
    /// Every choice applies from its handler: a refresh of the closed window has nothing to do.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
};
