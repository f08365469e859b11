/*
 * Builds the about window from fixed coordinates in its constructor, with placeholder texts where
 * a translation is due, and lets BindWindow put in the translated title and re-fit the version
 * word. The web label is both display and storage: GetWebAddress and the click handler read the
 * address back from its text.
 */
#include "TFormAboutBox.h"

#include "TIlxVarkLabel.h"
#include "TKontrolerAplikacji.h"
#include "ZemoEdition.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QUrl>

#include <algorithm>

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, int x, int y, int pixelSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The application controller's version wins; without a controller the version given to Qt's
// application object is shown, so the label needs no controller.
std::string FileVersion() {
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        return application->GetFileVersion();
    }
    return QCoreApplication::applicationVersion().toStdString();
}

// Where the word "version" ends, and its design width.
constexpr int kVersionWordRight = 187;
// The word starts at 187 - 45 = 142 and ends at 187, which leaves 7 pixels before the version
// number at 194.
constexpr int kVersionWordWidth = 45;

} // namespace

TFormAboutBox::TFormAboutBox(QWidget* owner) : TProgramWindowShell("TFormAboutBox", TKind::Form, owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, BoxColour());
    setPalette(palette);
    setWindowTitle(QStringLiteral("FormAboutBox"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The white panel starts at 487 - 173 = 314, just right of the dividing line, which ends at
    // 310.
    Panel1->setGeometry(kClientWidth - 173, 0, 173, kClientHeight);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(6, 115, 160, 70);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(0, 150, 310, 2);

    Label1 = MakeLabel(this, "Label1", 66, 38, 33, true);
    Label1->setText(QStringLiteral("Zemo"));
    SetTextColour(Label1, QColor(0, 128, 0));

    IlxVarkLabel1 = Attach(new TIlxVarkLabel(this));
    IlxVarkLabel1->setObjectName(QStringLiteral("IlxVarkLabel1"));
    IlxVarkLabel1->setGeometry(kVersionWordRight - kVersionWordWidth, 110, kVersionWordWidth, 16);
    IlxVarkLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = IlxVarkLabel1->font();
    bold.setPixelSize(13);
    bold.setBold(true);
    IlxVarkLabel1->setFont(bold);
    IlxVarkLabel1->setText(QStringLiteral("wersja"));
    IlxVarkLabel1->SetCaptionTranslate("901");

    LabelExeVersion = MakeLabel(this, "LabelExeVersion", 194, 110, 13, true);
    QFont underlined = LabelExeVersion->font();
    underlined.setUnderline(true);
    LabelExeVersion->setFont(underlined);
    LabelExeVersion->setText(QString::fromStdString(FileVersion()));

    Label3 = MakeLabel(this, "Label3", 8, 158, 16, true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QString contact;
    for (const char* line : zemo_edition::kContactLines) {
        // Each line brings its own line break, so the label holds as many rows as the table has
        // entries, read as UTF-8.
        contact += QString::fromUtf8(line) + '\n';
    }
    Label3->setText(contact);
    // The design width at least, the widest contact line at the program's font if more.
    Label3->setFixedSize(std::max(288, Label3->sizeHint().width()), 100);
    SetTextColour(Label3, Qt::black);

    LabelWWW = MakeLabel(this, "LabelWWW", 8, 277, 13, false);
    QFont link = LabelWWW->font();
    link.setUnderline(true);
    LabelWWW->setFont(link);
    SetTextColour(LabelWWW, Qt::blue);
    LabelWWW->setCursor(Qt::PointingHandCursor);
    LabelWWW->setTextFormat(Qt::PlainText);
    LabelWWW->setText(QString::fromUtf8(zemo_edition::kWebAddress));
    LabelWWW->adjustSize();
    // The click reaches LabelWWWClick through this wrapper, because a QLabel has no clicked signal
    // of its own.
    webLabel_.SetControl(LabelWWW);
    webLabel_.SetOnClick([this](QObject* /*sender*/) { LabelWWWClick(); });
}

std::string TFormAboutBox::GetWebAddress() const {
    return LabelWWW->text().toStdString();
}

void TFormAboutBox::LabelWWWClick() {
    // Handed to the desktop as an address, never to a shell.
    const QUrl url(LabelWWW->text(), QUrl::StrictMode);
    // Strict parsing turns a malformed address into an invalid URL, and a file address is refused
    // as well; in both cases the click does nothing. The desktop's answer is dropped, so a failed
    // start of the browser goes unreported.
    if (url.isValid() && !url.isLocalFile()) {
        (void)QDesktopServices::openUrl(url);
    }
}

void TFormAboutBox::BindWindow(const std::shared_ptr<TAVirtualVark>& /*model*/) {
    setWindowTitle(QString::fromStdString(LangTranslator.Translate("900")));
    // The translated word grows to the left; it ends where the version number starts.
    const int width = std::max(kVersionWordWidth, IlxVarkLabel1->sizeHint().width());
    // The right edge stays at 187 while the left one moves: a word 60 pixels wide is placed at 187
    // - 60 = 127. A word narrower than 45 pixels keeps the design width and starts at 142.
    IlxVarkLabel1->setGeometry(kVersionWordRight - width, IlxVarkLabel1->y(), width, IlxVarkLabel1->height());
}
