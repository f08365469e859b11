/*
 * Builds the grids, gauge and button column that the update windows share, so that their look is
 * set in one place. StackPackageControls and MakeDeviceGrid both go through MakeUpdateGrid and
 * each install a new vertical layout, so the group passed in must not have one yet. The object
 * names are fixed here, and Qt's parent ownership deletes the widgets.
 */
#include "TUpdateFormParts.h"

#include "TIlxVarkBitBtn.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

namespace {

constexpr int kGridColour = 15724527; // 0xEFEFEF as the designed grids have it

} // namespace

QTableView* MakeUpdateGrid(QWidget* parent, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    // The number is written as six hex digits padded with zeros, here #efefef; without the padding
    // a colour with a small red part would come out too short.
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

void StackPackageControls(QWidget* group, QTableView*& grid, QProgressBar*& gauge, TIlxVarkBitBtn* load,
                          TIlxVarkBitBtn* update) {
    auto* layout = new QVBoxLayout(group);
    grid = MakeUpdateGrid(group, "DrawGrid2");
    // Stretch 1 gives the grid all spare height; the gauge and buttons keep theirs.
    layout->addWidget(grid, 1);
    gauge = MakeUpdateGauge(group);
    layout->addWidget(gauge);
    for (auto [button, name, caption] :
         {std::tuple{load, "ButtonWczytajAkt", "1030"}, std::tuple{update, "ButtonAktualizuj", "1031"}}) {
        button->setObjectName(QLatin1String(name));
        button->SetSendCommandOnClick(false);
        button->SetCaptionTranslate(caption);
        // Adding a button also makes the group its parent, whatever parent it was made with.
        layout->addWidget(button);
    }
}

QTableView* MakeDeviceGrid(QWidget* group) {
    QTableView* grid = MakeUpdateGrid(group, "DrawGrid1");
    // The height is fixed and both scroll bars are off, so whatever does not fit in 52 pixels
    // cannot be scrolled to.
    grid->setFixedHeight(52);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    (new QVBoxLayout(group))->addWidget(grid);
    return grid;
}
