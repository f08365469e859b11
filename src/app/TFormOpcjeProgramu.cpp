/*
 * Builds the options window and leaves the work behind its controls to the logic object it gets
 * from TLogicWindowShell. The constructor creates three groups and the OK button, then hands the
 * controls to that logic in one call. Group captions come later, in BindWindow. Return is turned
 * into a click on OK, so key and mouse take the same path.
 */
#include "TFormOpcjeProgramu.h"

#include "TIlxVarkBitBtn.h"
#include "Translate.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Hands back the same pointer with its own type, so a control is created, named and stored in one
// expression.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TFormOpcjeProgramu::TFormOpcjeProgramu(QWidget* owner)
    : TLogicWindowShell("TFormOpcjeProgramu", TKind::Form, owner) {
    // Above the main window that owns it, never above a message box or another program.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    GroupBox2 = Named(new QGroupBox(this), "GroupBox2");
    auto* keyRow = new QHBoxLayout(GroupBox2);
    IlxVarkLabel1 = Named(new QLabel(GroupBox2), "IlxVarkLabel1");
    EditKlawiszPrzelaczeniaGazBenzyna = Named(new QLineEdit(GroupBox2), "EditKlawiszPrzelaczeniaGazBenzyna");
    // Read-only, so typing does not edit the text, yet the field can still take the focus.
    EditKlawiszPrzelaczeniaGazBenzyna->setReadOnly(true);
    EditKlawiszPrzelaczeniaGazBenzyna->setText(TGuiOpcjeProgramu::kDefaultSwitchKeyText);
    keyRow->addWidget(IlxVarkLabel1);
    keyRow->addWidget(EditKlawiszPrzelaczeniaGazBenzyna);
    layout->addWidget(GroupBox2);

    GroupBoxMapa3D = Named(new QGroupBox(this), "GroupBoxMapa3D");
    auto* options = new QVBoxLayout(GroupBoxMapa3D);
    CheckBoxPozycjaNadKursoremMapy = Named(new QCheckBox(GroupBoxMapa3D), "CheckBoxPozycjaNadKursoremMapy");
    CheckBoxPozycjaPodKursoremMyszki =
        Named(new QCheckBox(GroupBoxMapa3D), "CheckBoxPozycjaPodKursoremMyszki");
    CheckBoxPokarzLegende = Named(new QCheckBox(GroupBoxMapa3D), "CheckBoxPokarzLegende");
    CheckBoxPokarzLegende->setChecked(true);
    options->addWidget(CheckBoxPozycjaNadKursoremMapy);
    options->addWidget(CheckBoxPozycjaPodKursoremMyszki);
    options->addWidget(CheckBoxPokarzLegende);
    layout->addWidget(GroupBoxMapa3D);

    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    auto* look = new QVBoxLayout(GroupBox1);
    ListaSkorek = Named(new QListWidget(GroupBox1), "ListaSkorek");
    look->addWidget(ListaSkorek);
    layout->addWidget(GroupBox1);

    BitBtnOK = Named(new TIlxVarkBitBtn(this), "BitBtnOK");
    BitBtnOK->SetSendCommandOnClick(false);
    BitBtnOK->setDefault(true);
    layout->addWidget(BitBtnOK, 0, Qt::AlignHCenter);

    // Has to follow the creation of the controls: the members hold no usable pointer until then.
    GetGuiLogic().SetControls(this, BitBtnOK, ListaSkorek, CheckBoxPozycjaNadKursoremMapy,
                              CheckBoxPozycjaPodKursoremMyszki, CheckBoxPokarzLegende,
                              EditKlawiszPrzelaczeniaGazBenzyna);
}

// For a window already open behind another, show() changes nothing; raise() brings it forward and
// activateWindow() asks for the keyboard focus.
void TFormOpcjeProgramu::ShowWindow() {
    show();
    raise();
    activateWindow();
}

// Captions are read here, not in the constructor, so that binding again after a language change
// brings the new words.
void TFormOpcjeProgramu::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    GroupBox1->setTitle(QString::fromStdString(::Translate("1660")));
    GroupBoxMapa3D->setTitle(QString::fromStdString(::Translate("425_V1")));
    GroupBox2->setTitle(QString::fromStdString(::Translate("1670")));
    IlxVarkLabel1->setText(QString::fromStdString(::Translate("1671")));
}

void TFormOpcjeProgramu::keyPressEvent(QKeyEvent* event) {
    // The key comes here only when the focused control had no use for it: the key edit takes
    // none of the keys that answer a window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting keeps the key from going on to the parent widget, and the return below keeps
        // the base class from handling it again.
        event->accept();
        BitBtnOK->click();
        return;
    }
    TLogicWindowShell::keyPressEvent(event);
}
