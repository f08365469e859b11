#pragma once

#include "TGuiFrameParametry.h"
#include "TLogicWindowShell.h"

#include <QColor>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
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

    /// With `hiddenPagesLater` only the first page is built; the other two are built when one
    /// of them is first chosen or `BuildHiddenPages` is called, and then bound as the first.
    explicit TFrameTabParametryZemo(QWidget* owner, bool hiddenPagesLater = false);

    /// Builds the pages not built yet; a frame already bound is bound again to its model.
    void BuildHiddenPages();
    [[nodiscard]] bool HiddenPagesBuilt() const;

    /// The main window's read, save and factory-settings buttons, whose clicks the logic takes.
    void SetSettingsButtons(QPushButton* read, QPushButton* save, QPushButton* factory);
    /// Paints one page button: the frame's colour, the page's text colour, its caption centred.
    void PageControl1DrawTab(QPainter& painter, int index, const QRect& rect) const;
    /// The text colour of a page's button.
    [[nodiscard]] QColor PageTextColour(int index) const;

    void ButtonWskaznikPoziomuGazuClick();
    void ButtonKorekcjeWtrClick();

    QTabWidget* PageControl1 = nullptr;
    /// Above the pages while the settings they show were not read from the controller.
    QLabel* LabelUstawieniaNieOdczytane = nullptr;
    QWidget* TabParametrySamochodu = nullptr;
    QWidget* TabUstSterownikaGazu = nullptr;
    QWidget* TabZaawansowane = nullptr;

    TIlxVarkPanel* PanelLiczbaCylNaCewke = nullptr;
    TIlxVarkPanel* PanelLiczbaImpulsowNaObrot = nullptr;
    TIlxVarkPanel* PanelSygnalObrotow = nullptr;
    TIlxVarkComboBox_2wer* ComboBoxSygnalObrotow = nullptr;
    TIlxVarkPanel* PanelFiltrSilnika = nullptr;
    TIlxVarkPanel* PanelTypLambdy = nullptr;
    TIlxVarkComboBox_2wer* ComboBoxLambdaType = nullptr;
    TIlxVarkPanel* PanelTypWtrysku = nullptr;
    TIlxVarkPanel* PanelTypSterWtrysku = nullptr;
    TIlxVarkPanel* PanelCieplyStart = nullptr;
    TIlxVarkPanel* PanelMaxObciazenieNaGazie = nullptr;
    TIlxVarkComboBox_2wer* ComboBoxRodzajWtr = nullptr;
    TIlxVarkPanel* PanelPodgrzewanieWtr = nullptr;
    TIlxVarkPanel* PanelObcinanieDotryskow = nullptr;
    TIlxVarkBitBtn* ButtonKorekcjeWtr = nullptr;
    TIlxVarkBitBtn* ButtonWskaznikPoziomuGazu = nullptr;

    TIlxVarkGroupBox* IlxVarkGroupBox14 = nullptr;
    QCheckBox* CheckBoxDopuszczalneUruchomieniaAwaryjne = nullptr;
    TIlxVarkRXSpinEdit* RXSpinEditDopuszczalneUruchomieniaAwaryjne = nullptr;
    TIlxVarkBitBtn* ButtonKasujWykonaneUruchAwaryjne = nullptr;
    TIlxVarkGroupBox* IlxVarkGroupBox13 = nullptr;
    QCheckBox* CheckBoxOproznianieCisnienia = nullptr;
    TIlxVarkRXSpinEdit* RXSpinEditOproznianieCisnienia_Prog = nullptr;
    TIlxVarkRXSpinEdit* RXSpinEditOproznianieCisnienia_Intensywnosc = nullptr;
    TIlxVarkGroupBox* PanelZubozanie = nullptr;
    QCheckBox* CheckBoxZubozanie = nullptr;
    TIlxVarkRXSpinEdit* RXSpinEditZubozanie_MaxCzasWtr = nullptr;
    TIlxVarkCheckBox* CheckBoxZubozanie_ProgTempRed = nullptr;
    TIlxVarkRXSpinEdit* RXSpinEditZubozanie_ProgTempRed = nullptr;
    TIlxVarkPanel* PanelZubozanie_MaxObroty = nullptr;
    TIlxVarkRXSpinEdit* RXSpinEditZubozanie_MaxObroty = nullptr;
    TIlxVarkPanel* PanelZubozanieMazda = nullptr;
    TIlxVarkPanel* PanelWylaczajElektrozawor = nullptr;
    TIlxVarkPanel* PanelEmulacjaSondyLambda = nullptr;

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

    /// Hands the logic the controls built so far.
    void HandControlsToLogic();

    /// The labels that carry a unit after their translated caption, in the order they get it.
    std::vector<std::pair<TIlxVarkLabel*, std::string>> unitLabels_;
    bool hiddenPagesBuilt_ = false;
    /// The first page's lists, while the other pages wait: they follow their options' width
    /// once those are built (see `Combo`).
    std::vector<QComboBox*> listsToFollowContents_;
    bool controlsHanded_ = false;
    bool bound_ = false;
};
