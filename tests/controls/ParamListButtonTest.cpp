// The parameter-list button: nothing without a source, the error box without a model, the
// line format and colours, the two orders, appending versus clearing, and the general
// number format of the values.

#include "BoundControlsRig.h"
#include "MessageBoxFlags.h"
#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TIlxVirtualVarkInfo.h"

#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bound;

// Drives the parameter-list button with clicks of either mouse button and reads back what it wrote
// into a text box. SetUp installs a dialog box with a recording presenter, so an error box can be
// counted and read from a list, and joins the button to the output and the source but not yet to a
// model. A test calls Bind() when it needs a model, clicks, and takes the text apart through
// Lines(). The number format is checked at the end without the fixture.
class ParamList : public BoundControls {
protected:
    void SetUp() override {
        BoundControls::SetUp();
        auto owned = std::make_unique<RecordingDialogPresenter>();
        // Taken before the move below, which hands ownership to the dialog box and leaves owned
        // empty. The pointer must not be used once TearDown has dropped the box.
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        source.setObjectName("IlxVirtualVarkSource1");
        button.SetOutput(&output);
        button.SetVirtualVarkSource(&source);
    }
    void TearDown() override { SetDialogBox(nullptr); }

    struct Line {
        std::string text;
        QColor colour;
    };
    [[nodiscard]] std::vector<Line> Lines() const {
        std::vector<Line> lines;
        // A QTextDocument has at least one block even when empty, so an empty output still gives
        // one Line with empty text. Tests for emptiness therefore ask toPlainText().
        for (QTextBlock block = output.document()->begin(); block.isValid(); block = block.next()) {
            // An empty line has no fragment to dereference and gets an invalid colour. Otherwise
            // the first fragment's colour stands for the whole line.
            const QColor colour = block.begin() != block.end()
                                      ? block.begin().fragment().charFormat().foreground().color()
                                      : QColor();
            lines.push_back({block.text().toStdString(), colour});
        }
        return lines;
    }

    RecordingDialogPresenter* presenter = nullptr;
    QTextEdit output;
    TIlxVirtualVarkInfo button{&window};
};

TEST_F(ParamList, WithoutSourceOrModelNothingIsListed) {
    button.SetVirtualVarkSource(nullptr);
    button.click();
    EXPECT_TRUE(output.toPlainText().isEmpty());
    EXPECT_TRUE(presenter->boxes.empty());

    button.SetVirtualVarkSource(&source); // no model bound
    button.click();
    EXPECT_TRUE(output.toPlainText().isEmpty());
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].text,
              "Problem z portem COM. Sprawdz czy inna aplikacja nie uzywa tego portu COM.");
    EXPECT_EQ(presenter->boxes[0].flags & MB_ICONMASK, MB_ICONERROR);

    Bind();
    button.SetOutput(nullptr);
    button.click();
    // The boxes accumulate: one from the click without a model, one from this click without an
    // output.
    EXPECT_EQ(presenter->boxes.size(), 2u) << "no output: the same box";
}

TEST_F(ParamList, LinesShowNumberNameAndValueAndUnrequestedOnesInTheirColour) {
    ControllerHolds(kInjectorTypeAt, 3);
    Bind();
    TAVirtualVarkScalarParam* looked = nullptr;
    // Must come before the click: the list colours a line by whether its parameter was requested,
    // and this line is expected in black below.
    ASSERT_TRUE(model->GetScalarParam(kInjectorType, looked));
    // Without clearing, the list starts with an empty line, on which std::stoul would throw.
    button.SetClearMemoAtStart(true);
    button.click();

    std::map<unsigned, Line> byNumber;
    for (const Line& line : Lines()) {
        byNumber[static_cast<unsigned>(std::stoul(line.text))] = line;
    }
    EXPECT_EQ(byNumber.at(kInjectorType).text, "112: \tPar_Wtrysk_RodzajWtr = 3");
    EXPECT_EQ(byNumber.at(kInjectorType).colour, QColor(Qt::black));
    EXPECT_EQ(byNumber.at(kStartCalibration).text.find(" = "), std::string::npos) << "a command has no value";

    int unrequested = 0;
    for (const auto& [number, line] : byNumber) {
        TAVirtualVarkParamHandler* handler = nullptr;
        EParamBucketInfo state{};
        std::string name;
        bool requested = false;
        (void)model->GetParamInfo(static_cast<int>(number), handler, state, name, requested);
        EXPECT_EQ(line.colour, requested ? QColor(Qt::black) : button.TakenParamColor) << line.text;
        unrequested += requested ? 0 : 1;
    }
    // Makes sure the loop met the second colour at all.
    EXPECT_GT(unrequested, 0);
    EXPECT_EQ(byNumber.count(kMissing), 0u);
}

TEST_F(ParamList, RightButtonSwitchesBetweenNumberAndNameOrder) {
    Bind();
    button.SetClearMemoAtStart(true);
    const auto order = [this] {
        button.click();
        std::vector<std::string> names;
        for (const Line& line : Lines()) {
            // Drops the number, which would otherwise decide the comparison. For a line without a
            // tab, npos + 1 wraps to 0 and the whole line is kept.
            names.push_back(line.text.substr(line.text.find('\t') + 1));
        }
        return names;
    };
    const std::vector<std::string> byNumber = order();
    QTest::mousePress(&button, Qt::RightButton);
    QTest::mouseRelease(&button, Qt::RightButton);
    const std::vector<std::string> byName = order();
    EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end()));
    // If number order were already alphabetical, the switch would prove nothing.
    EXPECT_NE(byName, byNumber);
    QTest::mousePress(&button, Qt::RightButton);
    QTest::mouseRelease(&button, Qt::RightButton);
    EXPECT_EQ(order(), byNumber);
}

TEST_F(ParamList, WithoutClearingEveryClickAppendsAnEmptyLineAndTheList) {
    Bind();
    button.click();
    const std::vector<Line> once = Lines();
    button.click();
    const std::vector<Line> twice = Lines();
    ASSERT_GT(once.size(), 2u);
    EXPECT_EQ(once[0].text, "");
    ASSERT_EQ(twice.size(), 2 * once.size());
    // Index 0 compares the empty line that also separates the second list from the first.
    for (std::size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(twice[once.size() + i].text, once[i].text);
    }
}

TEST(ParamListFormat, ValuesUseTheGeneralFormatWithFourDigits) {
    // Four significant digits and three exponent digits: 1234 still fits, while 12346 needs five
    // and becomes 1,235E+004. Small values stay fixed down to 0,00001.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"},
        {3, "3"},
        {1.5, "1,5"},
        {0.02, "0,02"},
        {-12.3456, "-12,35"},
        {1234, "1234"},
        {12346, "1,235E+004"},
        {0.00001, "0,00001"},
        {0.000001, "1E-006"},
        {4294967295.0, "4,295E+009"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(TIlxVirtualVarkInfo::FormatGeneral(value, 4, 3), text) << value;
    }
}

} // namespace
