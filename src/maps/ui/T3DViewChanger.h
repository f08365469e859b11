#pragma once

#include "TImprovedVCLTimer.h"
#include "TMapChart.h"
#include "TMapChartTheme.h"

#include <memory>
#include <string>

class TCustomIniFile;
class TGuiWykresMap;

/// What the map chart shows: the flat 2D maps view or one of five 3D views, which series are
/// active, which keys the chart takes, its look (theme files among the program's resources),
/// the axis titles and ranges of each view, and the camera, with a short swing between the
/// flat and the 3D camera. It turns the chart by mouse drag and arrow keys, keeps the user's
/// 3D camera in the ini file, and carries three program options (legend, map cursor marks,
/// mouse readout). Owned by the chart logic.
class T3DViewChanger {
public:
    /// View modes.
    enum : unsigned char {
        vmMaps2D = 0,
        vmCorrection = 1,
        vmGasMap = 2,
        vmPetrolMap = 3,
        vmDeviation = 4,
        vmCollectionState = 5,
    };
    /// Key codes of the arrow keys as the turning takes them.
    enum : int { kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40 };

    /// With loadThemes the 2D, default 3D and 3D-background themes are read now.
    explicit T3DViewChanger(bool loadThemes = false);
    T3DViewChanger(const T3DViewChanger&) = delete;
    T3DViewChanger& operator=(const T3DViewChanger&) = delete;
    ~T3DViewChanger();

    /// Takes its owner; the first time also the cameras and the flat view.
    void Initialize(TGuiWykresMap* owner);
    /// Lets the owner's periodic refresh fire an overdue tick of either timer.
    void CheckTimers();

    /// Swings the chart to the 3D correction-map view (at once when immediate).
    void SwitchTo3D(bool immediate);
    /// Swings the chart back to the flat maps view (at once when immediate).
    void SwitchTo2D(bool immediate);
    void ShowCorrectionMap3D();
    void ShowCollectionStateView();
    void ShowPetrolMap3D(bool on);
    void ShowGasMap3D(bool on);
    void ShowDeviation3D(bool on);
    /// Axis titles, colours and ranges of the present view.
    void UpdateAxes();
    /// Flat and no 3D switching (a controller without the rpm correction).
    void Lock();
    void Unlock();
    void EnterFileMode();
    void LeaveFileMode();

    /// Applies the chart look of the named theme ("THEME_0" .. "THEME_4"). A theme that cannot
    /// be loaded leaves the look as it is, is shown as a warning, and gives false.
    [[nodiscard]] bool LoadTheme(const std::string& name);
    [[nodiscard]] const std::string& GetTheme() const { return theme_; }

    void SetShowMapCursor(bool show);
    void SetShowMouseCursor(bool show);
    void SetShowLegend(bool show);
    [[nodiscard]] bool GetShowMapCursor() const { return ShowMapCursor; }
    [[nodiscard]] bool GetShowMouseCursor() const { return showMouseCursor_; }
    [[nodiscard]] bool GetShowLegend() const { return ShowLegend; }

    /// Section "Map3D": the user's 3D camera. It is written once the technician has turned the
    /// chart, and never before: a camera read back that earlier versions took by default (and
    /// wrote at every exit) is the default of today.
    void SaveSettings(TCustomIniFile& ini);
    void LoadSettings(TCustomIniFile& ini);

    /// Turns the chart while the right button is held (x, y in chart pixels).
    void RotateByMouse(bool rightButton, int x, int y);
    /// Turns the chart by an arrow key (37 left .. 40 down).
    void RotateByKey(int key);

