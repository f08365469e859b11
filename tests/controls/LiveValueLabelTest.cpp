// A value label that shows a live value: an unchanged text costs no repaint, a steady label
// never asks its layout to lay the window out anew (yet never cuts a text), an opaque one
// repaints only itself, and a paced one shows a burst of changes once per beat, the last value
// of the burst, while blanking and redrawing stay immediate. It draws what a plain label draws.

#include "BoundControlsRig.h"
#include "FormatFloat.h"
#include "TIlxVarkLabelValue.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <initializer_list>
#include <map>

namespace {

using namespace bound;

/// Counts the paint events of the watched widgets and the layout requests they receive.
class TEventCounter : public QObject {
public:
    void Watch(QWidget* widget) { widget->installEventFilter(this); }
    [[nodiscard]] int Paints(const QObject* widget) const { return Count(widget, QEvent::Paint); }
    [[nodiscard]] int LayoutRequests(const QObject* widget) const {
        return Count(widget, QEvent::LayoutRequest);
    }
    void Clear() { counts_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        ++counts_[{watched, event->type()}];
        return false;
    }

private:
    [[nodiscard]] int Count(const QObject* widget, QEvent::Type type) const {
        const auto found = counts_.find({widget, type});
        return found == counts_.end() ? 0 : found->second;
    }
    std::map<std::pair<const QObject*, QEvent::Type>, int> counts_;
};

class LiveValueLabel : public BoundControls {
protected:
    void SetUp() override {
        BoundControls::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ControllerHolds(kInjectionOpeningAt, 10);
        auto* rowLayout = new QHBoxLayout(&window);
        group = new QGroupBox(QStringLiteral("Group"), &window);
        rowLayout->addWidget(group);
        auto* groupLayout = new QHBoxLayout(group);
        caption = new QLabel(QStringLiteral("Caption"), group);
        groupLayout->addWidget(caption, 1);
        label = Add<TIlxVarkLabelValue>(group);
        groupLayout->addWidget(label);
        label->SetParameterNumber(kInjectionOpening);
        label->SetSteadySize(label->RoomFor(QStringLiteral("88,88")));
        label->SetOpaqueBackground();
        Bind();
        label->Redraw();
        for (QWidget* widget : std::initializer_list<QWidget*>{&window, group, caption, label}) {
            counter.Watch(widget);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        counter.Clear();
    }
    // The controller's settings now hold the byte, and the model reads them, the window
    // refreshing on each of its ticks.
    void ControllerChanges(std::uint8_t value) {
        sim.SetImageByte(kInjectionOpeningAt, value);
        (void)model->GetSettingsReadPacket()->Enqueue();
        SettleWrites();
    }
    // The clock stands at the start of a beat of the label's pace.
    void ToBeatStart() {
        const TMillis pace = label->GetPace();
        clock.Advance(pace - NowMs() % pace);
    }

    QGroupBox* group = nullptr;
    QLabel* caption = nullptr;
    TIlxVarkLabelValue* label = nullptr;
    TEventCounter counter;
};

TEST_F(LiveValueLabel, AnUnchangedValueIsNeitherRepaintedNorLaidOut) {
    ASSERT_EQ(label->text(), "1,00");
    label->Przerysuj();
    source.RedrawAll();
    ControllerChanges(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Paints(label), 0);
    EXPECT_EQ(counter.Paints(group), 0);
    EXPECT_EQ(counter.LayoutRequests(group), 0);
    EXPECT_EQ(counter.LayoutRequests(&window), 0);
}

TEST_F(LiveValueLabel, ANewValueRepaintsOnlyItsLabelAndLaysNothingOut) {
    const QSize size = label->size();
    const QRect geometry = label->geometry();
    for (const std::uint8_t value : {123, 5, 255}) {
        counter.Clear();
        ControllerChanges(value);
        QCoreApplication::processEvents();
        EXPECT_EQ(label->text().toStdString(), FormatFloat("0.00;-0.00;0.00", value / 10.0));
        EXPECT_GE(counter.Paints(label), 1) << value;
        EXPECT_EQ(counter.Paints(group), 0) << "opaque: the group behind is not repainted";
        EXPECT_EQ(counter.Paints(caption), 0);
        EXPECT_EQ(counter.LayoutRequests(group), 0) << "steady: nothing is laid out anew";
        EXPECT_EQ(counter.LayoutRequests(&window), 0);
        EXPECT_EQ(label->size(), size);
        EXPECT_EQ(label->geometry(), geometry);
    }
}

TEST_F(LiveValueLabel, AWiderTextWidensTheSteadyLabelAndIsNeverCut) {
    const int steadyWidth = label->width();
    label->SetFloatFormat("0.000000;-0.000000;0.000000");
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), "1,000000");
    EXPECT_GT(label->width(), steadyWidth);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    // It keeps the room: a shorter text asks for no layout again.
    const int widened = label->width();
    label->SetFloatFormat("0.00;-0.00;0.00");
    counter.Clear();
    ControllerChanges(77);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), "7,70");
    EXPECT_EQ(label->width(), widened);
    EXPECT_EQ(counter.LayoutRequests(group), 0);
}

