/*
 * Shows a message box that tells which part of the petrol map is missing, either by itself or when
 * a caller asks. BindWindow looks up the map and two switches in the model and hooks the map's
 * OnNotCollected; that event runs OnPetrolMapStateIncomplete, which lets one event through per
 * connection and passes it on to ShowPetrolMapState. ShowPetrolMapState and ShowText both end in
 * ShowTwoParts, which fills the text and opens the window. The raw pointers come from the model
 * held in model_, so LeaveMap drops them and the hook before another model takes its place.
 */
#include "TFormMsgBoxMapaNieZebrana.h"

#include "BoldFont.h"
#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TEventHook.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"
#include "TKontrolerAplikacji.h"
#include "TVVPar_template3DMap.h"
#include "Translate.h"

#include <QFrame>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// The result is null both when the model has no such parameter and when its handler is of another
// class, so callers need one test for either case.
TVVPar_template3DMap* MapOf(TAVirtualVark& model, int number) {
    TAVirtualVarkParamHandler* handler = nullptr;
    return model.GetParamHandler(number, handler) ? dynamic_cast<TVVPar_template3DMap*>(handler) : nullptr;
}

} // namespace

TFormMsgBoxMapaNieZebrana::TFormMsgBoxMapaNieZebrana(QWidget* owner)
    : TMainWindowLockingForm("TFormMsgBoxMapaNieZebrana", owner) {
    setWindowTitle(QStringLiteral("FormMsgBoxMapaNieZebrana"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(592, 173);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 592, 20);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(0, 20, 592, 111);
    RichEdit1->setReadOnly(true);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    RichEdit1->setTextInteractionFlags(Qt::NoTextInteraction);
    RichEdit1->setFocusPolicy(Qt::NoFocus);
    RichEdit1->viewport()->setAutoFillBackground(false);
    RichEdit1->setFont(BoldPixels(RichEdit1->font(), 16));

    LabelLink = Attach(new TIlxVarkLabel(this));
    LabelLink->setObjectName(QStringLiteral("LabelLink"));
    LabelLink->setGeometry(50, 137, 436, 20);
    LabelLink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelLink->setWordWrap(true);
    QFont linkFont = LabelLink->font();
    linkFont.setUnderline(true);
    linkFont.setPixelSize(16);
    LabelLink->setFont(linkFont);
    LabelLink->setStyleSheet(QStringLiteral("color: navy;"));
    LabelLink->setCursor(Qt::PointingHandCursor);
    LabelLink->SetCaptionTranslate("1893");
    LabelLink->setText(QStringLiteral("Pokaż stan mapy benzynowej"));
    new TEventHook(LabelLink, [this](QObject*, QEvent* event) {
        // The event type is tested before the cast, since a QEvent may be treated as a QMouseEvent
        // only when it is a mouse event. A release of another button falls through to the false
        // below.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            LabelLinkClick();
            return true;
        }
        return false;
    });

    ButtonOK = Attach(new TIlxVarkBitBtn(this));
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(490, 135, 75, 25);
    QFont buttonFont = ButtonOK->font();
    buttonFont.setBold(true);
    ButtonOK->setFont(buttonFont);
    ButtonOK->SetSendCommandOnClick(false);
    ButtonOK->SetCaptionTranslate("1303");
    ButtonOK->setText(QStringLiteral("OK"));
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
}

TFormMsgBoxMapaNieZebrana::~TFormMsgBoxMapaNieZebrana() {
    // model_ still holds the model here, because members are destroyed after the destructor's
    // body; LeaveMap can therefore still reach the map to take its handler off.
    LeaveMap();
    if (connectedHooked_) {
        if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
            application->OnConnected.RemoveSimple(this, &TFormMsgBoxMapaNieZebrana::OnControllerConnected);
        }
    }
}

void TFormMsgBoxMapaNieZebrana::LeaveMap() {
    // Of the four pointers only the petrol map carries a handler of this box; the other three just
    // have to be forgotten.
    if (petrolMap3D_ != nullptr) {
        petrolMap3D_->OnNotCollected.Remove(this, &TFormMsgBoxMapaNieZebrana::OnPetrolMapStateIncomplete);
    }
    petrolMap3D_ = nullptr;
    gasMap3D_ = nullptr;
    adaptationOn_ = nullptr;
    assistantOn_ = nullptr;
}

