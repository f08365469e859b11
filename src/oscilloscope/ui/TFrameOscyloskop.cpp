#include "TFrameOscyloskop.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* MakeButton(QWidget* parent, QBoxLayout* layout, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

} // namespace

TFrameOscyloskop::TFrameOscyloskop(QWidget* owner)
    : TLogicWindowShell("TFrameOscyloskop", TKind::Frame, owner) {
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    ButtonEject = MakeButton(this, buttons, "ButtonEject");
    ButtonPlay = MakeButton(this, buttons, "ButtonPlay");
    ButtonRec = MakeButton(this, buttons, "ButtonRec");
    ButtonStop = MakeButton(this, buttons, "ButtonStop");
    ButtonZmniejsz = MakeButton(this, buttons, "ButtonZmniejsz");
    ButtonZwieksz = MakeButton(this, buttons, "ButtonZwieksz");
    buttons->addStretch();
    layout->addStretch();
}
