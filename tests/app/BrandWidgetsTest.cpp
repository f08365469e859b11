// The control-tree changer, the Windows key codes of Qt keys, the hint width and wrapping,
// and exceptions that reach the event loop.

#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TMyHintWindow.h"
#include "TVCLControlsChanger.h"
#include "TZemoApplication.h"
#include "WindowsKeyCodes.h"

#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A frame holding a label, a panel with a button, and a second button.
struct Tree {
    QFrame root;
    // The children are given root as their parent, so root must stay declared above them: members
    // are built in order of declaration. Root also deletes them, which is why plain pointers do
    // here.
    QLabel* label = new QLabel("a", &root);
    QFrame* panel = new QFrame(&root);
    QPushButton* inner = new QPushButton("b", panel);
    QPushButton* outer = new QPushButton("c", &root);
};

// Whole vectors are compared, so order and repeats count as much as membership. Siblings are
// expected in the order Tree creates them, with the panel's button between the panel and the outer
// button.
TEST(ControlsChanger, ListsTreesParentFirstKeepingDuplicates) {
    Tree tree;
    // The frame under the label appears in none of the expected lists, which is how a walk that
    // went on below a label would show up.
    auto* labelChild = new QFrame(tree.label); // a label holds no controls
    (void)labelChild;
    const struct {
        const char* name;
        std::vector<QWidget*> roots;
        // Null where a case removes nothing; RemoveControl is called all the same and must then
        // leave the list as it was.
        const QWidget* removed;
        std::vector<QWidget*> expected;
    } cases[] = {
        {"a label adds only itself", {tree.label}, nullptr, {tree.label}},
        {"a tree, depth first",
         {&tree.root},
         nullptr,
         {&tree.root, tree.label, tree.panel, tree.inner, tree.outer}},
        {"a root added twice",
         {&tree.root, &tree.root},
         nullptr,
         {&tree.root, tree.label, tree.panel, tree.inner, tree.outer, &tree.root, tree.label, tree.panel,
          tree.inner, tree.outer}},
        {"removing the root twice added",
         {&tree.root, &tree.root},
         &tree.root,
         {tree.label, tree.panel, tree.inner, tree.outer, tree.label, tree.panel, tree.inner, tree.outer}},
        {"a missing window", {nullptr, tree.panel}, nullptr, {tree.panel, tree.inner}},
    };
    for (const auto& c : cases) {
        TVCLControlsChanger changer;
        changer.AddControls(c.roots);
        // Removal takes out each entry of the control but not its children: the root added twice
        // lists 10 entries, and 8 are left without the two roots.
        changer.RemoveControl(c.removed);
        EXPECT_EQ(changer.GetControls(), c.expected) << c.name;
    }
}

TEST(ControlsChanger, ClickAndEnabledReachEveryListedControlOnly) {
    Tree tree;
    int clicks = 0;
    TVCLControlsChanger single(tree.inner);
    single.SetOnClick([&clicks](QObject*) { ++clicks; });
    // click() emits its signal before it returns, so the count can be read without an event loop.
    // The clicks have to come before the panel is disabled below, since a disabled button ignores
    // click().
    tree.inner->click();
    tree.outer->click();
    EXPECT_EQ(clicks, 1);

    TVCLControlsChanger panel(tree.panel);
    panel.SetEnabled(false);
    EXPECT_FALSE(tree.inner->isEnabled());
    EXPECT_TRUE(tree.outer->isEnabled());

    auto* gone = new QPushButton(&tree.root);
    TVCLControlsChanger withGone(gone);
    // Deleting the button also takes it off the root's list of children, so the tree does not
    // delete it again at the end of the test.
    delete gone;
    withGone.SetEnabled(false); // a destroyed control is passed over
    EXPECT_TRUE(withGone.GetControls().empty());
}

TEST(WindowsKeyCodes, QtKeysGiveTheCodesTheSettingsStore) {
    const struct {
        // One Qt key can stand for several Windows codes, and the other two inputs decide between
        // them. Key_5 gives 53, or 101 from the keypad; Key_Shift gives 160 with scan 50, 161 with
        // scan 62, and the general 16 when the scan is 0.
        int key;
        bool keypad;
        std::uint32_t scan;
        std::uint16_t code;
    } cases[] = {
        {Qt::Key_QuoteLeft, false, 49, 192}, {Qt::Key_AsciiTilde, false, 49, 192},
        {Qt::Key_A, false, 38, 65},          {Qt::Key_5, false, 14, 53},
        {Qt::Key_5, true, 84, 101},          {Qt::Key_F1, false, 67, 112},
        {Qt::Key_F12, false, 96, 123},       {Qt::Key_Shift, false, 50, 160},
        {Qt::Key_Shift, false, 62, 161},     {Qt::Key_Control, false, 37, 162},
        {Qt::Key_Control, false, 105, 163},  {Qt::Key_Alt, false, 64, 164},
        {Qt::Key_Alt, false, 108, 165},      {Qt::Key_Shift, false, 0, 16},
        {Qt::Key_Control, false, 0, 17},     {Qt::Key_Alt, false, 0, 18},
        {Qt::Key_Minus, false, 20, 189},     {Qt::Key_Minus, true, 82, 109},
        {Qt::Key_Space, false, 65, 32},      {Qt::Key_Exclam, false, 10, 49},
        {Qt::Key_Return, false, 36, 13},     {Qt::Key_Enter, true, 104, 13},
        {Qt::Key_Tab, false, 23, 9},         {Qt::Key_Backtab, false, 23, 9},
        {Qt::Key_Super_L, false, 133, 91},   {Qt::Key_Super_R, false, 134, 92},
        {Qt::Key_Menu, false, 135, 93},      {Qt::Key_unknown, false, 0, 0},
    };
    for (const auto& c : cases) {
        // std::hex stays in force for the rest of the message, so the scan is printed in
        // hexadecimal too: a failing row with scan 50 reads "scan 32".
        EXPECT_EQ(WindowsKeyCode(c.key, c.keypad, c.scan), c.code) << std::hex << c.key << " scan " << c.scan;
    }
}

