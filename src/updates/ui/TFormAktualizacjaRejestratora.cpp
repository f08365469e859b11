/*
 * Builds the update window with a device group above a package group, then passes the grids,
 * buttons and gauge to the logic object from GetGuiLogic. The constructor sets a provisional
 * title, which BindWindow replaces with the translated one. Each show event is passed on to the
 * logic after the base class has handled it.
 */
#include "TFormAktualizacjaRejestratora.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkGroupBox.h"
#include "TUpdateFormParts.h"

#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

TFormAktualizacjaRejestratora::TFormAktualizacjaRejestratora(QWidget* owner)
    : TLogicWindowShell("TFormAktualizacjaRejestratora", TKind::Form, owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("$Aktualizacja"));
    resize(622, 409);

    auto* layout = new QVBoxLayout(this);
    GroupBoxRejestrator = Attach(new TIlxVarkGroupBox(this));
    GroupBoxRejestrator->setObjectName("GroupBoxRejestrator");
    GroupBoxRejestrator->SetCaptionTranslate("550");
    DrawGrid1 = MakeDeviceGrid(GroupBoxRejestrator);
    layout->addWidget(GroupBoxRejestrator);

    GroupBoxAktualizacje = Attach(new TIlxVarkGroupBox(this));
    GroupBoxAktualizacje->setObjectName("GroupBoxAktualizacje");
    GroupBoxAktualizacje->SetCaptionTranslate("1020");
    ButtonWczytajAkt = Attach(new TIlxVarkBitBtn(GroupBoxAktualizacje));
    ButtonAktualizuj = Attach(new TIlxVarkBitBtn(GroupBoxAktualizacje));
    // Fills in DrawGrid2 and CGauge1, which hold no usable pointer before it, so the logic can be
    // given them only afterwards.
    StackPackageControls(GroupBoxAktualizacje, DrawGrid2, CGauge1, ButtonWczytajAkt, ButtonAktualizuj);
    // Only this group has a stretch factor, so extra window height goes to the packages and not to
    // the device grid.
    layout->addWidget(GroupBoxAktualizacje, 1);

    TGuiAktualizacjaRejestratora& logic = GetGuiLogic();
    logic.SetWindow(this);
    logic.SetGrids(DrawGrid1, DrawGrid2);
    logic.SetButtons(ButtonAktualizuj, ButtonWczytajAkt);
    logic.SetGauge(CGauge1);
}

void TFormAktualizacjaRejestratora::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("555")));
}

void TFormAktualizacjaRejestratora::showEvent(QShowEvent* event) {
    TLogicWindowShell::showEvent(event);
    GetGuiLogic().FormShow();
}
