#pragma once

#include "TAVirtualVarkParamHandler.h"
#include "TIlxVarkLangTranslator.h"
#include "TProgramWindow.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTabBar;
class TAVirtualVark;
class TFrameKorekcjaOdCisnienia;
class TFrameKorekcjaOdObrotow;
class TFrameKorekcjaOdTemperatury;
class TFrameOscyloskop;
class TFrameRejestrator;
class TFrameStanSamochoduPanel;
class TFrameTabParametryZemo;
class TFrameWykresMap;
class TGuiPanelStatusVarkVer;
class TGuiPortMenu;
class TFrameBledy;
class TGuiLanguageMenu;
class TGuiStatusPolaczenia;
class TIlxVarkBitBtn;
class TIlxVarkPanel;
class TIlxVirtualVarkSource;
class TKontrolerVark_v2;
class TPageControl;
class TPanel;
class TVark_v2;

/// The program's main window: five pages (parameters, auto-calibration, errors, maps with
/// their sub-tabs, data recorder), the command column, the status bar and the main menu. It
/// creates the frames of its pages and the logic of the port menu and the status bar; the
/// brand controller binds and refreshes the frames, the window only its own controls and the
/// logic it created.
///
/// Page changes obey the dynamic property "AllowPageChange" (the brand controller clears it
/// while the main controls are locked): a click, a menu command and the map's show request
/// then leave the page as it is.
class TFormMain : public QMainWindow, public TProgramWindow {
public:
    /// What a sub-tab of the maps page shows, one per sub-tab in tab order.
    enum ETabControlMapyType : std::uint8_t {
        tcmMapa = 0,
        tcmOdchylka = 1,
        tcmKorekcjaOdTemperatury = 2,
        tcmKorekcjaOdObrotow = 3,
        tcmKorekcjaOdCisnienia = 4
    };

    /// The window colour (red 165, green 201, blue 218).
    static QColor WindowColour() { return {165, 201, 218}; }

    /// With `hiddenFramesLater`, only what shows at first is built (the parameters page, the
    /// indicator column, the status bar): the frames of the other pages wait for
    /// `CreateHiddenFrames`, which a page's first showing or a request for one of them runs
    /// if nothing ran it before.
    explicit TFormMain(QWidget* parent = nullptr, bool hiddenFramesLater = false);
    ~TFormMain() override;
    TFormMain(const TFormMain&) = delete;
    TFormMain& operator=(const TFormMain&) = delete;

