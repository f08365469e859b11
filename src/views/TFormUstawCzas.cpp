/*
 * Builds the service-interval window in code and hands its controls to the logic object, which
 * does the work. The constructor creates and places all widgets first and passes them on at the
 * end, so the logic gets pointers to finished controls. The grid has seven columns, and wider
 * cells span several of them so that the rows line up. The window title is set only in BindWindow.
 */
#include "TFormUstawCzas.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The label belongs to the parent, but the caller still has to put it in the layout.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TFormUstawCzas::TFormUstawCzas(QWidget* owner) : TLogicWindowShell("TFormUstawCzas", TKind::Form, owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Laid out by the texts of the language in use; the design size is the least.
    setMinimumSize(392, 100);
    auto* grid = new QGridLayout(this);
    // The window always takes the size its layout asks for, so the user cannot resize it, and it
    // grows when a caption or list entry needs more room.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(8, 8, 8, 6);

    IlxVarkLabel1 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel1->setObjectName("IlxVarkLabel1");
    IlxVarkLabel1->setMinimumWidth(150);
    IlxVarkLabel1->SetCaptionTranslate("1201");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setMinimumWidth(90);
    // The box widens with its longest entry, and through the layout the window widens with it.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label1 = NamedLabel(this, "Label1", QStringLiteral("km"));
    Label4 = NamedLabel(this, "Label4", QStringLiteral("1 h ="));
    // The starting value: one hour counts as 50 km until the user types another number.
    EditKilometry = new QLineEdit(QStringLiteral("50"), this);
    EditKilometry->setObjectName("EditKilometry");
    EditKilometry->setFixedWidth(40);
    Label3 = NamedLabel(this, "Label3", QStringLiteral("km"));
    grid->addWidget(IlxVarkLabel1, 0, 0);
    // Spans columns 1 and 2, which hold the hours and the minutes separately in the row below.
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(Label1, 0, 3);
    grid->addWidget(Label4, 0, 4);
    grid->addWidget(EditKilometry, 0, 5);
    grid->addWidget(Label3, 0, 6);

    IlxVarkLabel2 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel2->setObjectName("IlxVarkLabel2");
    IlxVarkLabel2->setMinimumWidth(150);
    IlxVarkLabel2->SetCaptionTranslate("1203");
    // Dashes stand in the three time labels until the logic writes values there.
    LabelH = NamedLabel(this, "LabelH", QStringLiteral("--- H"));
    LabelM = NamedLabel(this, "LabelM", QStringLiteral("--- M"));
    LabelS = NamedLabel(this, "LabelS", QStringLiteral("--- S"));
    grid->addWidget(IlxVarkLabel2, 1, 0);
    grid->addWidget(LabelH, 1, 1);
    grid->addWidget(LabelM, 1, 2);
    // Spans columns 3 to 6, so a long text does not widen the narrow "km" column above it.
    grid->addWidget(LabelS, 1, 3, 1, 4);

    UstawButton = Attach(new TIlxVarkBitBtn(this));
    UstawButton->setObjectName("UstawButton");
    UstawButton->setMinimumSize(80, 26);
    UstawButton->SetSendCommandOnClick(false);
    UstawButton->SetCaptionTranslate("1204");
    // Spans all seven columns, so the button is centred in the window and not in the first column.
    grid->addWidget(UstawButton, 2, 0, 1, 7, Qt::AlignHCenter);

    // Comes after every control exists, since the members have no value before they are assigned
    // above.
    GetGuiLogic().SetControls(this, ComboBox1, UstawButton, EditKilometry);
    GetGuiLogic().SetLabels(LabelH, LabelM, LabelS);
}

// The model is not used here; binding only sets the title in the language in use.
void TFormUstawCzas::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("1200")));
}
