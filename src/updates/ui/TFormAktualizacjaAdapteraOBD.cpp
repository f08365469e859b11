#include "TFormAktualizacjaAdapteraOBD.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkGroupBox.h"
#include "TUpdateFormParts.h"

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
    GroupBox1->SetCaptionTranslate("1010");
    DrawGrid1 = MakeUpdateGrid(GroupBox1, "DrawGrid1");
    DrawGrid1->setFixedHeight(52);
    DrawGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    (new QVBoxLayout(GroupBox1))->addWidget(DrawGrid1);
    layout->addWidget(GroupBox1);

    GroupBox2 = Attach(new TIlxVarkGroupBox(this));
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->SetCaptionTranslate("1020");
    auto* packages = new QVBoxLayout(GroupBox2);
    DrawGrid2 = MakeUpdateGrid(GroupBox2, "DrawGrid2");
    packages->addWidget(DrawGrid2, 1);
    CGauge1 = MakeUpdateGauge(GroupBox2);
    packages->addWidget(CGauge1);
    ButtonWczytajAkt = Attach(new TIlxVarkBitBtn(GroupBox2));
    ButtonWczytajAkt->setObjectName("ButtonWczytajAkt");
    ButtonWczytajAkt->SetSendCommandOnClick(false);
    ButtonWczytajAkt->SetCaptionTranslate("1030");
    packages->addWidget(ButtonWczytajAkt);
    ButtonAktualizuj = Attach(new TIlxVarkBitBtn(GroupBox2));
    ButtonAktualizuj->setObjectName("ButtonAktualizuj");
    ButtonAktualizuj->SetSendCommandOnClick(false);
    ButtonAktualizuj->SetCaptionTranslate("1031");
    packages->addWidget(ButtonAktualizuj);
    layout->addWidget(GroupBox2, 1);

    // Over the middle of the window while the adapter is searched for.
    PanelProszeCzekac = new QFrame(this);
    PanelProszeCzekac->setObjectName("PanelProszeCzekac");
    PanelProszeCzekac->setFrameShape(QFrame::Panel);
    PanelProszeCzekac->setFrameShadow(QFrame::Raised);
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
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("1000")));
    LabelProszeCzekac->setText(QString::fromStdString(LangTranslator.Translate("1040")));
}

void TFormAktualizacjaAdapteraOBD::resizeEvent(QResizeEvent* event) {
    TLogicWindowShell::resizeEvent(event);
    const QSize size = PanelProszeCzekac->sizeHint().expandedTo(QSize(311, 80));
    PanelProszeCzekac->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                                   size.height());
}

void TFormAktualizacjaAdapteraOBD::showEvent(QShowEvent* event) {
    TLogicWindowShell::showEvent(event);
    GetGuiLogic().OnFormShow();
}

void TFormAktualizacjaAdapteraOBD::closeEvent(QCloseEvent* event) {
    GetGuiLogic().OnFormClose();
    TLogicWindowShell::closeEvent(event);
}