    // The brand controller's calls.
    [[nodiscard]] QWidget* Widget() override { return this; }
    using TProgramWindow::SetVirtualVark;
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) override;
    void Process() override;
    /// Besides its controls, its refresh only colours the adaptation button after a counted
    /// change.
    [[nodiscard]] bool IsRestingSeen() const override;
    void SetLanguageFileName(const std::string& path) override { LangTranslator.SetLanguageFileName(path); }
    void LoadSettings(TCustomIniFile& ini) override;
    void SaveSettings(TCustomIniFile& ini) override;

    [[nodiscard]] bool AllowPageChange() const;
    [[nodiscard]] const std::vector<ETabControlMapyType>& MapTabKinds() const { return mapTabKinds_; }

    /// Switches the page as the program does it: refused while page changes are not allowed,
    /// otherwise the page is shown and the oscilloscope moved as for a click.
    bool SelectPage(QWidget* page);
    /// The colour of a page button: the errors page olive with messages, red with current
    /// errors (red wins), every other the window colour.
    [[nodiscard]] QColor PageTabColour(int index) const;
    /// Where the errors page's two states come from (the errors tab's logic); without them
    /// the errors page keeps the window colour.
    void SetErrorsState(std::function<bool()> hasMessages, std::function<bool()> hasCurrentErrors);
    /// The errors state changed: the page buttons are drawn again.
    void RepaintPageTabs();
    /// Builds the frames of the pages not shown at first (the oscilloscope, the calibration,
    /// errors, maps and recorder pages), once.
    void CreateHiddenFrames();
    [[nodiscard]] bool HiddenFramesBuilt() const;
    /// Gives the program's built windows the main window's colour (done at every showing).
    void RecolourProgramWindows();
    /// Colours the panels, frames, group boxes and labels among the container's children,
    /// and the brush of its page controls.
    static void RecolourChildren(QWidget* container, const QColor& colour);

    // Handlers.
    void FormShow();
    void PageControl1Change();
    void TabControlMapyChange();
    void OnMapShowRequest(void* sender = nullptr);
    void ButtonInfoClick();
    void ButtonAutoAdaptacjaClick();
    void MainMenuAutopowiadamianieClick();
    void MainMenuAktualizacjaVarkClick();
    void MainMenuAktualizacjaAdapteraOBDClick();
    void MainMenuOpcjeClick();
    void MainMenuDokumentacjaClick();
    void MainMenuInformacjaosterownikuClick();
    void MainMenuProgramieClick();

    // Controls, named as the brand controller and the other windows look for them.
    QFrame* Panel11;
    QFrame* PanelLewy;
    QFrame* PanelWskazniki;
    QFrame* PanelCentralka;
    TPageControl* PageControl1;
    QWidget* TabParametry;
    QWidget* TabAutoKalibracja;
    QWidget* TabBledy;
    QWidget* TabMapa;
    QWidget* TabRejestrator;
    QFrame* Panel2;
    QFrame* Panel3;
    QFrame* Panel4;
    QFrame* Panel5;
    QTabBar* TabControlMapy;
    QFrame* Panel6;
    QSplitter* SplitterMapyIOsc;
    QFrame* Panel9;
    QPushButton* ButtonInfo;
    TIlxVarkBitBtn* ButtonAutoAdaptacja;
    QFrame* Panel10;
    QLabel* Image1;
    TIlxVarkBitBtn* ButtonOdczytUstawien;
    TIlxVarkBitBtn* ButtonZapisUstawien;
    TIlxVarkBitBtn* ButtonUstawieniaFabryczne;
    QFrame* Panel7;
    TIlxVarkPanel* PanelStatus1;
    TPanel* PanelStatus4;
    TPanel* PanelStatus2;
    TPanel* PanelStatus3;

    QMenuBar* MainMenu;
    QMenu* MainMenuPort;
    QAction* MainMenuAutoWyszukiwanie;
    QAction* MainMenuPolacz;
    QAction* MainMenuRozlacz;
    QMenu* MainMenuOkno;
    QAction* MainMenuParametry;
    QAction* MainMenuAutoKalibracja;
    QAction* MainMenuBledy;
    QAction* MainMenuMapa;
    QAction* MainMenuRejestrator;
    /// Filled by the language menu's logic.
    QMenu* MainMenuJezyk;
    QMenu* MainMenuAktualizacja;
    QAction* MainMenuAutopowiadamianie;
    QAction* MainMenuAktualizacjaVark;
    QAction* MainMenuAktualizacjaAdapteraOBD;
    QAction* MainMenuOpcje;
    QAction* MainMenuDokumentacja;
    QMenu* MainMenuHelp;
    QAction* MainMenuInformacjaosterowniku;
    QAction* MainMenuProgramie;

    TIlxVarkLangTranslator LangTranslator;
    TIlxVirtualVarkSource* IlxVirtualVarkSource1;

    // The frames the window created (null where the frame has gone).
    [[nodiscard]] TFrameOscyloskop* Oscilloscope() const;
    [[nodiscard]] TFrameWykresMap* MapChart() const;
    [[nodiscard]] TFrameKorekcjaOdTemperatury* TemperatureCorrection() const;
    [[nodiscard]] TFrameKorekcjaOdObrotow* RpmCorrection() const;
    [[nodiscard]] TFrameKorekcjaOdCisnienia* PressureCorrection() const;
    [[nodiscard]] TFrameRejestrator* Recorder() const;
    [[nodiscard]] TFrameTabParametryZemo* ParametersTab() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenu();
    QWidget* BuildPages();
    QWidget* BuildCommandColumn();
    QFrame* BuildStatusBar();
    void CreateFrames();
    void CreateShownFrames();
    void CreateOscilloscope();
    void CreateParametersTab();
    void CreateHiddenPages();
    void CreateIndicatorColumn();
    void CreateErrorsTab();
    void HookMapChart();
    /// `PanelStatus3` shows what the recorder tab says keeps its drive busy, or nothing.
    void ShowRecorderNotice();
    /// The hidden pages' frames are built before one of them is handed out.
    void EnsureHiddenFrames() const;
    void TranslateMenu();
    void RebuildMapTabs();
    void OnPageChanged(int index);
    void OnMapTabChanged(int index);
    /// Selects the sub-tab without running its change handler.
    void SelectMapTabQuietly(int index);
    [[nodiscard]] TKontrolerVark_v2* Logic() const;
    [[nodiscard]] QWidget* MapTabsArea() const { return mapTabsArea_; }

    std::shared_ptr<TAVirtualVark> model_;
    TVark_v2* vark_ = nullptr;
    /// The adaptation's parameters were unchanged when the count of changes stood here.
    TParamChangeMark adaptationUnchanged_;
    std::vector<ETabControlMapyType> mapTabKinds_;
    /// The sub-tab selected before the current change.
    int mapTabTag_ = 0;
    int currentPage_ = 0;
    /// The maps page was on screen, so its split has a height of its own.
    bool mapPageShown_ = false;
    int loadedSplitterPosition_ = -1;
    QWidget* mapTabsArea_ = nullptr;
    bool hiddenFramesLater_ = false;
    bool hiddenFramesBuilt_ = false;
    std::function<bool()> errorsHaveMessages_;
    std::function<bool()> errorsHaveCurrentErrors_;

    QPointer<TFrameOscyloskop> oscilloscope_;
    QPointer<TFrameWykresMap> mapChart_;
    QPointer<TFrameKorekcjaOdTemperatury> temperature_;
    QPointer<TFrameKorekcjaOdObrotow> rpm_;
    QPointer<TFrameKorekcjaOdCisnienia> pressure_;
    QPointer<TFrameRejestrator> recorder_;
    QPointer<TFrameBledy> errors_;
    QPointer<TFrameStanSamochoduPanel> carState_;
    QPointer<TFrameTabParametryZemo> parameters_;

    std::shared_ptr<TGuiPortMenu> portMenu_;
    std::unique_ptr<TGuiLanguageMenu> languageMenu_;
    std::shared_ptr<TGuiPanelStatusVarkVer> versionPanel_;
    std::shared_ptr<TGuiStatusPolaczenia> connectionStatus_;
};
