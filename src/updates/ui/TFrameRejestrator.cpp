#include "TFrameRejestrator.h"

#include <QFrame>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const kSplitterKey = "DataRecorder/Splitter1Position";

QFrame* MakePanel(QSplitter* splitter, const char* name) {
    auto* panel = new QFrame(splitter);
    panel->setObjectName(QString::fromLatin1(name));
    splitter->addWidget(panel);
    return panel;
}

} // namespace

TFrameRejestrator::TFrameRejestrator(QWidget* owner)
    : TProgramWindowShell("TFrameRejestrator", TKind::Frame, owner), statusTimer_(new QTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(Splitter1);
    PanelStatus = MakePanel(Splitter1, "PanelStatus");
    PanelOscyloskop = MakePanel(Splitter1, "PanelOscyloskop");
    PanelOscyloskop->setLayout(new QVBoxLayout);
    statusTimer_->setInterval(kStatusIntervalMs);
    connect(statusTimer_, &QTimer::timeout, this, [this] { RefreshStatus(); });
}

void TFrameRejestrator::Activate() {
    statusTimer_->start();
    RefreshStatus();
    updateGeometry();
}

void TFrameRejestrator::Deactivate() {
    statusTimer_->stop();
}

void TFrameRejestrator::RefreshStatus() {
    // No recorder is reached yet.
}

void TFrameRejestrator::SaveSettings(QSettings& ini) {
    const QList<int> sizes = Splitter1->sizes();
    const bool laidOut = !sizes.isEmpty() && sizes.first() + sizes.last() > 0;
    const int position = laidOut ? sizes.first() : splitterPosition_;
    if (position >= 0) {
        ini.setValue(kSplitterKey, position);
    }
}

void TFrameRejestrator::LoadSettings(QSettings& ini) {
    bool ok = false;
    const int position = ini.value(kSplitterKey).toInt(&ok);
    if (!ok || position < 0) {
        return;
    }
    splitterPosition_ = position;
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.isEmpty() ? 0 : sizes.first() + sizes.last();
    if (total > position) {
        Splitter1->setSizes({position, total - position});
    }
}
