#include "TUpdateFormParts.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>

namespace {

constexpr int kGridColour = 15724527; // 0xEFEFEF as the designed grids have it

} // namespace

QTableView* MakeUpdateGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setStyleSheet(
        QStringLiteral("QTableView { background: #%1; }").arg(kGridColour, 6, 16, QLatin1Char('0')));
    grid->verticalHeader()->setDefaultSectionSize(20);
    return grid;
}

QProgressBar* MakeUpdateGauge(QWidget* parent) {
    auto* gauge = new QProgressBar(parent);
    gauge->setObjectName("CGauge1");
    gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: green; }"));
    gauge->setAlignment(Qt::AlignCenter);
    gauge->setRange(0, 100);
    return gauge;
}