TEST_F(LiveValueLabel, APacedLabelShowsABurstOncePerBeatWithItsLastValue) {
    // A beat longer than the model's reads, which take a few ticks each.
    label->SetPace(10000);
    ToBeatStart();
    ControllerChanges(20);
    EXPECT_EQ(label->text(), "2,00") << "the first change of a beat is shown at once";
    EXPECT_FALSE(label->IsWaiting());

    ControllerChanges(30);
    ControllerChanges(40);
    EXPECT_EQ(label->text(), "2,00") << "further changes wait for the next beat";
    EXPECT_TRUE(label->IsWaiting());
    EXPECT_FALSE(source.IsAtRest()) << "a waiting value keeps the refreshes going";
    source.Process();
    EXPECT_EQ(label->text(), "2,00");

    // The next beat shows the last value, though nothing changed since.
    ToBeatStart();
    source.Process();
    EXPECT_EQ(label->text(), "4,00");
    EXPECT_FALSE(label->IsWaiting());
    EXPECT_TRUE(source.IsAtRest());

    // Blanking is never paced, nor is a redraw of a window shown again.
    ControllerChanges(50);
    ControllerChanges(60);
    ASSERT_TRUE(label->IsWaiting());
    label->SetNoCurrentValue(true);
    EXPECT_EQ(label->text(), "");
    label->SetNoCurrentValue(false);
    EXPECT_EQ(label->text(), "6,00");
    ControllerChanges(70);
    ASSERT_TRUE(label->IsWaiting());
    source.RedrawAll();
    EXPECT_EQ(label->text(), "7,00");
    EXPECT_FALSE(label->IsWaiting());

    // Without a pace every change is shown at once.
    ControllerChanges(80);
    ASSERT_TRUE(label->IsWaiting());
    label->SetPace(0);
    EXPECT_EQ(label->text(), "8,00") << "a waiting value is shown when the pace ends";
    ControllerChanges(90);
    EXPECT_EQ(label->text(), "9,00");
}

// Without a frame the label draws its number itself, pixel for pixel as a plain label does.
TEST(LiveValueLabelDrawing, ANumberIsDrawnAsAPlainLabelDrawsIt) {
    struct Case {
        const char* text;
        Qt::Alignment alignment;
        bool enabled;
        int margin;
    };
    const Case cases[] = {{"2367", Qt::AlignRight | Qt::AlignVCenter, true, 0},
                          {"-0,43", Qt::AlignLeft | Qt::AlignTop, true, 2},
                          {"13,78", Qt::AlignCenter, false, 0},
                          {"", Qt::AlignRight | Qt::AlignVCenter, true, 0}};
    for (const Case& c : cases) {
        TIlxVarkLabelValue value;
        QLabel plain;
        for (QLabel* label : {static_cast<QLabel*>(&value), &plain}) {
            QFont font = label->font();
            font.setPixelSize(17);
            font.setBold(true);
            label->setFont(font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
            label->setPalette(palette);
            label->setAutoFillBackground(true);
            label->setAlignment(c.alignment);
            label->setMargin(c.margin);
            label->setEnabled(c.enabled);
            label->setText(QString::fromLatin1(c.text));
            label->resize(60, 24);
        }
        EXPECT_EQ(value.grab().toImage(), plain.grab().toImage()) << c.text;
    }
}

// An opaque label fills its background itself, in the painter of its number, and looks as a
// plain label with an automatically filled background does, on its own and in a window of
// another colour, with a number, with a text the plain label draws for it, and after its
// palette changes; a brush with holes is left to Qt. A label lower than its line (its comma
// reaching below it) cuts the line at its own edges, with or without a margin, and leaves the
// window around it as it was.
TEST(LiveValueLabelDrawing, AnOpaqueLabelLooksAsOneWithAFilledBackground) {
    struct Case {
        const char* text;
        QBrush background;
        bool frame;
        int height = 24;
        int margin = 0;
        int pixelSize = 0;
    };
    const Case cases[] = {{"-13,78", QColor(255, 255, 200), false},
                          {"2367", QColor(0, 0, 0), false},
                          {"0,43", QColor(200, 255, 200), true},
                          {"<b>8</b>", QColor(255, 255, 200), false},
                          {"5,5", QBrush(QColor(255, 0, 0), Qt::Dense4Pattern), false},
                          {"-13,78", QColor(255, 255, 200), false, 13},
                          {"0,7", QColor(255, 255, 200), false, 11},
                          {"0,7", QColor(255, 255, 200), false, 14, 0, 17},
                          {"42,5", QColor(255, 255, 200), false, 15, 2, 17}};
    for (const Case& c : cases) {
        QWidget window;
        window.resize(150, 40);
        QPalette outside = window.palette();
        outside.setColor(QPalette::Window, QColor(40, 90, 160));
        window.setPalette(outside);
        window.setAutoFillBackground(true);
        auto* value = new TIlxVarkLabelValue(&window);
        auto* plain = new QLabel(&window);
        value->SetOpaqueBackground();
        plain->setAutoFillBackground(true);
        int left = 5;
        for (QLabel* label : {static_cast<QLabel*>(value), plain}) {
            label->setGeometry(left, 8, 60, c.height);
            label->setMargin(c.margin);
            if (c.pixelSize > 0) {
                QFont font = label->font();
                font.setPixelSize(c.pixelSize);
                label->setFont(font);
            }
            left += 70;
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
            palette.setBrush(QPalette::Window, c.background);
            label->setPalette(palette);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c.frame) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            }
            label->setText(QString::fromLatin1(c.text));
        }
        EXPECT_EQ(value->testAttribute(Qt::WA_OpaquePaintEvent), c.background.isOpaque()) << c.text;
        EXPECT_EQ(value->grab().toImage(), plain->grab().toImage()) << c.text;
        const QImage shown = window.grab().toImage();
        EXPECT_EQ(shown.copy(2, 4, 66, c.height + 8), shown.copy(72, 4, 66, c.height + 8)) << c.text;
    }
}

} // namespace
