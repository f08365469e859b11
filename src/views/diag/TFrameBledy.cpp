/*
 * Builds the widgets of the errors tab: a strip of fixed height with a check box and the clear
 * button, above three read-only lists that share the remaining height. The frame looks after
 * layout and colours only; the constructor hands the lists and the button to the GUI logic, which
 * fills and empties them. An event filter on the area around the lists recomputes their heights
 * whenever that area is resized.
 */
#include "TFrameBledy.h"

#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkPanel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTopStripHeight = 55;
constexpr int kCaptionStripHeight = 25;

QFrame* NamedFrame(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

QPlainTextEdit* NamedMemo(QWidget* parent, const char* name, const QColor& textColour) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Text, textColour);
    memo->setPalette(palette);
    return memo;
}

} // namespace

TFrameBledy::TFrameBledy(QWidget* owner) : TLogicWindowShell("TFrameBledy", TKind::Frame, owner) {
    SetKeepsModel(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = NamedFrame(this, "Panel1");
    Panel1->setFixedHeight(kTopStripHeight);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(4, 2, 4, 2);
    IlxVarkGroupBox13 = Attach(new TIlxVarkGroupBox(Panel1));
    IlxVarkGroupBox13->setObjectName("IlxVarkGroupBox13");
    IlxVarkGroupBox13->SetCaptionTranslate("301");
    auto* sound = new QHBoxLayout(IlxVarkGroupBox13);
    sound->setContentsMargins(6, 0, 6, 0);
    IlxVarkCheckBox10 = Attach(new TIlxVarkCheckBox(IlxVarkGroupBox13));
    IlxVarkCheckBox10->setObjectName("IlxVarkCheckBox10");
    IlxVarkCheckBox10->SetParameterNumber(175);
    IlxVarkCheckBox10->SetCaptionTranslate("302");
    sound->addWidget(IlxVarkCheckBox10);
    top->addWidget(IlxVarkGroupBox13, 1);
    ButtonKasuj = Attach(new TIlxVarkBitBtn(Panel1));
    ButtonKasuj->setObjectName("ButtonKasuj");
    ButtonKasuj->SetSendCommandOnClick(false);
    ButtonKasuj->SetCaptionTranslate("313");
    QFont bold = ButtonKasuj->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    ButtonKasuj->setFont(bold);
    top->addWidget(ButtonKasuj, 1);
    layout->addWidget(Panel1);

    Panel2 = NamedFrame(this, "Panel2");
    layout->addWidget(Panel2, 1);
    auto* lists = new QVBoxLayout(Panel2);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    // Builds one list: a caption strip of fixed height with a memo below that takes the rest. The
    // caption and memo parameters are references to members, so each call sets those two itself
    // and returns only the panel. The panel is added without a stretch factor because FrameResize
    // fixes its height.
    const auto listPanel = [this, lists](const char* panelName, TIlxVarkPanel*& caption,
                                         const char* captionName, const char* key, QPlainTextEdit*& memo,
                                         const char* memoName, const QColor& colour) {
        QFrame* panel = NamedFrame(Panel2, panelName);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        caption = Attach(new TIlxVarkPanel(panel));
        caption->setObjectName(QLatin1String(captionName));
        caption->setFixedHeight(kCaptionStripHeight);
        caption->SetCaptionTranslate(key);
        column->addWidget(caption);
        memo = NamedMemo(panel, memoName, colour);
        column->addWidget(memo, 1);
        lists->addWidget(panel);
        return panel;
    };
    // The order of these calls is the order on the screen, from top to bottom, and does not follow
    // the numbers in the names.
    Panel4 = listPanel("Panel4", IlxVarkPanel27, "IlxVarkPanel27", "311", Memo3, "Memo3",
                       QColor(0x80, 0x80, 0x00));
    Panel6 = listPanel("Panel6", IlxVarkPanel30, "IlxVarkPanel30", "312", Memo2, "Memo2",
                       QColor(0x80, 0x00, 0x00));
    Panel5 = listPanel("Panel5", IlxVarkPanel28, "IlxVarkPanel28", "310", Memo1, "Memo1",
                       QColor(0xFF, 0x00, 0x00));
    // Takes the few pixels that the truncated heights of FrameResize leave over.
    lists->addStretch(1);
    // Installed only now that the three panels exist: FrameResize uses their pointers, which have
    // no value before.
    Panel2->installEventFilter(this);

    // The arguments go by role, not by place on the screen. Three of them have the same type, so
    // the compiler would not notice a swap.
    GetGuiLogic().SetControls(Memo1, Memo2, ButtonKasuj, Memo3);
}

// The outer lists get a quarter each and the middle one half less 2 pixels. A height of 401 gives
// 100, 198 and 100, with 3 pixels left for the stretch. Under 4 pixels the middle value drops
// below zero, for example to -1 at a height of 2, so it is held at 0.
void TFrameBledy::FrameResize() {
    const double h = Panel2->height();
    const int quarter = static_cast<int>(std::trunc(h * 0.25));
    Panel4->setFixedHeight(quarter);
    Panel5->setFixedHeight(quarter);
    Panel6->setFixedHeight(std::max(0, static_cast<int>(std::trunc(h * 0.5 - 2))));
}

bool TFrameBledy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel2 && event->type() == QEvent::Resize) {
        FrameResize();
    }
    // The resize is only observed; swallowing it here would keep it from Panel2 itself.
    return TLogicWindowShell::eventFilter(watched, event);
}
