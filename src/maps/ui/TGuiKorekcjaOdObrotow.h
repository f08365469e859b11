#pragma once

#include "LivePace.h"
#include "TColorHls.h"
#include "TGuiLogic.h"
#include "TSettingsRegistration.h"

#include <QFont>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TCustomIniFile;
class QTableWidget;
class QWidget;
class TAVirtualVarkParamHandler;
class TAVirtualVarkScalarParam;
class TEditableMap_v2;
class TLiveValueWatch;
class TVark_v2;
class TVark_v7;

/// The rpm-correction grid: a coloured table of the map chart's correction map (the same
/// `TEditableMap_v2`, so the grid, the chart and parameter 1210 stay in step), its axes, the
/// live operating point, the deviation view and its editing (keys, clipboard, axis points,
/// the auto-adaptation lock menu, clearing). It never writes 1210 itself: the map chart does.
class TGuiKorekcjaOdObrotow : public TGuiLogic {
public:
    /// A rectangle of grid cells (columns Left..Right, rows Top..Bottom).
    struct TGridRect {
        int Left;
        int Top;
        int Right;
        int Bottom;
    };

    TGuiKorekcjaOdObrotow();
    ~TGuiKorekcjaOdObrotow() override;

    void SetControls(QWidget* frame, QTableWidget* grid, QCheckBox* neighbours, QCheckBox* showValues,
                     QPushButton* clear);
    /// The map chart's rpm correction map, which the grid edits along with the chart; taken
    /// at every bind, and the chart stays while the grid holds its map.
    using TCorrectionMapSource = std::function<std::shared_ptr<TEditableMap_v2>()>;
    void SetCorrectionMap(TCorrectionMapSource source) { correctionMap_ = std::move(source); }
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;
    /// The controller's axes and lock map have no news (the axis editor and the lock menu work
    /// from them): the grid's refresh can wait until it is seen.
    [[nodiscard]] bool CanRestUnseen() const;
    /// After refreshes left out: the live operating point is placed anew.
    void EndRest() {
        cursorPace_.Drawn();
        UpdateCursor();
    }
    void SaveSettings(TCustomIniFile& ini);
    void LoadSettings(TCustomIniFile& ini);
    void OnControllerConnected(void* sender);

    void ReadInjectionTimeAxis();
    void ReadRpmAxis();
    void UpdateCursor();
    void OnMapOutputChanged(void* sender);
    void OnFrameResize();
    void RedrawGrid();

    /// Qt key codes; true when the key was used (the grid does not see it then).
    bool OnGridKeyDown(int key, bool shift, bool ctrl);
    /// A press on grid cell (c, r); true when it was used (the grid does not see it then).
    bool OnGridMouseDown(int c, int r, bool rightButton, QPoint globalPosition);
    void ShowAxisEditor(int column, int row);
    /// With `byLeaving` the edit is written only when its value changed.
    void CommitAxisEditor(bool byLeaving);
    void OnTurnOnAutoAdaptacjeClick();
    void OnTurnOffAutoAdaptacjeClick();
    void OnClearMapClick();
    void Copy();
    void Paste();
    /// The Home key of the application's own key events (the deviation view).
    void SetHomeKeyDown(bool down) { homeDown_ = down; }

    [[nodiscard]] TGridRect Selection() const;
    void SetSelection(const TGridRect& rect);
    [[nodiscard]] int CursorColumn() const { return cursorColumn_; }
    [[nodiscard]] int CursorRow() const { return cursorRow_; }
    [[nodiscard]] TColor CellColour(int c, int r) const;
    [[nodiscard]] bool IsLocked(int c, int r) const;
    [[nodiscard]] bool HasLockMap() const { return ParLockMap != nullptr; }
    [[nodiscard]] bool DeviationHeld() const { return deviationHeld_; }
    [[nodiscard]] bool DeviationSeen() const { return deviationSeen_; }
    [[nodiscard]] double Deviation() const { return deviation_; }
    [[nodiscard]] const std::vector<TColor>& Palette() const { return palette_; }
    /// The font of the axis labels: the grid's own where its numbers leave room for them,
    /// else a small one that the widest labels fit.
    [[nodiscard]] const QFont& HeaderFont() const { return headerFont_; }
    [[nodiscard]] bool ShowsValues() const;
    [[nodiscard]] QLineEdit* AxisEditor() const { return axisEditor_; }
    [[nodiscard]] QMenu* LockMenu() const { return lockMenu_; }
    [[nodiscard]] QAction* TurnOnItem() const { return turnOnItem_; }
    [[nodiscard]] QAction* TurnOffItem() const { return turnOffItem_; }
    [[nodiscard]] const std::vector<double>& InjectionTimeAxis() const { return injectionTimeAxis_; }
    [[nodiscard]] const std::vector<double>& RpmAxis() const { return rpmAxis_; }

private:
    void BuildExtraControls();
    void SetCellText(int c, int r, const QString& text);
    [[nodiscard]] QString CellText(int c, int r) const;
    void SelectionEdit(void (*edit)(TEditableMap_v2&, double), double step);
    void SelectMapRange(const TGridRect& rect);
    void SetLockFlags(unsigned char flag);
    void RedrawCell(int c, int r);
    void WriteInjectionTimeAxis();
    void WriteRpmAxis();
    void ShowError(const QString& text);

    bool initialised_ = false;
    TVark_v2* modelV2_ = nullptr;
    TVark_v7* modelV7_ = nullptr;
    TAVirtualVarkScalarParam* ParInjectionTime = nullptr;
    TAVirtualVarkScalarParam* ParSpeed = nullptr;
    TAVirtualVarkScalarParam* ParGasValve = nullptr;
    int cursorColumn_ = 0;
    int cursorRow_ = 0;
    TLivePace cursorPace_;
    // The operating point is the engine's only while the live values are current: none is
    // marked after a lost link or a disconnection, until the controller answers again.
    std::unique_ptr<TLiveValueWatch> live_;
    QFont headerFont_;
    TAVirtualVarkParamHandler* petrol3D_ = nullptr;
    TAVirtualVarkParamHandler* gas3D_ = nullptr;
    bool homeDown_ = false;
    bool deviationHeld_ = false;
    bool deviationSeen_ = false;
    double deviation_ = 0.0;
    TAVirtualVarkScalarParam* ParDeviation = nullptr;
    TAVirtualVarkScalarParam* ParDeviationValid = nullptr;
    TCorrectionMapSource correctionMap_;
    std::shared_ptr<TEditableMap_v2> chartMap_;
    TEditableMap_v2* map_ = nullptr;
    std::vector<TColor> palette_;
    std::vector<TColor> cellColours_;
    std::vector<std::array<unsigned char, 14>> lockFlags_;
    bool lockReported_ = false;
    int editedColumn_ = 0;
    int editedRow_ = 0;
    TAVirtualVarkScalarParam* ParTimeTable = nullptr;
    TAVirtualVarkScalarParam* ParRpmTable = nullptr;
    TAVirtualVarkScalarParam* ParLockMap = nullptr;
    std::vector<double> injectionTimeAxis_;
    std::vector<double> rpmAxis_;

    QWidget* frame_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QCheckBox* neighbours_ = nullptr;
    QCheckBox* showValues_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLineEdit* axisEditor_ = nullptr;
    QMenu* lockMenu_ = nullptr;
    QAction* turnOnItem_ = nullptr;
    QAction* turnOffItem_ = nullptr;

    TSettingsRegistration<TGuiKorekcjaOdObrotow> settings_;
};
