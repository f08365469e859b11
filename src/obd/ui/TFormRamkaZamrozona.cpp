#include "TFormRamkaZamrozona.h"

#include "ObdGridLook.h"
#include "TAVirtualVark.h"
#include "TKontrolerVark_v4.h"
#include "TOBD_PID.h"
#include "TVark_v4.h"
#include "Translate.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kColumns = 6;

QString Text(const char* key) {
    return QString::fromStdString(Translate(key));
}

QString Hex(unsigned value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper() + QLatin1Char('h');
}

} // namespace

TFormRamkaZamrozona::TFormRamkaZamrozona(QWidget* owner)
    : TProgramWindowShell("TFormRamkaZamrozona", TKind::Form, owner) {
    // Above the trouble-code window, which stays on top and opens this one.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(782, 516);
    setWindowTitle(QStringLiteral("FormRamkaZamrozona"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(3, 5, 773, 16);
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    Label1->setFont(bold);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);

    StringGridParametry = MakeObdGrid(this, "StringGridParametry", kColumns, {});
    StringGridParametry->setGeometry(3, 25, 775, 451);
    ImageLupka = MakeMagnifier(StringGridParametry, "ImageLupka");
    ZnakZapytania = MakeQuestionMark(StringGridParametry, "ZnakZapytania");

    ButtonExit = new QPushButton(this);
    ButtonExit->setObjectName(QStringLiteral("ButtonExit"));
    ButtonExit->setGeometry(687, 481, 90, 30);
    ButtonExit->setFont(bold);

    TimerAnimate = new QTimer(this);
    TimerAnimate->setObjectName(QStringLiteral("TimerAnimate"));
    TimerAnimate->setInterval(200);

    connect(ButtonExit, &QPushButton::clicked, this, [this] { ButtonExitClick(); });
    connect(TimerAnimate, &QTimer::timeout, this, [this] { TimerAnimateTimer(); });

    ClearObdGrid(StringGridParametry, 1);
    SetObdGridEnabled(StringGridParametry, false, {});
}

TFormRamkaZamrozona::~TFormRamkaZamrozona() {
    Unsubscribe();
}

void TFormRamkaZamrozona::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    TKontrolerVark_v4* const before = Logic();
    if (model.get() != Model.get()) {
        Unsubscribe();
    }
    Model = model;
    ModelV4 = dynamic_cast<TVark_v4*>(model.get());

    setWindowTitle(Text("1900"));
    Label1->setText(Text("1970"));
    ButtonExit->setText(Text("1960"));

    StringGridParametry->setColumnCount(kColumns);
    StringGridParametry->verticalHeader()->setDefaultSectionSize(27);
    const int width = StringGridParametry->width();
    const int narrow = static_cast<int>(std::trunc(width * 0.075 - 2));
    const int name = static_cast<int>(std::trunc(width * 0.4 - 2));
    const int value = static_cast<int>(std::trunc(width * 0.23 - 2));
    const int widths[kColumns] = {narrow, narrow, narrow, name, value,
                                  width - 30 - narrow - narrow - narrow - name - value};
    for (int column = 0; column < kColumns; ++column) {
        StringGridParametry->setColumnWidth(column, widths[column]);
    }
    SetObdGridEnabled(StringGridParametry, StringGridParametry->isEnabled(), Headers());

    ImageLupka->move(390, 200);
    ZnakZapytania->move(390, 170);
    AnimationStep = 0;
    MagnifierPath(390, 200, 1.0, AnimationLeft, AnimationTop);

    // The read of a model bound away will not be heard of any more.
    if (Logic() != before && waiting_) {
        EndWaitingFailed();
    }
}

