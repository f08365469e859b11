/*
 * Hands the parent to QWidget, which deletes the surface with it.
 */
#include "TDraw3D.h"

TDraw3D::TDraw3D(QWidget* parent) : QWidget(parent) {}