    [[nodiscard]] bool Is3DView() const { return View3DOn; }
    [[nodiscard]] bool IsGoing3D() const { return Going3D; }
    [[nodiscard]] bool IsAnimating() const { return Animating; }
    /// A swing or a turn still has steps to take on the owner's refreshes.
    [[nodiscard]] bool HasStepsToTake() const {
        return AnimationTimer.GetEnabled() || RotationTimer.GetEnabled();
    }
    [[nodiscard]] bool IsLocked() const { return Locked; }
    [[nodiscard]] bool IsCorrectionSurfaceShown() const;
    [[nodiscard]] bool IsMapView() const;
    [[nodiscard]] bool IsGasMapView() const { return ViewMode == vmGasMap; }
    [[nodiscard]] bool IsPetrolMapView() const { return ViewMode == vmPetrolMap; }
    [[nodiscard]] bool IsDeviationView() const { return ViewMode == vmDeviation; }
    [[nodiscard]] bool IsCollectionStateView() const { return ViewMode == vmCollectionState; }
    [[nodiscard]] unsigned char GetViewMode() const { return ViewMode; }
    [[nodiscard]] TMapCamera Get3DCamera() const { return {Elevation3D, Rotation3D, Zoom3D, Perspective3D}; }
    [[nodiscard]] TMapCamera Get2DCamera() const { return {Elevation2D, Rotation2D, Zoom2D, Perspective2D}; }

private:
    [[nodiscard]] TMapChart* Chart() const;
    void ApplyCurrentView();
    void ApplyTheme(const TMapChartTheme* theme);
    void OnAnimationTimer();
    void StepTowards3D();
    void StepTowards2D();
    void Step(bool to3D);
    void PrepareMap3DView();
    void EnterMapView(bool guideLines);
    void OnRotationTimer();
    void Take3DCameraFromChart();
    void SetCurrent(const TMapCamera& camera);
    void SetSeries(const char* name, bool active) const;
    void SetGuideLines(bool active) const;
    void SetRotation(double r, double e);

    TGuiWykresMap* Owner = nullptr;
    bool Initialized = false;
    bool Locked = false;
    bool InFileMode = false;
    std::unique_ptr<TMapChartTheme> Theme2D;
    std::unique_ptr<TMapChartTheme> Theme3D;
    std::unique_ptr<TMapChartTheme> Theme3DBackground;
    bool Animating = false;
    bool AnimatingTo3D = false;
    bool Going3D = false;
    bool View3DOn = false;
    double CurrentElevation = 360.0;
    double CurrentRotation = 360.0;
    double CurrentZoom = 100.0;
    double CurrentPerspective = 0.0;
    double Elevation2D = 360.0;
    // The 3D camera the chart starts with: 50 degrees up and 25 to the left, from where the
    // depth axis runs far enough up the screen for every rpm row's label to stand clear of the
    // next at the chart's smallest place, and the value axis's labels clear of each other too.
    double Elevation3D = 310.0;
    double DefaultElevation3D = 310.0;
    // The 3D camera the chart started with before, 10 degrees up and 5 to the left: from there the
    // depth axis runs nearly flat across the screen and most rpm rows have no room for a label.
    static constexpr int kEarlierDefaultElevation3D = 350;
    static constexpr int kEarlierDefaultRotation3D = 355;
    double Rotation2D = 360.0;
    double Rotation3D = 335.0;
    double DefaultRotation3D = 335.0;
    double Zoom2D = 100.0;
    double Zoom3D = 80.0;
    double Perspective2D = 0.0;
    double Perspective3D = 100.0;
    bool ShowMapCursor = false;
    bool ShowLegend = true;
    TImprovedVCLTimer AnimationTimer;
    int StepCount = 0;
    int StepsPerSwitch = 6;
    int StepIndex = 0;
    int LastMouseX = 0;
    int LastMouseY = 0;
    double PendingRotation = 0.0;
    double PendingElevation = 0.0;
    TImprovedVCLTimer RotationTimer;
    unsigned char ViewMode = vmMaps2D;

    std::string theme_;
    bool showMouseCursor_ = true;
    // The technician turned the chart in this run: the camera is his to keep.
    bool turned_ = false;
};