void TFormRamkaZamrozona::SetLanguageFileName(const std::string& path) {
    TProgramWindowShell::SetLanguageFileName(path);
    LanguageFileName = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

QStringList TFormRamkaZamrozona::Headers() const {
    return {Text("1971"), Text("1972"), Text("1973"), Text("1974"), Text("1975"), Text("1976")};
}

TKontrolerVark_v4* TFormRamkaZamrozona::Logic() const {
    return ModelV4 != nullptr ? dynamic_cast<TKontrolerVark_v4*>(ModelV4->GetKontrolerVark_v4()) : nullptr;
}

void TFormRamkaZamrozona::Unsubscribe() {
    if (TKontrolerVark_v4* logic = Logic()) {
        logic->OnObdFreezeFramesRead.RemoveObject(this);
    }
}

void TFormRamkaZamrozona::showEvent(QShowEvent* event) {
    TProgramWindowShell::showEvent(event);
    if (event->spontaneous()) {
        if (waiting_) {
            TimerAnimate->start();
        }
        return;
    }
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    ReadFreezeFrames();
}

void TFormRamkaZamrozona::closeEvent(QCloseEvent* event) {
    // Exit and the close box alike: a read left running would refuse the next showing's.
    if (TKontrolerVark_v4* logic = Logic(); logic != nullptr && logic->IsObdRequestRunning()) {
        logic->CancelObdRequest();
    }
    TProgramWindowShell::closeEvent(event);
}

void TFormRamkaZamrozona::hideEvent(QHideEvent* event) {
    TProgramWindowShell::hideEvent(event);
    TimerAnimate->stop();
}

void TFormRamkaZamrozona::ReadFreezeFrames() {
    TKontrolerVark_v4* logic = Logic();
    if (logic == nullptr) {
        // Nothing to ask without the adapter (generation 2 or 3).
        ClearObdGrid(StringGridParametry, 1);
        SetObdGridEnabled(StringGridParametry, false, {});
        ZnakZapytania->hide();
        ImageLupka->hide();
        return;
    }
    BeginWaiting();
    if (!logic->ReadObdFreezeFrames()) {
        EndWaitingFailed();
    }
}

void TFormRamkaZamrozona::BeginWaiting() {
    Logic()->OnObdFreezeFramesRead.Add(this, &TFormRamkaZamrozona::OnFreezeFramesRead);
    ClearObdGrid(StringGridParametry, 1);
    ZnakZapytania->hide();
    SetObdGridEnabled(StringGridParametry, false, {});
    StringGridParametry->repaint();
    ImageLupka->show();
    TimerAnimate->start();
    waiting_ = true;
}

void TFormRamkaZamrozona::EndWaitingFailed() {
    waiting_ = false;
    ImageLupka->hide();
    TimerAnimate->stop();
    ZnakZapytania->show();
}

void TFormRamkaZamrozona::OnFreezeFramesRead() {
    TKontrolerVark_v4* logic = Logic();
    if (logic == nullptr || !logic->IsObdFreezeFrameRead()) {
        EndWaitingFailed();
        return;
    }
    waiting_ = false;
    ZnakZapytania->hide();
    ImageLupka->hide();
    TimerAnimate->stop();
    SetObdGridEnabled(StringGridParametry, true, Headers());
    const auto& frames = logic->GetObdFreezeFrames();
    int pids = 0;
    for (const auto& frame : frames) {
        pids += static_cast<int>(frame.size());
    }
    // One empty row stays after the last parameter.
    ClearObdGrid(StringGridParametry, pids + 1);
    const bool polish = LanguageFileName == "Polish.lng";
    int row = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        for (const std::shared_ptr<TOBD_PID>& pid : frames[k]) {
            SetObdCell(StringGridParametry, row, 0, QString::number(k));
            SetObdCell(StringGridParametry, row, 1, Hex(pid->GetFrameNumber()));
            SetObdCell(StringGridParametry, row, 2, Hex(pid->GetPid()));
            SetObdCell(StringGridParametry, row, 3,
                       QString::fromStdString(polish ? pid->GetNamePl() : pid->GetNameEn()));
            SetObdCell(StringGridParametry, row, 4, QString::fromStdString(pid->GetValueText()));
            SetObdCell(StringGridParametry, row, 5, QString::fromStdString(pid->GetUnitsText()));
            ++row;
        }
    }
    StringGridParametry->repaint();
}

void TFormRamkaZamrozona::TimerAnimateTimer() {
    if (AnimationLeft.size() < 5) {
        return;
    }
    const auto step = static_cast<std::size_t>(AnimationStep);
    ImageLupka->move(AnimationLeft[step], AnimationTop[step]);
    AnimationStep = (AnimationStep + 1) % 5;
}
