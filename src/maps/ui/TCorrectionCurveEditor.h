#pragma once

#include "LivePace.h"
#include "TGuiLogic.h"
#include "TImprovedVCLTimer.h"
#include "TUnwrittenEditsNotice.h"

#include <memory>
#include <string>
#include <vector>

class QChart;
class QLabel;
class QLineEdit;
class QLineSeries;
class QScatterSeries;
class TAVirtualVarkScalarParam;
class TLibLinia;
class TLiveValueWatch;
class TLibPunktNaLinii;

/// What sets the correction by temperature apart from the correction by pressure.
struct TCorrectionCurveSettings {
    unsigned nodes;
    double xMin;
    double xMax;
    double xTick;
    unsigned movablePoints;
    double parkX;
    int curveParam;
    int pointsParam;
    int cursorParam;
    /// A points-parameter value above this attaches its point.
    double attachAbove;
    double insertOffset;
    int xDecimals;
    const char* leftTitleKey;
    const char* bottomTitleKey;
    const char* unit;
    /// The pressure editor follows its points only where the controller has its curve.
    bool pointsNeedCurve;
    /// The text key of the correction's name, told when the link takes an edit of it away.
    const char* nameKey;
};

/// A correction curve edited on a chart: the controller's curve parameter is the curve's node
/// values, its points parameter the positions of the movable control points; each is written
/// one second after the last change that concerns it, and the controller's values (the
/// editor's own echoes included) are loaded back, except an echo that finds an edit made
/// after its write: that edit stays and is written in turn.
class TCorrectionCurveEditor : public TGuiLogic {
public:
    explicit TCorrectionCurveEditor(const TCorrectionCurveSettings& settings);
    ~TCorrectionCurveEditor() override;

    void SetControls(QChart* chart, QLineSeries* curve, QScatterSeries* points, QScatterSeries* active,
                     QScatterSeries* cursor, QLineSeries* cursorY, QLineEdit* keyEdit, QLabel* readoutX,
                     QLabel* readoutY);
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;
    /// No write waits and the controller's curve and points have no news (their loads stay
    /// current unseen): the editor's refresh can wait until it is seen.
    [[nodiscard]] bool CanRestUnseen() const;
    /// After refreshes left out: the live cursor is drawn anew at the present value.
    void EndRest();

    /// Mouse on the chart at the value x: the left button clears the selection, the right one
    /// attaches a free point there.
    void OnChartClickBackground(bool rightButton, double x);
    /// A click on point `index` of the points series.
    void OnChartClickSeries(int index, bool rightButton, double x);
    /// Windows key codes.
    void OnKeyEditKeyDown(int key, bool shift, bool ctrl);
    void OnKeyEditExit();

    [[nodiscard]] const TCorrectionCurveSettings& Settings() const { return settings_; }
    [[nodiscard]] TLibLinia& GetCurve() const { return *CorrectionCurve; }
    [[nodiscard]] TLibPunktNaLinii* GetPoint(unsigned i) const { return CorrectionPoints.at(i).get(); }
    [[nodiscard]] TLibPunktNaLinii* GetActivePoint() const { return ActivePoint; }
    void SetActivePoint(TLibPunktNaLinii* point);

private:
    void LoadFromController();
    /// No write waits, nor the echo or the confirmation of one.
    void ForgetWrites();
    /// The curve, or its points, take what the model holds; a write waiting stops.
    void LoadCurve();
    void LoadPoints();
    /// The link went: an edit still waiting for its write, or written and not confirmed, is
    /// dropped and the model's values shown. True when there was one.
    bool DropUnwrittenEdit();
    /// An edit of the curve or its points still waits for its write, or was written and is
    /// not confirmed yet.
    [[nodiscard]] bool HasUnwrittenEdit() const;
    void OnCurveWriteTimer();
    void OnPointsWriteTimer();
    void RestartCurveWriteTimer(void* sender);
    void RestartPointsWriteTimer(void* sender);
    void RedrawCurve(void* sender);
    void RedrawPoints(void* sender = nullptr);
    void UpdateLiveCursor();
    void FocusKeyEdit();

    TCorrectionCurveSettings settings_;
    TImprovedVCLTimer PointsWriteTimer;
    TImprovedVCLTimer CurveWriteTimer;
    std::unique_ptr<TLibLinia> CorrectionCurve;
    TLibPunktNaLinii* ActivePoint = nullptr;
    std::vector<std::unique_ptr<TLibPunktNaLinii>> CorrectionPoints;
    /// From the editor's write of the parameter until its next change report (the echo).
    bool CurveWritten = false;
    bool PointsWritten = false;
    /// Written, and the controller has not yet confirmed the write.
    bool curveUnconfirmed_ = false;
    bool pointsUnconfirmed_ = false;
    TAVirtualVarkScalarParam* ParCurve = nullptr;
    TAVirtualVarkScalarParam* ParPoints = nullptr;
    TAVirtualVarkScalarParam* ParCursor = nullptr;
    // The live cursor is drawn only while the link gives current values.
    std::unique_ptr<TLiveValueWatch> live_;
    TLivePace cursorPace_;
    TUnwrittenEditsNotice unwritten_;

    QChart* Chart1 = nullptr;
    QLineSeries* WykresMnoznik = nullptr;
    QScatterSeries* WykresPunktyMnoznika = nullptr;
    QScatterSeries* WykresPunktMnoznikaAktywny = nullptr;
    QScatterSeries* WykresWskaznik = nullptr;
    QLineSeries* WykresWskaznikY = nullptr;
    QLineEdit* KlawiaturaWykresuMapa = nullptr;
    QLabel* LebelPozycjaWskX = nullptr;
    QLabel* LebelPozycjaWskY = nullptr;
};
