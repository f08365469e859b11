/*
 * Checks that one wrapper gives many kinds of Qt widget the same few operations: caption, colour,
 * click handler and delayed closing. The fixture supplies a shown parent window, and ClickLog
 * records the sender that each handler call reports. A table test then runs the same steps on
 * every kind it lists, while further tests cover a wrapper with no control and the close timer.
 * The timer tests either let real time pass or call OnCloseTimer themselves, which makes a tick
 * happen at a known moment.
 */
#include "TVCLControlWrapper.h"
#include "TDraw3D.h"
#include "TPanel.h"

#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Must differ from clBtnFace(), since the tests tell a coloured control from an uncoloured one by
// comparing GetColor() with both.
const QColor testColor(12, 34, 56);

// Records which control sent each click.
struct ClickLog {
    std::vector<QObject*> senders;
    // The handler captures this, so the log has to outlive any click that can still reach it.
    TNotifyEvent Handler() {
        return [this](QObject* sender) { senders.push_back(sender); };
    }
};

class WrapperTest : public testing::Test {
protected:
    WrapperTest() {
        window.resize(400, 300);
        // Shown first, so that a child becomes visible as soon as its own show() is called. The
        // window also owns the children made with it as parent and deletes them when the test
        // ends.
        window.show();
    }
    QWidget window;
};

TEST_F(WrapperTest, PanelTakesCaptionColourAndClicks) {
    auto* panel = new TPanel(&window);
    panel->setGeometry(0, 0, 100, 40);
    panel->show();
    TVCLControlWrapper wrapper(panel);
    EXPECT_EQ(wrapper.GetControl(), panel);

    wrapper.SetText("Brak połączenia");
    EXPECT_EQ(panel->GetCaption(), QString::fromUtf8("Brak połączenia"));
    wrapper.SetColor(testColor);
    EXPECT_EQ(panel->palette().color(QPalette::Window), testColor);
    // A child widget does not paint its palette's Window colour unless it fills its own
    // background, so setting the palette alone would show nothing.
    EXPECT_TRUE(panel->autoFillBackground());
    EXPECT_EQ(wrapper.GetColor(), testColor);

    ClickLog first;
    ClickLog second;
    wrapper.SetOnClick(first.Handler());
    QTest::mouseClick(panel, Qt::LeftButton);
    // A right click must not count: after both clicks the first log may hold just one entry.
    QTest::mouseClick(panel, Qt::RightButton);
    // A new handler replaces the old one; an empty one removes it.
    wrapper.SetOnClick(second.Handler());
    QTest::mouseClick(panel, Qt::LeftButton);
    wrapper.SetOnClick({});
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_EQ(first.senders, std::vector<QObject*>{panel});
    EXPECT_EQ(second.senders, std::vector<QObject*>{panel});
}

TEST_F(WrapperTest, ButtonTakesCaptionAndClicksButNoColour) {
    auto* button = new QPushButton("old", &window);
    auto* other = new QPushButton("other", &window);
    const QPalette palette = button->palette();
    TVCLControlWrapper wrapper(button);

    wrapper.SetColor(testColor);
    // The whole palette is compared, so a change to any role would be noticed, not only to the
    // background.
    EXPECT_EQ(button->palette(), palette);
    EXPECT_EQ(wrapper.GetColor(), clBtnFace());
    wrapper.SetText("new");
    EXPECT_EQ(button->text(), "new");

    ClickLog log;
    wrapper.SetOnClick(log.Handler());
    // The handler stays with the button when the wrapper moves on.
    wrapper.SetControl(other);
    QTest::mouseClick(button, Qt::LeftButton);
    // Emits clicked on the newly wrapped button, yet the log must still hold only the old one:
    // SetControl neither moves nor copies the handler.
    other->click();
    EXPECT_EQ(log.senders, std::vector<QObject*>{button});
}

