#pragma once

#include <QWidget>

/// A drawing surface for three-dimensional pictures; the map views draw on controls of
/// this kind. It has a colour and a click handler like any other control.
class TDraw3D : public QWidget {
    Q_OBJECT

public:
    explicit TDraw3D(QWidget* parent = nullptr);
};
