#pragma once

#include "TGuiFrameParametry.h"
#include "TLogicWindowShell.h"

#include <QColor>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QFrame;
class QPainter;
class QPushButton;
class QRect;
class QLabel;
class QTabWidget;
class TIlxVarkBitBtn;
class TIlxVarkCheckBox;
class TIlxVarkComboBox_2wer;
class TIlxVarkGroupBox;
class TIlxVarkLabel;
class TIlxVarkPanel;
class TIlxVarkRXSpinEdit;

/// The parameters tab of this edition: three pages of settings (the car, the gas controller,
/// advanced), each row a panel with its label and bound control, shown only where the model
/// has the row's parameter. Its logic handles the options that need more than one control and
/// the main window's three settings-file buttons.
class TFrameTabParametryZemo : public TLogicWindowShell<TGuiFrameParametry> {
public:
    /// The frame's colour (VCL colour 14338469).
    static QColor FrameColour() { return {165, 201, 218}; }

    explicit TFrameTabParametryZemo(QWidget* owner);

    /// The main window's read, save and factory-settings buttons, whose clicks the logic takes.
    void SetSettingsButtons(QPushButton* read, QPushButton* save, QPushButton* factory);
    /// Paints one page button: the frame's colour, the page's text colour, its caption centred.
    void PageControl1DrawTab(QPainter& painter, int index, const QRect& rect) const;
    /// The text colour of a page's button.
    [[nodiscard]] QColor PageTextColour(int index) const;

    void ButtonWskaznikPoziomuGazuClick();
    void ButtonKorekcjeWtrClick();

    QTabWidget* PageControl1;
    /// Above the pages while the settings they show were not read from the controller.
    QLabel* LabelUstawieniaNieOdczytane;
    QWidget* TabParametrySamochodu;
    QWidget* TabUstSterownikaGazu;
    QWidget* TabZaawansowane;

    TIlxVarkPanel* PanelLiczbaCylNaCewke;
    TIlxVarkPanel* PanelLiczbaImpulsowNaObrot;
    TIlxVarkPanel* PanelSygnalObrotow;
    TIlxVarkComboBox_2wer* ComboBoxSygnalObrotow;
    TIlxVarkPanel* PanelFiltrSilnika;
    TIlxVarkPanel* PanelTypLambdy;
    TIlxVarkComboBox_2wer* ComboBoxLambdaType;
    TIlxVarkPanel* PanelTypWtrysku;
    TIlxVarkPanel* PanelTypSterWtrysku;
    TIlxVarkPanel* PanelCieplyStart;
    TIlxVarkPanel* PanelMaxObciazenieNaGazie;
    TIlxVarkComboBox_2wer* ComboBoxRodzajWtr;
    TIlxVarkPanel* PanelPodgrzewanieWtr;
    TIlxVarkPanel* PanelObcinanieDotryskow;
    TIlxVarkBitBtn* ButtonKorekcjeWtr;
    TIlxVarkBitBtn* ButtonWskaznikPoziomuGazu;

    TIlxVarkGroupBox* IlxVarkGroupBox14;
    QCheckBox* CheckBoxDopuszczalneUruchomieniaAwaryjne;
    TIlxVarkRXSpinEdit* RXSpinEditDopuszczalneUruchomieniaAwaryjne;
    TIlxVarkBitBtn* ButtonKasujWykonaneUruchAwaryjne;
    TIlxVarkGroupBox* IlxVarkGroupBox13;
    QCheckBox* CheckBoxOproznianieCisnienia;
    TIlxVarkRXSpinEdit* RXSpinEditOproznianieCisnienia_Prog;
    TIlxVarkRXSpinEdit* RXSpinEditOproznianieCisnienia_Intensywnosc;
    TIlxVarkGroupBox* PanelZubozanie;
    QCheckBox* CheckBoxZubozanie;
    TIlxVarkRXSpinEdit* RXSpinEditZubozanie_MaxCzasWtr;
    TIlxVarkCheckBox* CheckBoxZubozanie_ProgTempRed;
    TIlxVarkRXSpinEdit* RXSpinEditZubozanie_ProgTempRed;
    TIlxVarkPanel* PanelZubozanie_MaxObroty;
    TIlxVarkRXSpinEdit* RXSpinEditZubozanie_MaxObroty;
    TIlxVarkPanel* PanelZubozanieMazda;
    TIlxVarkPanel* PanelWylaczajElektrozawor;
    TIlxVarkPanel* PanelEmulacjaSondyLambda;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    [[nodiscard]] bool CanRestSeen() const override { return GetGuiLogic().CanRestSeen(); }

private:
    void BuildCarPage();
    void BuildGasControllerPage();
    void BuildAdvancedPage();
    /// A row: a panel 22 pixels high with its label; the bound controls follow in its layout.
    TIlxVarkPanel* Row(QWidget* parent, const char* name, const char* key, const char* caption,
                       const char* hint = nullptr, int hideWithout = 0, const char* unit = nullptr);
    TIlxVarkGroupBox* Group(QWidget* parent, const char* name, const char* key, const char* caption,
                            int hideWithout = 0);
    TIlxVarkRXSpinEdit* Spin(TIlxVarkPanel* row, const char* name, int number);
    TIlxVarkComboBox_2wer* Combo(TIlxVarkPanel* row, const char* name, int number);
    /// The option text and the check box of a one-bit setting.
    TIlxVarkCheckBox* TextAndCheck(TIlxVarkPanel* row, int number);

    /// The labels that carry a unit after their translated caption, in the order they get it.
    std::vector<std::pair<TIlxVarkLabel*, std::string>> unitLabels_;
};