TEST_F(WrapperTest, EachKindTakesWhatItHas) {
    // One row per kind of control: how to make it, whether it takes a colour, how to read the
    // caption back, and the gesture that should reach the click handler.
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        bool coloured;
        std::function<QString(QWidget*)> caption; // what SetText changes
        std::function<void(QWidget*)> click;
    };
    // Near the left edge: a check box takes clicks on its box and text only.
    const auto mouseOn = [](QWidget* w) {
        // With the 150 by 100 size set in the loop, this clicks at (8, 50).
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    };
    // Reads the text through the meta-object property, so one function serves buttons, labels,
    // line edits and spin boxes without a cast.
    const auto text = [](QWidget* w) { return w->property("text").toString(); };
    const std::vector<Case> cases = {
        {"button", [](QWidget* p) { return new QPushButton(p); }, false, text, mouseOn},
        {"speed button", [](QWidget* p) { return new QToolButton(p); }, false, text, mouseOn},
        {"check box", [](QWidget* p) { return new QCheckBox(p); }, true, text, mouseOn},
        {"panel", [](QWidget* p) { return new TPanel(p); }, true,
         [](QWidget* w) { return static_cast<TPanel*>(w)->GetCaption(); }, mouseOn},
        {"label", [](QWidget* p) { return new QLabel(p); }, true, text, mouseOn},
        {"group box", [](QWidget* p) { return new QGroupBox(p); }, true,
         [](QWidget* w) { return static_cast<QGroupBox*>(w)->title(); }, mouseOn},
        {"spin edit", [](QWidget* p) { return new QDoubleSpinBox(p); }, true, text,
         [](QWidget* w) { QTest::mouseClick(w->findChild<QLineEdit*>(), Qt::LeftButton); }},
        {"combo box",
         [](QWidget* p) {
             auto* combo = new QComboBox(p);
             // Adding items to an empty combo box selects the first, so the caption before SetText
             // is "a" and must stay "a". The click step emits activated directly instead of
             // opening the popup list.
             combo->addItems({"a", "b"});
             return combo;
         },
         true, [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); },
         [](QWidget* w) { emit static_cast<QComboBox*>(w)->activated(1); }},
        {"mask edit",
         [](QWidget* p) {
             auto* edit = new QLineEdit(p);
             // The mask is all that separates this row from the plain "edit" row, which uses the
             // same class.
             edit->setInputMask("99");
             return edit;
         },
         true, [](QWidget*) { return QString(); }, mouseOn},
        {"draw grid", [](QWidget* p) { return new QTableWidget(2, 2, p); }, true,
         [](QWidget* w) { return w->windowTitle(); },
         [](QWidget* w) {
             auto* grid = static_cast<QTableWidget*>(w);
             // A scroll area gets its mouse events on the viewport, so the click goes there, at
             // the centre of the first cell.
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(0, 0)).center());
         }},
        {"edit", [](QWidget* p) { return new QLineEdit(p); }, true, text, mouseOn},
        {"chart", [](QWidget* p) { return new QChartView(p); }, true,
         [](QWidget* w) { return w->windowTitle(); },
         [](QWidget* w) { QTest::mouseClick(static_cast<QChartView*>(w)->viewport(), Qt::LeftButton); }},
        {"3-D drawing", [](QWidget* p) { return new TDraw3D(p); }, true,
         [](QWidget* w) { return w->windowTitle(); }, mouseOn},
        {"form", [](QWidget*) { return new QWidget; }, true, [](QWidget* w) { return w->windowTitle(); },
         mouseOn},
    };
    // The kinds whose caption SetText changes. For the others the text read before the call must
    // still be there after it.
    const QSet<QString> captioned = {"button", "speed button", "check box", "panel",
                                     "label",  "group box",    "form"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> owned;
        QWidget* widget = c.make(&window);
        // The form row ignores the parent it is given, so no window would delete that widget; the
        // pointer takes it over. It is declared before the wrapper, so the wrapper is destroyed
        // first.
        if (widget->parent() == nullptr) {
            owned.reset(widget);
        }
        widget->resize(150, 100);
        widget->show();
        const QString before = c.caption(widget);
        TVCLControlWrapper wrapper(widget);

        wrapper.SetColor(testColor);
        EXPECT_EQ(wrapper.GetColor() == testColor, c.coloured);
        if (!c.coloured) {
            EXPECT_EQ(wrapper.GetColor(), clBtnFace());
        }
        wrapper.SetText("Caption");
        EXPECT_EQ(c.caption(widget), captioned.contains(c.name) ? QString("Caption") : before);

        ClickLog log;
        wrapper.SetOnClick(log.Handler());
        c.click(widget);
        // Exactly one call, with the wrapped widget as sender, even where the click landed on an
        // inner line edit or a viewport.
        EXPECT_EQ(log.senders, std::vector<QObject*>{widget});
        EXPECT_FALSE(wrapper.IsCloseTimerRunning());
    }
}