TEST(HintWindow, WrapsAtTheReferenceTextOrTheGivenWidth) {
    const QFontMetrics metrics(QToolTip::font());
    // Measured at run time because the width depends on the tooltip font of the machine; the
    // checks below are all relative to it.
    const int reference = metrics.horizontalAdvance(TMyHintWindow::kReferenceText);
    // The smaller of the given width and the reference is expected: 10000 is cut down to the
    // reference, while half the reference comes back unchanged.
    EXPECT_EQ(TMyHintWindow::HintWidth(10000, metrics), reference);
    EXPECT_EQ(TMyHintWindow::HintWidth(reference / 2, metrics), reference / 2);

    const QString shortHint = "Gas level";
    EXPECT_EQ(TMyHintWindow::WrapHint(shortHint, reference, metrics), shortHint);
    const QString longHint =
        "The controller switches to gas once the reducer has reached its working temperature and the "
        "engine has run for the set time\nA second paragraph";
    const QString wrapped = TMyHintWindow::WrapHint(longHint, reference, metrics);
    // The long hint brings one line break of its own, so more than one means that wrapping added
    // at least another.
    EXPECT_GT(wrapped.count('\n'), 1);
    for (const QString& line : wrapped.split('\n')) {
        EXPECT_LE(metrics.horizontalAdvance(line), reference) << line.toStdString();
    }
    // With breaks read as spaces both texts must be equal: wrapping may turn a space into a break,
    // but may not drop, add or split anything. The copies are needed because replace() changes the
    // string it is called on.
    EXPECT_EQ(QString(wrapped).replace('\n', ' '), QString(longHint).replace('\n', ' '));
}

// The menu bar's overflow icon, whose image the program's style reads only when it is first
// needed, measures and draws as the style's own icon does, in every mode and state.
TEST(HintWindow, TheStyleGivesTheMenuBarOverflowIconAsItsBaseStyleDoes) {
    // The test owns the style it is handed. The base style belongs to the proxy, so it is only
    // borrowed and is valid no longer than this pointer.
    const std::unique_ptr<QStyle> style(TMyHintWindow::MakeStyle());
    QMenuBar bar;
    const QStyle* base = static_cast<QProxyStyle*>(style.get())->baseStyle();
    // A style may choose an icon by the widget it is for, so the lookup is compared both without a
    // widget and with a real menu bar.
    for (const QWidget* widget : {static_cast<const QWidget*>(nullptr), static_cast<const QWidget*>(&bar)}) {
        const QIcon given = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, widget);
        const QIcon own = base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, widget);
        // Stops the test if the base style has no such icon, as the comparisons below would then
        // match two empty icons and prove nothing.
        ASSERT_FALSE(own.isNull());
        EXPECT_FALSE(given.isNull());
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                EXPECT_EQ(given.availableSizes(mode, state), own.availableSizes(mode, state));
                for (const int side : {6, 12, 16, 24, 64}) {
                    const QSize size(side, side);
                    EXPECT_EQ(given.actualSize(size, mode, state), own.actualSize(size, mode, state)) << side;
                    // Compared as images because QPixmap has no equality operator, while QImage
                    // compares size and pixels.
                    EXPECT_EQ(given.pixmap(size, mode, state).toImage(),
                              own.pixmap(size, mode, state).toImage())
                        << side << " mode " << mode;
                    // Drawn off centre into a larger field, as a tool button draws it.
                    const auto painted = [&](const QIcon& icon) {
                        // For side 6 the image is 16 x 12 and the icon is centred in an 11 x 10
                        // field at (3, 1), so a wrong offset or scale inside paint() shows as a
                        // difference in pixels.
                        QImage image(side + 10, side + 6, QImage::Format_ARGB32_Premultiplied);
                        // A new QImage holds uninitialised pixels; without the fill, two equal
                        // drawings could still compare unequal.
                        image.fill(Qt::transparent);
                        QPainter painter(&image);
                        icon.paint(&painter, QRect(3, 1, side + 5, side + 4), Qt::AlignCenter, mode, state);
                        return image;
                    };
                    EXPECT_EQ(painted(given), painted(own)) << side << " mode " << mode;
                }
            }
        }
    }
    // Other icons are the base style's own.
    EXPECT_EQ(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16).toImage(),
              base->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16).toImage());
}

TEST(ApplicationObject, AnExceptionInAnEventIsShownAndTheProgramRunsOn) {
    auto presenterOwned = std::make_unique<RecordingDialogPresenter>();
    // Kept before ownership moves into the dialog box, so the test can still read what was shown.
    // It may be used only until the dialog box is released at the end.
    RecordingDialogPresenter* presenter = presenterOwned.get();
    SetDialogBox(std::make_shared<TDialogBox>(std::move(presenterOwned)));
    // The exception must not leave DeliverGuarded: its text goes to the dialog box set above, and
    // the event counts as not handled.
    EXPECT_FALSE(
        TZemoApplication::DeliverGuarded([]() -> bool { throw std::runtime_error("broken handler"); }));
    // A handler that does not throw has its own result passed on and adds no box, hence exactly
    // one box after both calls.
    EXPECT_TRUE(TZemoApplication::DeliverGuarded([] { return true; }));
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].text, "broken handler");
    // The dialog box is shared by the whole process, so it is taken away again before another test
    // runs.
    SetDialogBox(nullptr);
}

} // namespace
