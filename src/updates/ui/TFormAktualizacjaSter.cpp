/*
 * Builds the controller update window and passes its widgets to the window's logic object, which
 * handles the work behind them. The constructor stacks the device grid, the update grid, the gauge
 * and the button row from top to bottom, then gives the logic the window and those widgets. Later
 * events are mostly forwarded: showing, resizing and closing each reach the logic, which can also
 * refuse a close.
 */
#include "TFormAktualizacjaSter.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkGroupBox.h"
#include "TUpdateFormParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

TFormAktualizacjaSter::TFormAktualizacjaSter(QWidget* owner)
    : TLogicWindowShell("TFormAktualizacjaSter", TKind::Form, owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("$Aktualizacja sterownika"));
    resize(622, 409);

    auto* layout = new QVBoxLayout(this);
    IlxVarkGroupBox1 = Attach(new TIlxVarkGroupBox(this));
    IlxVarkGroupBox1->setObjectName("IlxVarkGroupBox1");
    IlxVarkGroupBox1->SetCaptionTranslate("1010");
    DrawGrid1 = MakeDeviceGrid(IlxVarkGroupBox1);
    layout->addWidget(IlxVarkGroupBox1);

    IlxVarkGroupBox2 = Attach(new TIlxVarkGroupBox(this));
    IlxVarkGroupBox2->setObjectName("IlxVarkGroupBox2");
    IlxVarkGroupBox2->SetCaptionTranslate("1020");
    DrawGrid2 = MakeUpdateGrid(IlxVarkGroupBox2, "DrawGrid2");
    (new QVBoxLayout(IlxVarkGroupBox2))->addWidget(DrawGrid2);
    // Stretch 1 gives this box the height left over, so a taller window shows more update rows.
    layout->addWidget(IlxVarkGroupBox2, 1);

    CGauge1 = MakeUpdateGauge(this);
    layout->addWidget(CGauge1);

    auto* buttons = new QHBoxLayout();
    ButtonWczytajAkt = Attach(new TIlxVarkBitBtn(this));
    ButtonWczytajAkt->setObjectName("ButtonWczytajAkt");
    ButtonWczytajAkt->SetSendCommandOnClick(false);
    ButtonWczytajAkt->SetCaptionTranslate("1030");
    ButtonAktualizuj = Attach(new TIlxVarkBitBtn(this));
    ButtonAktualizuj->setObjectName("ButtonAktualizuj");
    ButtonAktualizuj->SetSendCommandOnClick(false);
    ButtonAktualizuj->SetCaptionTranslate("1031");
    buttons->addWidget(ButtonWczytajAkt);
    buttons->addStretch(1);
    buttons->addWidget(ButtonAktualizuj);
    layout->addLayout(buttons);

    TGuiAktualizacjaSter& logic = GetGuiLogic();
    logic.SetWindow(this);
    logic.SetTables(DrawGrid1, DrawGrid2);
    logic.SetButtons(ButtonAktualizuj, ButtonWczytajAkt);
    logic.SetGauge(CGauge1);
}

void TFormAktualizacjaSter::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    // The translated title replaces the fixed one from the constructor; the model is not used.
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("1000")));
}

void TFormAktualizacjaSter::showEvent(QShowEvent* event) {
    TLogicWindowShell::showEvent(event);
    GetGuiLogic().LayOutColumns();
    GetGuiLogic().OnFormShow();
}

void TFormAktualizacjaSter::resizeEvent(QResizeEvent* event) {
    TLogicWindowShell::resizeEvent(event);
    GetGuiLogic().LayOutColumns();
}

void TFormAktualizacjaSter::closeEvent(QCloseEvent* event) {
    // The logic decides first: a refused close is ignored and returns here, so OnFormClose runs
    // only after the logic has allowed the close.
    if (!GetGuiLogic().MayClose()) {
        event->ignore();
        return;
    }
    GetGuiLogic().OnFormClose();
    TLogicWindowShell::closeEvent(event);
}
