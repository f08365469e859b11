/*
 * Builds the adapter update window in code and passes its widgets to the logic object from
 * GetGuiLogic, which gets the show and close events too. The constructor lays out the two groups
 * and the floating wait panel, and BindWindow later puts translated texts over the fixed Polish
 * ones. Closing depends on the logic's consent.
 */
#include "TFormAktualizacjaAdapteraOBD.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkGroupBox.h"
#include "TUpdateFormParts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

TFormAktualizacjaAdapteraOBD::TFormAktualizacjaAdapteraOBD(QWidget* owner)
    : TLogicWindowShell("TFormAktualizacjaAdapteraOBD", TKind::Form, owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("$Aktualizacja AdapteraOBD"));
    resize(622, 409);

    auto* layout = new QVBoxLayout(this);
    GroupBox1 = Attach(new TIlxVarkGroupBox(this));
    GroupBox1->setObjectName("GroupBox1");
    // The group holds the adapter's identity, not the controller's.
    GroupBox1->SetCaptionTranslate("AdUpd_Group");
    DrawGrid1 = MakeDeviceGrid(GroupBox1);
    layout->addWidget(GroupBox1);

    GroupBox2 = Attach(new TIlxVarkGroupBox(this));
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->SetCaptionTranslate("1020");
    ButtonWczytajAkt = Attach(new TIlxVarkBitBtn(GroupBox2));
    ButtonAktualizuj = Attach(new TIlxVarkBitBtn(GroupBox2));
    // DrawGrid2 and CGauge1 get their values only in this call, so it has to come before SetGrids
    // and SetGauge below.
    StackPackageControls(GroupBox2, DrawGrid2, CGauge1, ButtonWczytajAkt, ButtonAktualizuj);
    // Stretch 1 against the first group's 0 gives this group the spare height when the window
    // grows.
    layout->addWidget(GroupBox2, 1);

    // Over the middle of the window while the adapter is searched for.
    PanelProszeCzekac = new QFrame(this);
    // The panel is in no layout, so resizeEvent has to place it. Created after both groups, it is
    // stacked above them.
    PanelProszeCzekac->setObjectName("PanelProszeCzekac");
    PanelProszeCzekac->setFrameShape(QFrame::Panel);
    PanelProszeCzekac->setFrameShadow(QFrame::Raised);
    // Without its own background the groups underneath would show through.
    PanelProszeCzekac->setAutoFillBackground(true);
    LabelProszeCzekac =
        new QLabel(QStringLiteral("Trwa wyszukiwanie urządzeń. \nProszę czekać"), PanelProszeCzekac);
    LabelProszeCzekac->setObjectName("LabelProszeCzekac");
    LabelProszeCzekac->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(PanelProszeCzekac))->addWidget(LabelProszeCzekac);

    TGuiAktualizacjaAdapteraOBD& logic = GetGuiLogic();
    logic.SetWindow(this);
    logic.SetGrids(DrawGrid1, DrawGrid2);
    logic.SetButtons(ButtonAktualizuj, ButtonWczytajAkt);
    logic.SetGauge(CGauge1);
    logic.SetWaitControls(GroupBox1, GroupBox2, PanelProszeCzekac, LabelProszeCzekac);
}

void TFormAktualizacjaAdapteraOBD::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("AdUpd_Caption")));
    LabelProszeCzekac->setText(QString::fromStdString(LangTranslator.Translate("1040")));
}

void TFormAktualizacjaAdapteraOBD::resizeEvent(QResizeEvent* event) {
    TLogicWindowShell::resizeEvent(event);
    // The panel takes its size hint but at least 311 x 80, so a longer translation can widen it.
    // At 622 x 409 with a small hint it lands at x = 155, y = 164.
    const QSize size = PanelProszeCzekac->sizeHint().expandedTo(QSize(311, 80));
    PanelProszeCzekac->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                                   size.height());
}

void TFormAktualizacjaAdapteraOBD::showEvent(QShowEvent* event) {
    TLogicWindowShell::showEvent(event);
    GetGuiLogic().OnFormShow();
}

void TFormAktualizacjaAdapteraOBD::closeEvent(QCloseEvent* event) {
    // A refused close returns before OnFormClose, so the logic is told only of a close that goes
    // ahead.
    if (!GetGuiLogic().MayClose()) {
        event->ignore();
        return;
    }
    GetGuiLogic().OnFormClose();
    TLogicWindowShell::closeEvent(event);
}