void TFormMsgBoxMapaNieZebrana::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    // This comes before the assignment: replacing model_ may release the former model, and the
    // handler has to be off its map by then.
    LeaveMap();
    model_ = model;
    setWindowTitle(QString::fromStdString(Translate("1402")));
    // The connection hook belongs to the application, not to the model, so it is added once and
    // outlasts later binds. If there is no application controller yet, the flag stays false and
    // the next bind tries again.
    if (!connectedHooked_) {
        if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
            application->OnConnected.AddSimple(this, &TFormMsgBoxMapaNieZebrana::OnControllerConnected);
            connectedHooked_ = true;
        }
    }
    // Without a model the pointers stay null as LeaveMap left them, and both map methods then
    // return at once.
    if (!model_) {
        return;
    }
    petrolMap3D_ = MapOf(*model_, Par_Mapa_Benz3D);
    gasMap3D_ = MapOf(*model_, Par_Mapa_Gaz3D);
    adaptationOn_ = ScalarParamOf(model_.get(), Par_Mapa_Adaptacja3dWlaczona);
    assistantOn_ = ScalarParamOf(model_.get(), Par_UVO2_AsystentAdaptacji_Wlaczony);
    if (petrolMap3D_ != nullptr) {
        petrolMap3D_->OnNotCollected.Add(this, &TFormMsgBoxMapaNieZebrana::OnPetrolMapStateIncomplete);
    }
}

void TFormMsgBoxMapaNieZebrana::OnPetrolMapStateIncomplete() {
    // A refusal here leaves shown_ false, so a later event of the same connection can still open
    // the box. With the adaptation at 1.0 and the assistant at 0.0, for example, nothing happens
    // until the assistant reads 1.0 and the map reports again.
    if (shown_ || adaptationOn_ == nullptr || assistantOn_ == nullptr || adaptationOn_->GetValue() != 1.0 ||
        assistantOn_->GetValue() != 1.0 || !model_ || !model_->IsConnected()) {
        return;
    }
    // Set before the box is opened, so that a further report arriving meanwhile is turned away.
    shown_ = true;
    ShowPetrolMapState();
}

void TFormMsgBoxMapaNieZebrana::OnControllerConnected() {
    shown_ = false;
}

void TFormMsgBoxMapaNieZebrana::ShowPetrolMapState() {
    // The map counts as whole when both states are true. With A alone the 1891 texts come, blue
    // over red; with A false, whatever B says, the 1890 texts come, red over blue.
    if (petrolMap3D_ == nullptr || (petrolMap3D_->GetStatusA() && petrolMap3D_->GetStatusB())) {
        return;
    }
    if (petrolMap3D_->GetStatusA()) {
        ShowTwoParts(Translate("1891_1"), Qt::blue, Translate("1891_2"), Qt::red);
    } else {
        ShowTwoParts(Translate("1890_1"), Qt::red, Translate("1890_2"), Qt::blue);
    }
}

void TFormMsgBoxMapaNieZebrana::ShowTwoParts(const std::string& first, const QColor& firstColor,
                                             const std::string& second, const QColor& secondColor) {
    RichEdit1->clear();
    QTextCursor cursor(RichEdit1->document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The centring is set on the first block; the line feed inserted below starts a new block that
    // inherits it, so both lines are centred.
    cursor.setBlockFormat(centred);
    QTextCharFormat firstFormat;
    firstFormat.setForeground(firstColor);
    cursor.insertText(QString::fromStdString(first), firstFormat);
    QTextCharFormat secondFormat;
    secondFormat.setForeground(secondColor);
    // An empty second part adds no line feed either, which keeps ShowText's single text free of a
    // blank line below it.
    if (!second.empty()) {
        cursor.insertText(QStringLiteral("\n") + QString::fromStdString(second), secondFormat);
    }
    show();
    raise();
}

void TFormMsgBoxMapaNieZebrana::ShowText(const std::string& text) {
    ShowTwoParts(text, Qt::blue, std::string(), Qt::blue);
}

void TFormMsgBoxMapaNieZebrana::LabelLinkClick() {
    // The box closes first because the main window takes no input while it is open, and the
    // callback is to show something there.
    close();
    if (showPetrolMapCollection_) {
        showPetrolMapCollection_();
    }
}
