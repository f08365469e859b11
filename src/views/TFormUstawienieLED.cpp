/*
 * Builds the window for the LED thresholds at fixed positions and keeps its live values up to
 * date. The constructor makes a column of five LEDs with four threshold fields between them and
 * gives the controls to the logic object. BindWindow only stores the model; ProcessWindow passes
 * it to the value watch and tells the window and the logic whether the values are current. The
 * arrays count from the bottom of the picture, while rows count from the top.
 */
#include "TFormUstawienieLED.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TShape.h"
#include "TVCLControlWrapper.h"

#include <QLabel>
#include <QLineEdit>

const QColor TFormUstawienieLED::kFormColor(0xA5, 0xC9, 0xDA);

namespace {

// The picture: LEDs and threshold rows alternate from the top (Shape5) down to Shape1.
constexpr int kShapeSize = 21;
constexpr int kRowHeight = 25;
constexpr int kShapeX = 40;
constexpr int kSignX = 96;
constexpr int kEditX = 112;
constexpr int kEditWidth = 66;

// The top of row r of the picture, counted from the top.
constexpr int RowY(int row) {
    // Leaves 4 pixels above the first row: row 0 starts at 4, row 3 at 79. Positions are relative
    // to the panel, not to the window.
    return 4 + row * kRowHeight;
}

} // namespace

TFormUstawienieLED::TFormUstawienieLED(QWidget* owner)
    : TLogicWindowShell("TFormUstawienieLED", TKind::Form, owner) {
    // Above the main window that owns it, never above a message box or another program.
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(270, 359);
    TVCLControlWrapper(this).SetColor(kFormColor);
    // Holds only until BindWindow puts the translated title in its place.
    setWindowTitle(QStringLiteral("Ustawienie progów LED"));

    IlxVarkLabel1 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel1->setObjectName("IlxVarkLabel1");
    IlxVarkLabel1->setGeometry(10, 8, 150, 20);
    IlxVarkLabel1->SetCaptionTranslate("82");
    IlxVarkLabelValue1 = Attach(new TIlxVarkLabelValue(this));
    IlxVarkLabelValue1->setObjectName("IlxVarkLabelValue1");
    IlxVarkLabelValue1->setGeometry(170, 8, 50, 20);
    IlxVarkLabelValue1->SetFloatFormat("0.00;-0.00;0.00");
    IlxVarkLabelValue1->SetParameterNumber(1090);
    IlxVarkLabelValue1->SetHintTranslate("82_H");
    Label4 = new QLabel(QStringLiteral("[V]"), this);
    Label4->setObjectName("Label4");
    Label4->setGeometry(222, 8, 40, 20);

    IlxVarkLabel2 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel2->setObjectName("IlxVarkLabel2");
    IlxVarkLabel2->setGeometry(10, 32, 250, 20);
    IlxVarkLabel2->SetCaptionTranslate("83");
    CheckBoxTypCzujnika = Attach(new TIlxVarkComboBox_2wer(this));
    CheckBoxTypCzujnika->setObjectName("CheckBoxTypCzujnika");
    CheckBoxTypCzujnika->setGeometry(10, 54, 250, 24);
    CheckBoxTypCzujnika->SetDropDownCount(16);
    CheckBoxTypCzujnika->SetHintTranslate("83_H");

    IlxVarkPanel1 = Attach(new TIlxVarkPanel(this));
    IlxVarkPanel1->setObjectName("IlxVarkPanel1");
    // Nine rows are five LEDs and four thresholds. The 8 is the 4 above the first row and 4 below
    // the last, 233 in all, so the panel ends at 319, just above the close button at 324.
    IlxVarkPanel1->setGeometry(10, 86, 250, 9 * kRowHeight + 8);
    TVCLControlWrapper(IlxVarkPanel1).SetColor(kFormColor);

    // Works on a copy of the window's font, so only the threshold fields become bold and large.
    QFont editFont = font();
    editFont.setBold(true);
    editFont.setPixelSize(21);
    for (int led = 0; led < 5; ++led) {
        // Shape5 sits at the top, Shape1 (the reserve LED) at the bottom.
        auto* shape = new TShape(IlxVarkPanel1);
        shape->setObjectName(QStringLiteral("Shape%1").arg(led + 1));
        // LEDs take the even rows: led 4 is in row 0 at y 6, led 0 in row 8 at y 206. The added 2
        // centres a shape of 21 in a row of 25.
        shape->setGeometry(kShapeX, RowY(2 * (4 - led)) + 2, kShapeSize, kShapeSize);
        Shapes[led] = shape;
    }
    for (int i = 0; i < 4; ++i) {
        // Thresholds take the odd rows: i = 3 is in row 1 at y 29, i = 0 in row 7 at y 179. Field
        // i therefore lies between Shapes[i + 1] above it and Shapes[i] below it.
        const int y = RowY(2 * (3 - i) + 1);
        auto* sign = new QLabel(QStringLiteral(">"), IlxVarkPanel1);
        sign->setObjectName(QStringLiteral("LabelZnak%1").arg(i + 1));
        sign->setGeometry(kSignX, y, 14, kRowHeight);
        LabelZnaki[i] = sign;
        auto* edit = new QLineEdit(IlxVarkPanel1);
        edit->setObjectName(QStringLiteral("MaskEdit%1").arg(i + 1));
        edit->setGeometry(kEditX, y, kEditWidth, kRowHeight);
        // One optional digit, the comma and two optional digits.
        edit->setInputMask(QStringLiteral("0,00"));
        edit->setMaxLength(4);
        edit->setFrame(false);
        edit->setFont(editFont);
        MaskEdits[i] = edit;
    }
    Label1 = new QLabel(QStringLiteral("[V]"), IlxVarkPanel1);
    Label1->setObjectName("Label1");
    // Row 4 is the middle of the nine, so a single unit label serves all four fields.
    Label1->setGeometry(kEditX + kEditWidth + 6, RowY(4), 40, kRowHeight);

    ButtonClose = Attach(new TIlxVarkBitBtn(this));
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setGeometry(95, 324, 80, 28);
    ButtonClose->SetSendCommandOnClick(false);
    ButtonClose->SetCaptionTranslate("84");

    // The logic gets the arrays only after the loops have filled them. Index 0 is the lowest LED,
    // sign and field, and the logic has to count the same way.
    TGuiUstawienieLED& logic = GetGuiLogic();
    logic.SetControls(this, CheckBoxTypCzujnika, ButtonClose);
    logic.SetShapes(Shapes);
    logic.SetEdits(MaskEdits);
    logic.SetSignLabels(LabelZnaki);
}

// The watch is not touched here; it gets the new model at the next ProcessWindow.
void TFormUstawienieLED::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    model_ = model;
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("81")));
}

void TFormUstawienieLED::ProcessWindow() {
    // Bound again on each pass, so a model exchanged through BindWindow is picked up without a
    // further call.
    live_.Bind(model_);
    // The window and the logic are told only when the watch reports something, and both get the
    // same state, so the display and the logic's handling of the values agree.
    if (live_.Update()) {
        TLiveValueWatch::ShowCurrent(this, live_.IsCurrent());
        GetGuiLogic().SetLiveValuesCurrent(live_.IsCurrent());
    }
}
