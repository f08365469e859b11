#pragma once

#include <QChartView>

class QWidget;
class TCorrectionCurveEditor;

/// The chart of a correction-curve editor: clicks go to the editor as values, near a point of
/// the points series as a click on that point.
class TCorrectionCurveView : public QChartView {
public:
    TCorrectionCurveView(QChart* chart, TCorrectionCurveEditor& editor, QWidget* parent);

    /// A click at a place of the chart in widget pixels, as the mouse gives it.
    void ClickAt(QPointF position, bool rightButton);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TCorrectionCurveEditor& editor_;
};

/// Builds the editor's frame inside `frame` (chart, hidden key edit, readout panel) and hands
/// the editor its controls.
void BuildCorrectionCurveFrame(QWidget* frame, TCorrectionCurveEditor& editor);

/// Stops the frame's keys reaching the editor. The frame calls it as it goes, before its
/// editor: destroying a shown frame moves the keyboard focus off its key edit afterwards.
void ReleaseCorrectionCurveFrame(QWidget* frame);