TEST(WrapperOfNothingTest, DoesNothingAndReportsButtonFace) {
    TVCLControlWrapper wrapper;
    EXPECT_EQ(wrapper.GetControl(), nullptr);
    wrapper.SetColor(testColor);
    wrapper.SetText("text");
    wrapper.SetOnClick([](QObject*) {});
    wrapper.CloseForm();
    EXPECT_EQ(wrapper.GetColor(), clBtnFace());
    EXPECT_FALSE(wrapper.IsCloseTimerRunning());

    // A wrapped control that is destroyed leaves a wrapper of nothing.
    auto label = std::make_unique<QLabel>();
    wrapper.SetControl(label.get());
    wrapper.SetColor(testColor);
    // Destroys the label behind the wrapper's back. The wrapper must notice by itself, and the
    // SetText below must not reach the deleted label.
    label.reset();
    EXPECT_EQ(wrapper.GetControl(), nullptr);
    EXPECT_EQ(wrapper.GetColor(), clBtnFace());
    wrapper.SetText("text");
}

// A form whose close can be refused, as a form asking "save first?" would.
class RefusingForm : public QWidget {
public:
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse) {
            // An ignored close event makes QWidget::close() return false and leaves the form
            // visible.
            event->ignore();
        } else {
            QWidget::closeEvent(event);
        }
    }
};

TEST(CloseFormTest, ClosesAVisibleFormFromTheTimerNotDuringTheCall) {
    QWidget form;
    form.show();
    TVCLControlWrapper wrapper(&form);
    QElapsedTimer elapsed;
    elapsed.start();
    wrapper.CloseForm();
    // No events have run since CloseForm, so the form must still be open with the timer pending.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(wrapper.IsCloseTimerRunning());

    QEventLoop loop;
    // The limit of 2000 ms makes a form that never closes fail the test instead of hanging it.
    while (form.isVisible() && elapsed.elapsed() < 2000) {
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_FALSE(form.isVisible());
    // The clock started before CloseForm, so this is a lower bound on the delay: a form gone after
    // 300 ms would fail.
    EXPECT_GE(elapsed.elapsed(), 400);
    EXPECT_FALSE(wrapper.IsCloseTimerRunning());
}

TEST(CloseFormTest, ARefusedCloseIsTriedAgainUntilTheFormIsHidden) {
    RefusingForm form;
    form.refuse = true;
    form.show();
    TVCLControlWrapper wrapper(&form);
    wrapper.OnCloseTimer(); // the timer is off: nothing happens
    EXPECT_TRUE(form.isVisible());

    wrapper.CloseForm();
    // Ticks by hand instead of waiting. The refused close must leave the timer running, so that
    // the next tick tries again; the tick after the refusal ends closes the form and stops the
    // timer.
    wrapper.OnCloseTimer();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(wrapper.IsCloseTimerRunning());
    form.refuse = false;
    wrapper.OnCloseTimer();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(wrapper.IsCloseTimerRunning());
}

TEST(CloseFormTest, OnlyFormsHaveACloseTimer) {
    QWidget form;
    form.show();
    QPushButton button;
    button.show();
    TVCLControlWrapper wrapper(&form);
    // CloseForm acts on the control wrapped now. The button has no parent and is therefore a
    // window too, but being a window is not enough to start the timer.
    wrapper.SetControl(&button);
    wrapper.CloseForm();
    EXPECT_FALSE(wrapper.IsCloseTimerRunning());
    EXPECT_TRUE(button.isVisible());

    // A form that deletes itself on close leaves the wrapper wrapping nothing.
    auto* selfDeleting = new QWidget;
    selfDeleting->setAttribute(Qt::WA_DeleteOnClose);
    selfDeleting->show();
    const QPointer<QWidget> watch = selfDeleting;
    wrapper.SetControl(selfDeleting);
    wrapper.CloseForm();
    wrapper.OnCloseTimer();
    // WA_DeleteOnClose deletes through deleteLater, and no event loop runs here, so the pending
    // deletion is carried out explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(wrapper.IsCloseTimerRunning());
    // A late tick and a caption change after the deletion must both do nothing.
    wrapper.OnCloseTimer();
    wrapper.SetText("gone");
}

} // namespace
