#pragma once

#include "TGuiWykresMap.h"
#include "TLogicWindowShell.h"

class QLabel;
class QPushButton;
class QToolButton;
class TQtMapChart;

/// The map-chart frame: the chart (flat and 3D looks stacked in one place) with its view
/// buttons, edit indicators and the bottom panel with the readouts and the 3D switch, over
/// the map-chart logic.
class TFrameWykresMap : public TLogicWindowShell<TGuiWykresMap> {
public:
    explicit TFrameWykresMap(QWidget* owner);
    ~TFrameWykresMap() override;

    TQtMapChart* ChartMap = nullptr;
    QToolButton* ButtonShowMapa = nullptr;
    QToolButton* ButtonShowBenz = nullptr;
    QToolButton* ButtonShowGaz = nullptr;
    QToolButton* ButtonShowOdchylka = nullptr;
    QToolButton* ButtonShowStan = nullptr;
    QToolButton* ButtonKasujMapeOdObrotow = nullptr;
    /// The strip of the view buttons beside the chart, shown while any of them is.
    QWidget* PanelWidokow = nullptr;
    QLabel* ImageRotateIndicator = nullptr;
    QLabel* ImageLineEditionIndicator = nullptr;
    QLabel* ImageSurfaceEditionIndicator = nullptr;
    QLabel* ImageSurfaceEditionIndicator_2 = nullptr;
    QWidget* PanelDolny = nullptr;
    QLabel* LebelPozycjaWskX = nullptr;
    QLabel* LebelPozycjaWskY = nullptr;
    QPushButton* Button3DView = nullptr;
    QPushButton* ButtonKasujMapeBenz = nullptr;
    QPushButton* ButtonKasujMapeGaz = nullptr;
    QLabel* Readout = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    void EndRest() override;
    void ProcessWindow() override;

private:
    void FitViewPanel();

    /// The chart's drawing waits for it to be seen after a rest.
    bool drawOnSight_ = false;
};
