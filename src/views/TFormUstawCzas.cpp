#include "TFormUstawCzas.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

TFormUstawCzas::TFormUstawCzas(QWidget* owner) : TLogicWindowShell("TFormUstawCzas", TKind::Form, owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(392, 100);

    IlxVarkLabel1 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel1->setObjectName("IlxVarkLabel1");
    IlxVarkLabel1->setGeometry(8, 10, 150, 22);
    IlxVarkLabel1->SetCaptionTranslate("1201");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(160, 8, 90, 24);
    Label1 = NamedLabel(this, "Label1", QStringLiteral("km"), QRect(254, 10, 24, 22));
    Label4 = NamedLabel(this, "Label4", QStringLiteral("1 h ="), QRect(282, 10, 36, 22));
    EditKilometry = new QLineEdit(QStringLiteral("50"), this);
    EditKilometry->setObjectName("EditKilometry");
    EditKilometry->setGeometry(320, 8, 40, 24);
    Label3 = NamedLabel(this, "Label3", QStringLiteral("km"), QRect(364, 10, 24, 22));

    IlxVarkLabel2 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel2->setObjectName("IlxVarkLabel2");
    IlxVarkLabel2->setGeometry(8, 40, 150, 22);
    IlxVarkLabel2->SetCaptionTranslate("1203");
    LabelH = NamedLabel(this, "LabelH", QStringLiteral("--- H"), QRect(160, 40, 70, 22));
    LabelM = NamedLabel(this, "LabelM", QStringLiteral("--- M"), QRect(234, 40, 60, 22));
    LabelS = NamedLabel(this, "LabelS", QStringLiteral("--- S"), QRect(298, 40, 60, 22));

    UstawButton = Attach(new TIlxVarkBitBtn(this));
    UstawButton->setObjectName("UstawButton");
    UstawButton->setGeometry(156, 68, 80, 26);
    UstawButton->SetSendCommandOnClick(false);
    UstawButton->SetCaptionTranslate("1204");

    GetGuiLogic().SetControls(this, ComboBox1, UstawButton, EditKilometry);
    GetGuiLogic().SetLabels(LabelH, LabelM, LabelS);
}

void TFormUstawCzas::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("1200")));
}
