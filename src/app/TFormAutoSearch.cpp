#include "TFormAutoSearch.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkLabel.h"
#include "TKontrolerAplikacji.h"
#include "Translate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kLupkaLeft = 185;
constexpr int kLupkaTop = 50;
constexpr double kDesignLabelWidth = 501.0;

int Trunc(double value) {
    return static_cast<int>(std::trunc(value));
}

// A magnifier: a ring with a handle.
QPixmap Magnifier() {
    QPixmap picture(30, 45);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 4));
    painter.drawEllipse(QRect(3, 3, 22, 22));
    painter.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPoint(20, 26), QPoint(27, 42));
    return picture;
}

} // namespace

TFormAutoSearch::TFormAutoSearch(QWidget* owner)
    : TProgramWindowShell("TFormAutoSearch", TKind::Form, owner), application_(GetKontrolerAplikacji()) {
    // Above the main window that owns it, never above a message box or another program.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("$AutoSearch"));

    ImageLupka = new QLabel(this);
    ImageLupka->setObjectName(QStringLiteral("ImageLupka"));
    ImageLupka->setGeometry(kLupkaLeft, kLupkaTop, 30, 45);
    ImageLupka->setScaledContents(true);
    ImageLupka->setPixmap(Magnifier());
    // The magnifier fills its own background, the window's: a step of the animation then moves
    // its picture as it is and repaints only the strip it left, not the picture once more and
    // the window beneath it.
    ImageLupka->setAutoFillBackground(true);

    IlxVarkLabel1 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel1->setObjectName(QStringLiteral("IlxVarkLabel1"));
    // The magnifier swings below the message, never into it.
    IlxVarkLabel1->setGeometry(0, 28, 501, 22);
    IlxVarkLabel1->setAlignment(Qt::AlignCenter);
    QFont large = IlxVarkLabel1->font();
    large.setPixelSize(17);
    IlxVarkLabel1->setFont(large);
    IlxVarkLabel1->setText(QString::fromUtf8("Trwa autowyszukiwanie sterownika. Proszę czekać"));
    IlxVarkLabel1->SetCaptionTranslate("2101");

    LabelPortName = new QLabel(this);
    LabelPortName->setObjectName(QStringLiteral("LabelPortName"));
    LabelPortName->setGeometry(230, 62, 270, 20);
    LabelPortName->setFont(large);
    LabelPortName->setText(QStringLiteral("$Port"));

    ButtonExit = Attach(new TIlxVarkBitBtn(this));
    ButtonExit->setObjectName(QStringLiteral("ButtonExit"));
    ButtonExit->setGeometry(403, 84, 90, 35);
    ButtonExit->setText(QString::fromUtf8("Wyjście"));
    ButtonExit->SetSendCommandOnClick(false);
    ButtonExit->SetCaptionTranslate("2110");
    connect(ButtonExit, &QPushButton::clicked, this, [this] { ButtonExitClick(); });

    TimerAnimate = new QTimer(this);
    TimerAnimate->setObjectName(QStringLiteral("TimerAnimate"));
    TimerAnimate->setInterval(kAnimationIntervalMs);
    connect(TimerAnimate, &QTimer::timeout, this, [this] { TimerAnimateTimer(); });

    // Ready before the first bind, so that Exit always works.
    closer_.SetControl(this);
    if (application_ != nullptr) {
        application_->OnUpdateModeConnected.AddSimple(this, &TFormAutoSearch::OnSearchProgress);
        application_->OnConnected.AddSimple(this, &TFormAutoSearch::OnSearchProgress);
        application_->OnPortProbing.AddSimple(this, &TFormAutoSearch::OnSearchProgress);
        application_->OnPortSearchStarted.AddSimple(this, &TFormAutoSearch::OnSearchStarted);
        application_->OnPortSearchFinished.AddSimple(this, &TFormAutoSearch::OnSearchFinished);
        application_->OnDisconnected.AddSimple(this, &TFormAutoSearch::OnSearchGaveUp);
    }
}

TFormAutoSearch::~TFormAutoSearch() {
    if (application_ != nullptr && application_ == GetKontrolerAplikacji()) {
        application_->OnUpdateModeConnected.RemoveSimple(this, &TFormAutoSearch::OnSearchProgress);
        application_->OnConnected.RemoveSimple(this, &TFormAutoSearch::OnSearchProgress);
        application_->OnPortProbing.RemoveSimple(this, &TFormAutoSearch::OnSearchProgress);
        application_->OnPortSearchStarted.RemoveSimple(this, &TFormAutoSearch::OnSearchStarted);
        application_->OnPortSearchFinished.RemoveSimple(this, &TFormAutoSearch::OnSearchFinished);
        application_->OnDisconnected.RemoveSimple(this, &TFormAutoSearch::OnSearchGaveUp);
    }
}

void TFormAutoSearch::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    setWindowTitle(QString::fromStdString(Translate("2100")));
    closer_.SetControl(this);
}

void TFormAutoSearch::showEvent(QShowEvent* event) {
    TProgramWindowShell::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFormAutoSearch::closeEvent(QCloseEvent* event) {
    FormClose();
    TProgramWindowShell::closeEvent(event);
}

void TFormAutoSearch::FormShow() {
    const double scale = IlxVarkLabel1->width() / kDesignLabelWidth;
    const int left = Trunc(kLupkaLeft * scale);
    const int top = Trunc(kLupkaTop * scale);
    ImageLupka->move(left, top);
    path_ = {
        {left, top},
        {Trunc(left + 3 * scale), Trunc(top + 3 * scale)},
        {Trunc(left + 6 * scale), Trunc(top + 6 * scale)},
        {Trunc(left + 3 * scale), Trunc(top + 9 * scale)},
        {Trunc(left - 3 * scale), Trunc(top + 6 * scale)},
    };
    LabelPortName->clear();
    TimerAnimate->start();
    if (QWidget* main = FindProgramWidget("TFormMain"); main != nullptr && main != this) {
        main->setEnabled(false);
        // A disabled window disables its child windows too; this one stays usable.
        setEnabled(true);
    }
}

void TFormAutoSearch::FormClose() {
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->StopPortAutoSearch();
    }
    TimerAnimate->stop();
    if (QWidget* main = FindProgramWidget("TFormMain"); main != nullptr && main != this) {
        main->setEnabled(true);
    }
    hide();
}

void TFormAutoSearch::ButtonExitClick() {
    closer_.CloseForm();
}

void TFormAutoSearch::TimerAnimateTimer() {
    if (path_.empty()) {
        return;
    }
    if (nextPoint_ >= path_.size()) {
        nextPoint_ = 0;
    }
    ImageLupka->move(path_[nextPoint_]);
    nextPoint_ = (nextPoint_ + 1) % path_.size();
}

void TFormAutoSearch::OnSearchProgress() {
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    if (application != nullptr && application->IsPortAutoSearchRunning()) {
        LabelPortName->setText(QString::fromStdString(application->GetProbedPortName()));
        return;
    }
    if (application != nullptr) {
        application->StopPortAutoSearch();
    }
    closer_.CloseForm();
}

void TFormAutoSearch::OnSearchStarted() {
    show();
    raise();
}

void TFormAutoSearch::OnSearchGaveUp() {
    // Every port has been tried: the window stays until the technician has read that no
    // controller was found, with nothing more to search for. A magnifier still walking would
    // say otherwise, and would repaint the window five times a second for as long as that
    // message waits.
    TimerAnimate->stop();
}

void TFormAutoSearch::OnSearchFinished() {
    if (isVisible()) {
        close();
    } else {
        FormClose();
    }
}
