// The auto-adaptation window's own work (captions, range separators, caption fitting, the
// adaptation reset, the voice prompts, a shown recording) and the adaptation choice after an
// auto-calibration, against the simulated controller of generations 3, 4, 6 and 7.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "ConnectionOnlyModel.h"
#include "KeysShown.h"
#include "MapBoxWiring.h"
#include "MessageBoxFlags.h"
#include "RealLogicCreatorV3.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV6.h"
#include "RealLogicCreatorV7.h"
#include "RecordingDialogPresenter.h"
#include "TDialogBox.h"
#include "TFormAutoAdaptacja.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji.h"
#include "TGuiAutoKalibracja.h"
#include "TGuiOscyloskop.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v7.h"
#include "TShape.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v3.h"
#include "TVark_v4.h"
#include "TVark_v6.h"
#include "TVark_v7.h"
#include "Translate.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Ends in a slash, so a test appends a bare file name such as "English.lng". ZEMO_SOURCE_DIR has
// to be defined by the build as a string.
const std::string kLang = std::string(ZEMO_SOURCE_DIR) + "/Lang/";
// Both switches are checked together with the mask 0x21: 0x20 means both off (1232 clear, 813's
// inverted bit set) and 0x01 means both on.
constexpr std::size_t kUvo2FlagsByte = 1393; // 1232: bit 0x01; 813 kept inverted in bit 0x20
// Tests OR their flag into this byte, so the other live flags in it keep their values.
constexpr std::size_t kObdLiveByte = 67;     // 680: bit 0x01, 682: bit 0x08

// The program's language: the window's translator and the program's texts read one file.
class Language {
public:
    // The file name is set before the hook, so the first text asked for already has its language.
    // The hook captures this object by address, so it must outlive every use of the program's
    // texts; tests declare it before the window for that reason.
    explicit Language(const std::string& file) {
        translator_.SetLanguageFileName(kLang + file);
        SetTranslateHook([this](const std::string& key) { return translator_.Translate(key); });
    }
    // Without this the hook would keep pointing at a destroyed translator. It clears the hook
    // instead of restoring an earlier one, so two of these objects must not overlap.
    ~Language() { SetTranslateHook({}); }
    // A copy would clear the hook in its destructor while the first object still needs it.
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
    [[nodiscard]] std::string T(const std::string& key) { return translator_.Translate(key); }
    [[nodiscard]] QString Q(const std::string& key) { return QString::fromStdString(T(key)); }

private:
    TIlxVarkLangTranslator translator_;
};

// Records what it is asked to say; it has a voice or not.
class RecordingSpeaker : public TSpeaker {
public:
    // The list stays with the test, because the window takes ownership of the speaker and the test
    // could not reach a list kept inside it. The list has to outlive the window.
    RecordingSpeaker(std::vector<std::pair<std::string, std::string>>& said, bool hasVoice)
        : said_(said), hasVoice_(hasVoice) {}
    // The request is recorded before the answer is given, so a test sees the attempt even without
    // a voice. False is what makes the window fall back to showing the text.
    bool Say(const std::string& text, const std::string& locale) override {
        said_.emplace_back(text, locale);
        return hasVoice_;
    }

private:
    std::vector<std::pair<std::string, std::string>>& said_;
    bool hasVoice_;
};

// The aliasing constructor with an empty owner gives a pointer that counts and deletes nothing:
// the fixture's unique_ptr stays the owner. A window holding it must be unbound or destroyed
// before that model goes. Two such pointers to one model compare equal, since the comparison looks
// at the stored address.
std::shared_ptr<TAVirtualVark> Shared(TAVirtualVark* model) {
    return {std::shared_ptr<void>(), model};
}

// The model type, the generation number and the logic creator must belong together, as in the four
// aliases below. The base depends on the template parameters, so its members are reached here
// through this->.
template <class TModel, int kGeneration, class TCreator>
class FormOn : public ConnectedV2On<FakeClock, TModel, kGeneration> {
protected:
    // The order matters: the dialog box is replaced before anything could ask a question, and
    // Prepare changes the simulator before the model connects and reads it.
    void SetUp() override {
        auto owned = std::make_unique<RecordingDialogPresenter>();
        // The address is taken before the move, after which `owned` is null. The dialog box owns
        // the presenter from then on, so this pointer is good while that box is installed.
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        Prepare();
        this->ConnectAndRecord();
        // A failed ASSERT inside ConnectAndRecord leaves that function alone, so SetUp has to stop
        // by itself before it uses a model that may not be there.
        if (this->HasFatalFailure()) {
            return;
        }
        this->Logic().AllowWriting();
        this->RunUntilIdle();
        // The traffic of connecting is dropped, so frames found later come from the test's own
        // steps.
        this->port->ClearLog();
    }
    // The dialog box is shared by the program, so it is removed here to keep this test's presenter
    // out of the next test. The presenter pointer must not be used afterwards.
    void TearDown() override { SetDialogBox({}); }
    // Runs before the connection. A fixture overrides it to set simulator bytes that the model
    // should find when it connects, as ChoiceBox7 does.
    virtual void Prepare() {}
    // Frames of a command at the simulator's end of the wire.
    [[nodiscard]] std::vector<TBytes> FramesOf(std::uint8_t command) const {
        std::vector<TBytes> frames;
        for (const TBytes& frame : this->port->WrittenFrames()) {
            // The command stands in byte 1, so a frame of one byte or none is passed over before
            // that index is read. FramesOf(79) thus collects the adaptation reset requests.
            if (frame.size() > 1 && frame[1] == command) {
                frames.push_back(frame);
            }
        }
        return frames;
    }

    // One live answer from the controller, shown by the window.
    void AnswerLive(TFormAutoAdaptacja& window) {
        // This ASSERT ends the helper and not the calling test, which goes on with its next check.
        ASSERT_TRUE(this->model->RequestLiveData());
        // Both queues must run empty before the answer counts as complete. The limit of 2000
        // rounds ends the loop if a packet never leaves its queue, and the caller's expectations
        // then show the failure.
        for (int i = 0; i < 2000 && (this->model->GetMainQueue().HasPendingPackets() ||
                                     this->model->GetSecondQueue().HasPendingPackets());
             ++i) {
            window.Process();
            this->Tick();
        }
        // The loop ends as soon as the queues are empty, possibly before the last answer has been
        // shown. These extra rounds give the window a refresh on either side of one more tick.
        window.Process();
        this->Tick();
        window.Process();
    }

    // The application connects again after a lost link: a new model on the same simulator,
    // bound to the window. Each of the `rows` that `blank` looks at stays blank until the new
    // model's first live answer.
    void ExpectBlankUntilTheFirstLiveAnswerOnceConnectedAgain(TFormAutoAdaptacja& window,
                                                             const std::function<std::vector<bool>()>& blank,
                                                             std::size_t rows) {
        // The window still holds a pointer that does not own the old model. Keeping it in `lost`
        // leaves it alive until the window has been bound to the new one.
        const std::unique_ptr<TVark_v2> lost = std::move(this->model);
        this->port = std::make_shared<InMemoryPort>();
        // The port is new but the simulator is the same, so the controller's settings and live
        // bytes carry over and the link is all that changed.
        this->model = ConnectedModel<TModel>(this->port, this->sim);
        ASSERT_NE(this->model, nullptr);
        window.SetVirtualVark(Shared(this->model.get()));
        // One refresh without a live read: connecting by itself must not fill the rows.
        window.Process();
        EXPECT_EQ(blank(), std::vector<bool>(rows, true)) << "connected again, before a live answer";
        AnswerLive(window);
        EXPECT_EQ(blank(), std::vector<bool>(rows, false));
        // The new model belongs to the fixture while `lost` dies at the end of this function, so
        // the window is left with neither.
        window.SetVirtualVark(nullptr); // before the lost model goes
    }

    TCreator creatorOfGeneration;
    // Owned by the installed dialog box. Tests queue an answer here and read the recorded boxes
    // back.
    RecordingDialogPresenter* presenter = nullptr;
};

using Form3 = FormOn<TVark_v3, 3, RealLogicCreatorV3>;
using Form4 = FormOn<TVark_v4, 4, RealLogicCreatorV4>;
using Form6 = FormOn<TVark_v6, 6, RealLogicCreatorV6>;
using Form7 = FormOn<TVark_v7, 7, RealLogicCreatorV7>;

// The oscilloscope shows a recording: its windows are told (the logic hears of it first), then
// the program binds the window to the recording's model, for a recording.
void ShowRecording(TGuiOscyloskop& oscilloscope, TFormAutoAdaptacja& window,
                   const std::shared_ptr<TAVirtualVark>& recording) {
    // The model is set before the event fires, so a listener that asks the oscilloscope finds the
    // recording already there. The binding comes last, when the window's logic has heard of the
    // recording.
    oscilloscope.SetFileModel(recording);
    oscilloscope.OnFileShown.Fire(&oscilloscope);
    window.SetVirtualVark(recording, TBindReason::Recording);
}

// Live data again: the windows are told, then the program binds the window to the live model
// again, for a recording.
void LeaveRecording(TGuiOscyloskop& oscilloscope, TFormAutoAdaptacja& window,
                    const std::shared_ptr<TAVirtualVark>& live) {
    oscilloscope.SetFileModel({});
    oscilloscope.SetShownFileName({});
    oscilloscope.OnFileClosed.Fire(&oscilloscope);
    // The reason is Recording here too, although the model is the live one: it marks a return from
    // a recording and not a newly connected controller, which could hide the window.
    window.SetVirtualVark(live, TBindReason::Recording);
}

// ---------------------------------------------------------------------------------------------
// The window

TEST_F(Form7, CaptionsAndHintsAreComposedAgainNotAppendedOnEachBinding) {
    Language language("English.lng");
    TFormAutoAdaptacja window(nullptr);
    // The window gets the same file as the test's translator, so its captions can be compared with
    // texts looked up here.
    window.SetLanguageFileName(kLang + "English.lng");
    window.SetVirtualVark(Shared(model.get()));
    // The second binding is the point of the test: a caption that was appended to would now carry
    // its bank suffix twice.
    window.SetVirtualVark(Shared(model.get()));
    // The expected text is caption, space, bank word, digit. The first row therefore reads text
    // 1911, a space, text 1915_2 and "1", and its hint is built the same way from 1911_H.
    const QString bank = QStringLiteral(" ") + language.Q("1915_2");
    // Rows without a hint have no value control either; the check below skips both, so the null
    // pointer is never followed.
    const struct {
        QLabel* label;
        QWidget* value;
        const char* key;
        const char* hint;
        const char* digit;
    } rows[] = {
        {window.LabelOBD_STFT_B1, window.IlxVarkLabelValue8, "1911", "1911_H", "1"},
        {window.LabelOBD_LTFT_B1, window.IlxVarkLabelValue9, "1912", "1912_H", "1"},
        {window.LabelOBD_STFT_B2, window.IlxVarkLabelValue11, "1911", "1911_H", "2"},
        {window.LabelOBD_LTFT_B2, window.IlxVarkLabelValue6, "1912", "1912_H", "2"},
        {window.LabelSTFT_B1, window.IlxVarkLabelValue1, "1911", "1911_H", "1"},
        {window.LabelLTFT_B1, window.IlxVarkLabelValue2, "1912", "1912_H", "1"},
        {window.LabelSTFT_B2, window.IlxVarkLabelValue3, "1911", "1911_H", "2"},
        {window.LabelLTFT_B2, window.IlxVarkLabelValue4, "1912", "1912_H", "2"},
        {window.IlxVarkLabel2, nullptr, "1914", nullptr, "1"},
        {window.IlxVarkLabel3, nullptr, "1914", nullptr, "2"},
        {window.IlxVarkLabelS3_0, nullptr, "1923", nullptr, "1"},
        {window.IlxVarkLabelS4_0, nullptr, "1923", nullptr, "2"},
        {window.IlxVarkLabelS5_0, nullptr, "1924", nullptr, "1"},
        {window.IlxVarkLabelS6_0, nullptr, "1924", nullptr, "2"},
    };
    for (const auto& r : rows) {
        // Names the failing label in the output, since all the rows share the same expectations.
        SCOPED_TRACE(r.label->objectName().toStdString());
        EXPECT_EQ(r.label->text(), language.Q(r.key) + bank + QLatin1String(r.digit));
        if (r.hint != nullptr) {
            const QString hint = language.Q(r.hint) + bank + QLatin1String(r.digit);
            EXPECT_EQ(r.label->toolTip(), hint);
            EXPECT_EQ(r.value->toolTip(), hint);
        }
    }
    // The title ends in the variant name reported by the connected controller's logic, so it is
    // built here from the same source.
    EXPECT_EQ(window.GroupBoxAdaptacja->title(),
              language.Q("1815") + QStringLiteral(" ") + QString::fromStdString(Logic().GetVariantName()));
    EXPECT_EQ(window.windowTitle(), language.Q("1800"));
    EXPECT_EQ(window.GroupBoxWybor->title(), language.Q("1800"));
    EXPECT_EQ(window.BitBtnKasujAdaptacje->text(), language.Q("1921"));
    EXPECT_EQ(window.ButtonPokarzBledyOBD->text(), language.Q("1910_1"));
    const std::pair<QToolButton*, const char*> sounds[] = {{window.ButtonAudio1, "1834"},
                                                           {window.ButtonAudio2, "1833"},
                                                           {window.ButtonAudio3, "1832"},
                                                           {window.ButtonAudio4, "1831"}};
    for (const auto& [button, key] : sounds) {
        EXPECT_EQ(button->toolTip(), language.Q(key)) << key;
    }
}

TEST(AutoAdaptacjaForm, RangeSeparatorFollowsTheLanguageFileName) {
    TFormAutoAdaptacja window(nullptr);
    // The last two cases fix the matching rule. "Thai.lng" in a folder name is enough for the dash
    // although the file is English.lng, so the whole path is searched; "thai.lng" keeps the
    // division sign, so case counts.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/Chinese.lng", "-"},  {"/x/Greek.lng", "-"},   {"/x/Russian.lng", "-"},
        {"/x/Thai.lng", "-"},     {"/x/Polish.lng", "÷"},  {"/x/English.lng", "÷"},
        {"/Thai.lng.old/English.lng", "-"}, {"/x/thai.lng", "÷"},
    };
    // One window takes all the paths in turn, so the separator must also change back: from dash to
    // division sign after Thai, and to the dash again for the folder case.
    for (const auto& [path, separator] : cases) {
        window.SetLanguageFileName(path);
        EXPECT_EQ(window.LabelS5_2->text(), QString::fromUtf8(separator)) << path;
        EXPECT_EQ(window.LabelS6_2->text(), QString::fromUtf8(separator)) << path;
    }
}

// A trim reads -100 % at its end of the range: every value row shows that whole.
TEST(AutoAdaptacjaForm, EveryValueRowHoldsATrimOfMinusOneHundredPercent) {
    TFormAutoAdaptacja window(nullptr);
    // The kit's controls carry no meta-object of their own: found by their C++ type.
    std::vector<const TIlxVarkLabelValue*> values;
    // A search by the derived type would rely on a meta-object it does not have, so every QLabel
    // is fetched and sorted out with dynamic_cast.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (const auto* value = dynamic_cast<const TIlxVarkLabelValue*>(label)) {
            values.push_back(value);
        }
    }
    // Guards the loop below: with no labels found it would pass without measuring anything.
    ASSERT_GE(values.size(), 16u);
    for (const TIlxVarkLabelValue* value : values) {
        // Measured in each label's own font against contentsRect, which leaves out frame and
        // margins, so a row with a larger font or a wider frame is judged by the room it really
        // has.
        EXPECT_LE(QFontMetrics(value->font()).horizontalAdvance(QStringLiteral("-100,0")),
                  value->contentsRect().width())
            << value->objectName().toStdString();
    }
}

TEST(AutoAdaptacjaForm, LongCaptionsShrinkToSizeEightThenWiden) {
    TFormAutoAdaptacja window(nullptr);
    QLabel* label = window.IlxVarkLabel4;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The size is set on a copy, so the base font stays unchanged for the next measurement.
    const auto width = [&font](const QString& text, int size) {
        QFont sized = font;
        sized.setPointSize(size);
        return QFontMetrics(sized).horizontalAdvance(text);
    };
    QString fitsAtEight = QStringLiteral("W");
    // Finds the shortest run of W that is too wide at size 10. If a W took 14 pixels, 20 letters
    // would give exactly 280 and still pass, so the loop would stop at 21 letters and 294 pixels.
    while (width(fitsAtEight, 10) <= 280) {
        fitsAtEight += QLatin1Char('W');
    }
    // The second case needs a text that fails at 10 but fits at 8, which depends on the installed
    // font. The assumption is checked here so that an odd font fails at this line and not in the
    // table.
    ASSERT_LE(width(fitsAtEight, 8), 280);
    QString tooLong = fitsAtEight;
    // Goes on until size 8 is too wide as well. At 11 pixels a letter, 25 letters give 275 and 26
    // give 286, so the label would be expected to be 286 wide.
    while (width(tooLong, 8) <= 280) {
        tooLong += QLatin1Char('W');
    }
    // The short text comes again at the end because the case before it widened the label: both the
    // size 10 and the width 280 have to return.
    const struct {
        QString text;
        int size;
        int width;
    } cases[] = {
        {QStringLiteral("Threshold"), 10, 280},
        {fitsAtEight, 8, 280},
        {tooLong, 8, width(tooLong, 8)},
        {QStringLiteral("Threshold"), 10, 280},
    };
    for (const auto& c : cases) {
        // The call changes the label's font, so each case starts again from the base font;
        // otherwise the last one could inherit size 8.
        label->setFont(font);
        label->setText(c.text);
        window.DopasujCaptionDoRozmiaru(label);
        EXPECT_EQ(label->font().pointSize(), c.size) << c.text.toStdString();
        EXPECT_EQ(label->width(), c.width) << c.text.toStdString();
        // A caption may grow in width but not in height, whichever of the three outcomes applies.
        EXPECT_EQ(label->maximumHeight(), 16);
    }
}

TEST_F(Form4, AdaptationResetIsSentOnlyAfterYes) {
    // While this object lives, the program's texts appear as "#" and their key, so the
    // expectations below do not depend on a language.
    KeysShown keys;
    TFormAutoAdaptacja window(nullptr);
    window.SetVirtualVark(Shared(model.get()));
    const struct {
        int answer;
        std::size_t requests;
    } cases[] = {{IDNO, 0}, {IDYES, 1}};
    // No is tried first and Yes second on the same window, so a refusal must not block a later
    // reset.
    for (const auto& c : cases) {
        port->ClearLog();
        presenter->boxes.clear();
        // The answer is queued before the click, because the question is asked and answered while
        // the click is being handled.
        presenter->Answer(c.answer);
        window.BitBtnKasujAdaptacje->click();
        // The click can only queue the request; the queues have to run before a frame is found on
        // the wire.
        RunUntilIdle();
        ASSERT_EQ(presenter->boxes.size(), 1u);
        EXPECT_EQ(presenter->boxes[0].text, "#1921_1");
        // The masks leave type, default button and icon, so further flags do not matter. With
        // MB_YESNO the second button is No, so pressing Enter by habit does not reset the
        // adaptation.
        EXPECT_EQ(presenter->boxes[0].flags & (MB_TYPEMASK | MB_DEFMASK | MB_ICONMASK),
                  MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
        const std::vector<TBytes> requests = FramesOf(79);
        ASSERT_EQ(requests.size(), c.requests);
        if (!requests.empty()) {
            // Byte 2 follows the command byte, so this checks the first byte of the request's
            // content.
            EXPECT_EQ(requests[0][2], 255);
        }
    }
}

TEST_F(Form3, AnOlderControllerGetsNoAdaptationReset) {
    KeysShown keys;
    TFormAutoAdaptacja window(nullptr);
    window.SetVirtualVark(Shared(model.get()));
    presenter->Answer(IDYES);
    window.BitBtnKasujAdaptacje->click();
    RunUntilIdle();
    // The question is asked on this generation as well; what differs is that Yes leads to no
    // request.
    EXPECT_EQ(presenter->boxes.size(), 1u);
    EXPECT_TRUE(FramesOf(79).empty());
    // The whole wire is checked besides command 79, so no other command may be sent in place of
    // the reset.
    EXPECT_TRUE(Wire().empty());
}

TEST(AutoAdaptacjaForm, SoundButtonsSayTheirPromptsInTheProgramsLanguage) {
    const struct {
        const char* file;
        const char* locale;
    } languages[] = {{"Polish.lng", "pl_PL"}, {"English.lng", "en_GB"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.file);
        // A new translator and window for each language. The window is declared later and so goes
        // first, while the hook still works.
        Language language(l.file);
        std::vector<std::pair<std::string, std::string>> said;
        TFormAutoAdaptacja window(nullptr);
        window.SetSpeaker(std::make_unique<RecordingSpeaker>(said, true));
        const std::pair<QToolButton*, const char*> buttons[] = {
            {window.ButtonAudio1, "ID_SOUND_mapa_zebrana"},
            {window.ButtonAudio2, "ID_SOUND_zbieranie_mapy"},
            {window.ButtonAudio3, "ID_SOUND_zmniejsz_obroty"},
            {window.ButtonAudio4, "ID_SOUND_zwieksz_obroty"}};
        for (const auto& [button, key] : buttons) {
            button->click();
            // back() on an empty list is undefined, so a button that said nothing ends the test
            // here.
            ASSERT_FALSE(said.empty());
            EXPECT_EQ(said.back(), std::make_pair(language.T(key), std::string(l.locale))) << key;
            // Both sides of the comparison above come from the same translator, so an error text
            // would match itself. This check catches that case.
            EXPECT_EQ(said.back().first.find("Err"), std::string::npos) << key;
        }
        // One entry for each button: no click may speak twice.
        EXPECT_EQ(said.size(), 4u);
    }
}

TEST(AutoAdaptacjaForm, WithoutAVoiceThePromptShowsAtItsButtonAndNoBox) {
    // A plain TEST has no fixture to install a presenter, so this one does it itself to prove that
    // no box appears.
    auto owned = std::make_unique<RecordingDialogPresenter>();
    RecordingDialogPresenter* presenter = owned.get();
    SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
    Language language("English.lng");
    std::vector<std::pair<std::string, std::string>> said;
    TFormAutoAdaptacja window(nullptr);
    window.SetSpeaker(std::make_unique<RecordingSpeaker>(said, false));
    // The prompt is shown at the button, so the window has to be on screen before the click.
    window.show();
    window.ButtonAudio3->click();
    // The speaker is still asked once; the hint follows from its refusal and does not replace the
    // attempt.
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(QToolTip::text(), language.Q("ID_SOUND_zmniejsz_obroty"));
    EXPECT_TRUE(presenter->boxes.empty());
    // Qt keeps one tooltip for the whole application, so it is hidden here before another test
    // reads it.
    QToolTip::hideText();
    SetDialogBox({});
}

// The trims and OBD values are the engine's now: a lost link blanks them until the controller
// answers a live read again.
TEST_F(Form7, TheLiveRowsAreBlankFromALostLinkUntilTheNextLiveAnswer) {
    KeysShown keys;
    TFormAutoAdaptacja window(nullptr);
    window.SetVirtualVark(Shared(model.get()));
    const std::vector<TIlxVarkLabelValue*> rows = {window.IlxVarkLabelValue1, window.IlxVarkLabelValue2,
                                                   window.IlxVarkLabelValue3, window.IlxVarkLabelValue4,
                                                   window.IlxVarkLabelValue6, window.IlxVarkLabelValue8,
                                                   window.IlxVarkLabelValue9, window.IlxVarkLabelValue11};
    // A row counts as blank when it reports no current value and also shows no text. An emptied
    // text alone, or the state alone, does not do.
    const auto blank = [&rows] {
        std::vector<bool> none;
        for (const TIlxVarkLabelValue* row : rows) {
            none.push_back(row->HasNoCurrentValue() && row->text().isEmpty());
        }
        return none;
    };
    AnswerLive(window);
    EXPECT_EQ(blank(), std::vector<bool>(rows.size(), false));
    // The line above is satisfied when either half of the blank condition fails, so one row is
    // also checked for real text.
    EXPECT_FALSE(window.IlxVarkLabelValue1->text().isEmpty());

    ASSERT_FALSE(model->Disconnect()); // as the controller logic does when the link is lost
    // The rows go blank on the window's next refresh after the link is lost, so one refresh is
    // needed before looking.
    window.Process();
    EXPECT_EQ(blank(), std::vector<bool>(rows.size(), true));

    ExpectBlankUntilTheFirstLiveAnswerOnceConnectedAgain(window, blank, rows.size());
}

// The UVO II deviation and the loop marks are written by the window's logic, not bound to a
// parameter: they go blank with the value rows, the UVO II trim among them, and come back
// only with the next live answer.
TEST_F(Form7, TheUvoIIRowsAndLoopMarksAreBlankFromALostLinkUntilTheNextLiveAnswer) {
    KeysShown keys;
    TFormAutoAdaptacja window(nullptr);
    window.SetVirtualVark(Shared(model.get()));
    // Looked up by object name. A renamed control gives null, which the loop below reports before
    // the lambda would use it.
    const std::vector<QLabel*> labels = {
        window.findChild<QLabel*>(QStringLiteral("LabelValueIOdchylkaUVO2")),
        window.findChild<QLabel*>(QStringLiteral("IlxVarkLabelValue14")),
        window.findChild<QLabel*>(QStringLiteral("LabelOfShapeOBDPetlaOtwarta"))};
    for (const QLabel* label : labels) {
        ASSERT_NE(label, nullptr);
    }
    // Plain labels have no state to ask for, so an empty text is the whole test here.
    const auto blank = [&labels] {
        std::vector<bool> none;
        for (const QLabel* label : labels) {
            none.push_back(label->text().isEmpty());
        }
        return none;
    };
    AnswerLive(window);
    EXPECT_EQ(blank(), std::vector<bool>(labels.size(), false));

    ASSERT_FALSE(model->Disconnect()); // as the controller logic does when the link is lost
    window.Process();
    EXPECT_EQ(blank(), std::vector<bool>(labels.size(), true));
    // The logic writes these labels itself on a refresh, so a second one must not bring the last
    // values back.
    window.Process();
    EXPECT_EQ(blank(), std::vector<bool>(labels.size(), true)) << "a later refresh";

    ExpectBlankUntilTheFirstLiveAnswerOnceConnectedAgain(window, blank, labels.size());
}

// The OBD status, the petrol map's lamp and the loop's row tell the engine's state: with the
// controller gone they tell none (no OBD link up, no colour) until its next live answer, and
// the loop's circle keeps a label naming it.
TEST_F(Form7, WithTheControllerGoneTheLampsTellNoStateAndTheLoopKeepsItsLabel) {
    KeysShown keys;
    // The flag is ORed in, which leaves the other bits alone, and it is set before the first live
    // read so that the status has a link to report.
    sim.SetLiveByte(kObdLiveByte, static_cast<std::uint8_t>(sim.LiveByte(kObdLiveByte) | 0x01));
    sim.SetMap3DStatus(0, true, true); // the petrol map collected
    TFormAutoAdaptacja window(nullptr);
    window.SetVirtualVark(Shared(model.get()));
    const TGuiAutoAdaptacja& logic = window.GetGuiLogic();
    // The lamp without a state takes the window's own background, read from the palette because it
    // differs between styles.
    const QColor off = window.palette().color(QPalette::Window);
    // The three displays are read as one list of strings, so a single comparison shows at once
    // which of them disagrees. The lamp is compared by its colour name.
    const auto shown = [&] {
        return std::vector<std::string>{logic.LabelStatus->text().toStdString(),
                                        logic.LabelOBDPetlaOtwarta->text().toStdString(),
                                        logic.ShapeStanZebraniaMapy->GetBrushColor().name().toStdString()};
    };
    // The green of a collected map, QColor(0, 128, 0), reads "#008000" as a name. It is a colour
    // and not a text key like the other two entries.
    const std::vector<std::string> live = {"#1925_1", "#1930_2", QColor(0, 128, 0).name().toStdString()};
    const std::vector<std::string> none = {"#1925_2", "#1930", off.name().toStdString()};
    const auto twoLiveAnswers = [&] {
        AnswerLive(window);
        AnswerLive(window); // the map's two status flags come in turn
    };
    twoLiveAnswers();
    EXPECT_EQ(shown(), live);

    ASSERT_FALSE(model->Disconnect()); // as the controller logic does when the link is lost
    window.Process();
    EXPECT_EQ(shown(), none);
    window.Process();
    EXPECT_EQ(shown(), none) << "a later refresh";

    // The steps of the reconnection helper are written out here, because that helper checks for
    // blankness after one answer while these displays need two answers and particular values.
    const std::unique_ptr<TVark_v2> gone = std::move(model);
    port = std::make_shared<InMemoryPort>();
    model = ConnectedModel<TVark_v7>(port, sim);
    ASSERT_NE(model, nullptr);
    // `gone` keeps the old model alive until this call has replaced the window's pointer to it.
    window.SetVirtualVark(Shared(model.get()));
    window.Process();
    EXPECT_EQ(shown(), none) << "connected again, before a live answer";
    twoLiveAnswers();
    EXPECT_EQ(shown(), live);
    window.SetVirtualVark(nullptr); // before the lost model goes
}

// The binding says what the window keeps: the same model again (a change of language) leaves it
// open, another controller's model with both adaptations hides it until its OBD link shows it.
// While a recording is shown the program hands the window the recording again, as the same
// model, whatever it binds the others for; a recording shown or left keeps it as it is too.
TEST_F(Form7, ABindingAgainToTheSameModelLeavesTheWindowOpen) {
    KeysShown keys;
    auto oscilloscope = std::make_shared<TGuiOscyloskop>();
    // The inner block destroys the window before the application and the oscilloscope it works
    // with.
    TKontrolerAplikacji application;
    {
        TFormAutoAdaptacja window(nullptr);
        window.SetOscilloscope([oscilloscope] { return oscilloscope; });
        const std::shared_ptr<TAVirtualVark> live = Shared(model.get());
        window.SetVirtualVark(live);
        auto recording = std::make_shared<TVark_v7>(nullptr, "");
        recording->Initialize(nullptr);
        // Live data comes first. The recording is then shown in each round of the second pass and
        // left once after the loops.
        for (const bool recordingShown : {false, true}) {
            SCOPED_TRACE(recordingShown ? "a recording shown" : "live data");
            if (recordingShown) {
                ShowRecording(*oscilloscope, window, recording);
            }
            for (const TBindReason reason : {TBindReason::SameModel, TBindReason::Controller}) {
                SCOPED_TRACE(static_cast<int>(reason));
                // The round before may have hidden the window, so each one starts with it open.
                window.ShowNormal();
                window.SetLanguageFileName(kLang + "English.lng");
                if (recordingShown) {
                    // While a recording is shown, the window receives it as the same model even
                    // when the program binds the others for a new controller, so `reason` is not
                    // passed on here.
                    window.SetVirtualVark(recording, TBindReason::SameModel);
                } else {
                    window.SetVirtualVark(live, reason);
                }
                window.Process();
                // Of the four combinations one hides the window: live data bound with the reason
                // Controller.
                EXPECT_EQ(window.isVisible(), recordingShown || reason == TBindReason::SameModel);
            }
        }
        LeaveRecording(*oscilloscope, window, live);
        window.hide();
    }
}

// Bound to a recording the window shows the recording's rows; the program's bindings meanwhile
// hand it the recording again; left, it shows the live controller's rows.
TEST_F(Form7, TheWindowShowsTheRecordingUntilItIsLeft) {
    KeysShown keys;
    auto oscilloscope = std::make_shared<TGuiOscyloskop>();
    TKontrolerAplikacji application;
    {
        TFormAutoAdaptacja window(nullptr);
        window.SetOscilloscope([oscilloscope] { return oscilloscope; });
        const std::shared_ptr<TAVirtualVark> live = Shared(model.get());
        window.SetVirtualVark(live);
        // Checked first, so the unbound row later is known to come from the recording.
        ASSERT_TRUE(window.IlxVarkLabelValue1->IsBound());

        // This model lacks the parameters behind the trim rows, which makes a row left bound to
        // the live controller visible as a failure.
        const auto recording = std::make_shared<ConnectionOnlyModel>(false);
        ShowRecording(*oscilloscope, window, recording);
        EXPECT_TRUE(window.ShowsRecording());
        EXPECT_FALSE(window.IlxVarkLabelValue1->IsBound()) << "the recording has no controller trims";

        // A reconnection binds every window again: this one is handed the recording again.
        window.SetVirtualVark(recording, TBindReason::SameModel);
        EXPECT_TRUE(window.ShowsRecording());
        EXPECT_FALSE(window.IlxVarkLabelValue1->IsBound());

        LeaveRecording(*oscilloscope, window, live);
        EXPECT_FALSE(window.ShowsRecording());
        // Equality is by address: the window must hold the live model again and not just have let
        // go of the recording.
        EXPECT_EQ(window.GetKeptModel(), live);
        EXPECT_TRUE(window.IlxVarkLabelValue1->IsBound());
    }
}

TEST_F(Form7, TheAdaptationBoxNamesTheLiveControllerButNotARecordingsOne) {
    Language language("Polish.lng");
    auto oscilloscope = std::make_shared<TGuiOscyloskop>();
    TKontrolerAplikacji application;
    {
        TFormAutoAdaptacja window(nullptr);
        window.SetOscilloscope([oscilloscope] { return oscilloscope; });
        const std::shared_ptr<TAVirtualVark> live = Shared(model.get());
        window.SetVirtualVark(live);
        const QString named = language.Q("1815") + " " + QString::fromStdString(Logic().GetVariantName());
        EXPECT_EQ(window.GroupBoxAdaptacja->title(), named);

        // A recording's model knows no hardware of its own; its variant would read "???".
        ShowRecording(*oscilloscope, window, Shared(model.get()));
        EXPECT_EQ(window.GroupBoxAdaptacja->title(), language.Q("1815"));

        LeaveRecording(*oscilloscope, window, live);
        EXPECT_EQ(window.GroupBoxAdaptacja->title(), named);
    }
}

TEST_F(Form7, WhileARecordingIsShownNothingThatWouldWriteIsEnabled) {
    KeysShown keys;
    auto oscilloscope = std::make_shared<TGuiOscyloskop>();
    TKontrolerAplikacji application;
    {
        TFormAutoAdaptacja window(nullptr);
        window.SetOscilloscope([oscilloscope] { return oscilloscope; });
        const std::shared_ptr<TAVirtualVark> live = Shared(model.get());
        window.SetVirtualVark(live);
        // A recording of a controller that has the settings of both adaptations.
        auto recording = std::make_shared<TVark_v7>(nullptr, "");
        recording->Initialize(nullptr);
        // A missing control is reported here and counts as disabled. Without that report a
        // misspelt name would satisfy the checks that expect false.
        const auto enabled = [&window](const char* name) {
            const auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
            EXPECT_NE(control, nullptr) << name;
            return control != nullptr && control->isEnabled();
        };
        const struct {
            QRadioButton* mode;
            std::vector<const char*> writing;
        } modes[] = {
            {window.RadioButtonAdaptacjaOBD,
             {"BitBtnKasujAdaptacje", "RxSpinEditProgWlaczeniaAdaptacjiOBD", "RXSpinEditZadanaKorekcjaWypadkowa1",
              "RXSpinEditZadanaKorekcjaWypadkowa2", "RXSpinEditProgRPMWlaczeniaAdaptacji",
              "IlxVarkCheckBoxOdwrotnaKorekcjaOBD", "IlxVarkCheckBox1", "IlxVarkCheckBox2"}},
            {window.RadioButtonAdaptacjaUVO2,
             {"EditProgMieszankiSondyLambda", "CheckBoxAutoStop", "IlxVarkRXSpinEdit1", "CheckBoxAsystentAdaptacji"}},
        };
        for (const auto& m : modes) {
            SCOPED_TRACE(m.writing.front());
            m.mode->click();
            // What is enabled with the live controller is recorded and not assumed, since some
            // settings may depend on others. The same states must come back after the recording.
            std::map<std::string, bool> connected;
            int enabledConnected = 0;
            for (const char* name : m.writing) {
                connected[name] = enabled(name);
                enabledConnected += connected[name] ? 1 : 0;
            }
            // If everything were disabled from the start, the checks during the recording would
            // prove nothing.
            EXPECT_GE(enabledConnected, 2) << "the connected controller's settings can be changed";

            ShowRecording(*oscilloscope, window, recording);
            ASSERT_EQ(window.GetKeptModel(), recording);
            // The mode is clicked again because choosing a mode may set the controls anew, and
            // that must not enable them under a recording.
            m.mode->click();
            for (const char* name : m.writing) {
                EXPECT_FALSE(enabled(name)) << name;
            }

            LeaveRecording(*oscilloscope, window, live);
            m.mode->click();
            for (const char* name : m.writing) {
                EXPECT_EQ(enabled(name), connected[name]) << name << " as before the recording";
            }
        }

        // Neither the reset nor a setting reaches anything while the recording is shown.
        ShowRecording(*oscilloscope, window, recording);
        window.RadioButtonAdaptacjaOBD->click();
        port->ClearLog();
        // Yes is ready, so a reset would go out if the question were asked at all.
        presenter->Answer(IDYES);
        window.BitBtnKasujAdaptacje->click();
        // Qt ignores click() on a disabled button, so the handler is also called directly: it has
        // to refuse by itself.
        window.BitBtnKasujAdaptacjeClick();
        // The value is kept before the click, so the test shows that the recording's own setting
        // stays as it was too.
        const double reverse = ScalarOf(*recording, 1336).GetValue();
        window.findChild<QCheckBox*>(QStringLiteral("IlxVarkCheckBoxOdwrotnaKorekcjaOBD"))->click();
        RunUntilIdle();
        EXPECT_TRUE(presenter->boxes.empty()) << "no question that leads nowhere";
        EXPECT_TRUE(FramesOf(79).empty());
        EXPECT_EQ(ScalarOf(*recording, 1336).GetValue(), reverse);
        LeaveRecording(*oscilloscope, window, live);
    }
}

// Closed by the technician for a recording, the window stays closed when that recording is
// shown again, and opens by itself for another one; the option and the panel agree meanwhile.
TEST_F(Form7, ClosedForARecordingTheWindowStaysClosedForIt) {
    KeysShown keys;
    auto oscilloscope = std::make_shared<TGuiOscyloskop>();
    TKontrolerAplikacji application;
    {
        TFormAutoAdaptacja window(nullptr);
        window.SetOscilloscope([oscilloscope] { return oscilloscope; });
        const std::shared_ptr<TAVirtualVark> live = Shared(model.get());
        window.SetVirtualVark(live);
        auto recording = std::make_shared<TVark_v7>(nullptr, "");
        recording->Initialize(nullptr);
        // The file name is set first, so the window can tell which recording it is when the event
        // with the adaptation data fires. Returns whether the window ended up open.
        const auto showRecording = [&](const char* file) {
            oscilloscope->SetShownFileName(file);
            ShowRecording(*oscilloscope, window, recording);
            oscilloscope->OnAdaptationDataShown.Fire(oscilloscope.get());
            return window.isVisible();
        };
        const auto closeRecording = [&] { LeaveRecording(*oscilloscope, window, live); };
        EXPECT_TRUE(showRecording("/records/a.rej"));
        window.RadioButtonAdaptacjaUVO2->click();
        EXPECT_TRUE(window.RadioButtonAdaptacjaUVO2->isChecked());
        // isVisibleTo asks whether the panel would be seen with the window open, so it tests the
        // panel's own state and not the window's.
        EXPECT_TRUE(window.PanelAdaptacjaUVO2->isVisibleTo(&window));
        EXPECT_FALSE(window.PanelAdaptacjaOBD->isVisibleTo(&window));
        // Closed while a.rej is shown, which ties the closing to that file. Leaving the recording
        // afterwards must not erase it.
        window.close();
        closeRecording();
        EXPECT_FALSE(showRecording("/records/a.rej"));
        closeRecording();
        // Another file opens the window, and the check after it shows that this does not make the
        // window forget the closing for a.rej.
        EXPECT_TRUE(showRecording("/records/b.rej"));
        closeRecording();
        EXPECT_FALSE(showRecording("/records/a.rej"));
        closeRecording();
    }
}

// ---------------------------------------------------------------------------------------------
// Unseen

// The window closed, as the program refreshes it.
class Unseen7 : public Form7 {
protected:
    void SetUp() override {
        Form7::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The window is bound and then hidden, and three refreshes let the work caused by the
        // binding finish, so tests start with nothing waiting.
        window.SetVirtualVark(Shared(model.get()));
        window.hide();
        ProgramTicks(3);
    }
    void ProgramTicks(int n) {
        for (int i = 0; i < n; ++i) {
            // The program's refresh for a closed window, used here in place of Process, which
            // would update the controls.
            window.ProcessLeavingUnseenControls();
            Tick();
        }
    }
    // A live answer with the OBD flags given, the program refreshing meanwhile.
    void LiveAnswer(std::uint8_t obdFlags) {
        sim.SetLiveByte(kObdLiveByte, static_cast<std::uint8_t>(sim.LiveByte(kObdLiveByte) | obdFlags));
        ASSERT_TRUE(model->RequestLiveData());
        // The same bounded wait as AnswerLive, but the window is refreshed along the unseen path.
        for (int i = 0; i < 2000 && (model->GetMainQueue().HasPendingPackets() ||
                                     model->GetSecondQueue().HasPendingPackets());
             ++i) {
            ProgramTicks(1);
        }
        // Two more rounds after the queues are empty, so that the logic takes up the last answer.
        ProgramTicks(2);
    }

    KeysShown keys;
    // Members of a derived fixture are destroyed before those of its base, so the window goes
    // while the model it points to still exists. `keys` stands before it and so outlasts it.
    TFormAutoAdaptacja window{nullptr};
};

TEST_F(Unseen7, RestsWhileNothingWaitsAndShownItShowsWhatChangedMeanwhile) {
    EXPECT_TRUE(window.GetGuiLogic().CanRestUnseen());
    // The status must differ from the expected one beforehand, or the last check would pass
    // without a change.
    ASSERT_NE(window.GetGuiLogic().LabelStatus->text().toStdString(), "#1925_2");

    // The car's OBD link turns out impossible while nobody looks.
    LiveAnswer(0x08);
    // Bit 0x08 of the live byte arrives as 682. This confirms that the model received the change
    // before the window is judged.
    ASSERT_EQ(Par(682).GetValue(), 1.0);
    EXPECT_TRUE(window.GetGuiLogic().CanRestUnseen()) << "the change was taken: nothing waits";
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(presenter->boxes.empty());

    window.show();
    // Showing alone is not the claim: one refresh after it is enough to bring the label up to
    // date.
    ProgramTicks(1);
    EXPECT_EQ(window.GetGuiLogic().LabelStatus->text().toStdString(), "#1925_2");
}

TEST_F(Unseen7, WhatWaitsIsStillDoneUnseen) {
    // The controller's adaptation event: the map notice is told on the next refresh.
    TFormMsgBoxMapaNieZebrana mapBox(nullptr);
    window.GetGuiLogic().SetMapBox(MapBoxOf(mapBox));
    mapBox.SetVirtualVark(Shared(model.get()));
    // The cast to a reference throws for another logic type, so a wrong generation ends the test.
    // Firing by hand stands for the controller's event without a drive that leads to it.
    dynamic_cast<TKontrolerVark_v7&>(*model->GetControllerLogic()).OnAdaptationReady.Fire();
    // The event has left work for the next refresh, so the window may not rest yet; after that
    // refresh it may again.
    EXPECT_FALSE(window.GetGuiLogic().CanRestUnseen());
    ProgramTicks(1);
    EXPECT_TRUE(mapBox.isVisible());
    EXPECT_EQ(mapBox.RichEdit1->toPlainText().toStdString(), "#1892");
    EXPECT_TRUE(window.GetGuiLogic().CanRestUnseen());

    // The car's OBD link comes up: the window shows itself.
    LiveAnswer(0x01);
    ASSERT_EQ(Par(680).GetValue(), 1.0);
    EXPECT_TRUE(window.isVisible());
}

// ---------------------------------------------------------------------------------------------
// The adaptation choice after an auto-calibration

class ChoiceBox7 : public Form7 {
protected:
    void Prepare() override {
        // Both switches off: 1232 clear, 813's inverted bit set.
        sim.SetImageByte(kUvo2FlagsByte,
                         static_cast<std::uint8_t>((sim.ImageByte(kUvo2FlagsByte) & ~1) | 0x20));
    }
    void CalibrationCompleted() { calibration->OnCalibrationCompleted.Fire(nullptr); }
    // As the main window hands the box the calibration panel's completions.
    [[nodiscard]] TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji::TCompletionsSource Completions() const {
        // The returned pointer addresses the event list but shares ownership of the whole
        // calibration panel, so the list cannot disappear while someone holds it. The function
        // captures the fixture and must not be called after it.
        return [this] {
            return std::shared_ptr<TNotifyEventList>(calibration, &calibration->OnCalibrationCompleted);
        };
    }

    KeysShown keys;
    std::shared_ptr<TGuiAutoKalibracja> calibration = std::make_shared<TGuiAutoKalibracja>();
};

TEST_F(ChoiceBox7, OpensAfterACalibrationAndWritesTheUnchangedSwitchesAgainOnEitherClose) {
    // Confirms that the prepared byte was read as both off, 813 after its inversion.
    ASSERT_EQ(Par(1232).GetValue(), 0.0);
    ASSERT_EQ(Par(813).GetValue(), 0.0);
    TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji box(nullptr);
    box.SetCalibrationCompletions(Completions());
    box.SetLanguageFileName(kLang + "English.lng");
    box.SetVirtualVark(Shared(model.get()));
    // Bound twice, as happens on a reconnection. The steps below must behave the same as after one
    // binding.
    box.SetVirtualVark(Shared(model.get()));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("#230"));
    EXPECT_EQ(box.CheckBoxAutoAdaptacja->toolTip(), QStringLiteral("#1892"));
    // Both ways out run through the same checks, so closing the window counts as a decision just
    // like the button.
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"apply button", [&box] { box.IlxVarkBitBtn1->click(); }},
        {"close box", [&box] { box.close(); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        CalibrationCompleted();
        ASSERT_TRUE(box.isVisible());
        EXPECT_FALSE(box.CheckBoxAutoAdaptacja->isChecked());
        EXPECT_FALSE(box.CheckBoxAsystentAdaptacji->isChecked());
        RunUntilIdle();
        EXPECT_TRUE(Wire().empty()) << "nothing is written while the box is open";
        close();
        EXPECT_FALSE(box.isVisible());
        RunUntilIdle();
        // The switches were not touched and yet something is written: closing the box sends the
        // choice whether or not it changed.
        EXPECT_FALSE(Wire().empty());
        // Masked with 0x21 the byte stays 0x20, so what was written again is still both off.
        EXPECT_EQ(sim.ImageByte(kUvo2FlagsByte) & 0x21, 0x20);
        // Cleared for the next round, which expects an empty wire while the box is open.
        port->ClearLog();
    }
    // Ticked: both go on at the controller.
    CalibrationCompleted();
    box.CheckBoxAutoAdaptacja->click();
    box.CheckBoxAsystentAdaptacji->click();
    box.IlxVarkBitBtn1->click();
    RunUntilIdle();
    // Both ticked gives 0x01: bit 0x01 set for 1232 and bit 0x20 cleared for 813, whose bit is
    // inverted.
    EXPECT_EQ(sim.ImageByte(kUvo2FlagsByte) & 0x21, 0x01);
}

TEST_F(ChoiceBox7, AssistantHintTellsWhatThePetrolMapLacks) {
    TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji box(nullptr);
    box.SetCalibrationCompletions(Completions());
    box.SetVirtualVark(Shared(model.get()));
    CalibrationCompleted();
    ASSERT_TRUE(box.isVisible());
    // The status is set on the model directly, without a live read, so each combination can be
    // tried in turn.
    TVVPar_template3DMap& petrol = dynamic_cast<TVark_v7&>(*model).GetPetrolMap3D();
    // The partly status is judged first: with whole set but partly clear the hint is still 1890.
    // With partly set, whole decides between 1891 and no hint. Unticked, the hint is 1824_1
    // whatever the map holds.
    const struct {
        bool checked;
        bool partly;
        bool whole;
        const char* hint;
    } cases[] = {
        {true, false, false, "#1890_1\n#1890_2"}, {true, true, false, "#1891_1\n#1891_2"},
        {true, false, true, "#1890_1\n#1890_2"},  {true, true, true, ""},
        {false, true, true, "#1824_1"},           {false, false, false, "#1824_1"},
    };
    for (const auto& c : cases) {
        petrol.SetStatusA(c.partly ? 1 : 0, 1);
        petrol.SetStatusB(c.whole ? 1 : 0, 1);
        // A click would toggle a box that already has the wanted state, so there the handler is
        // called directly to compose the hint again. The box starts unticked, so the first and
        // fifth cases click and the other four call the handler.
        if (box.CheckBoxAsystentAdaptacji->isChecked() != c.checked) {
            box.CheckBoxAsystentAdaptacji->click();
        } else {
            box.CheckBoxAsystentAdaptacjiClick();
        }
        EXPECT_EQ(box.CheckBoxAsystentAdaptacji->toolTip().toStdString(), c.hint)
            << c.checked << c.partly << c.whole;
    }
    box.close();
}

TEST_F(ChoiceBox7, RebindToAModelWithoutTheSwitchesWhileOpenWritesNothingOnClose) {
    TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji box(nullptr);
    box.SetCalibrationCompletions(Completions());
    box.SetVirtualVark(Shared(model.get()));
    CalibrationCompleted();
    ASSERT_TRUE(box.isVisible());
    // Ticked, so there is a changed choice that closing would normally write.
    box.CheckBoxAutoAdaptacja->click();
    // The model is replaced while the box is open. The choice was made for another controller, and
    // the new model has no switches to take it.
    box.SetVirtualVark(std::make_shared<ConnectionOnlyModel>(true));
    box.close();
    RunUntilIdle();
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(Wire().empty());
    // The first model keeps its value as well: the tick must not reach it after the box has been
    // bound elsewhere.
    EXPECT_EQ(Par(1232).GetValue(), 0.0);
}

TEST_F(Form6, ACompletedCalibrationOpensNoChoiceWithoutTheSwitches) {
    KeysShown keys;
    auto calibration = std::make_shared<TGuiAutoKalibracja>();
    {
        // The inner block ends the box's life before the calibration and the fixture's model go.
        TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji box(nullptr);
        box.SetCalibrationCompletions([calibration] {
            return std::shared_ptr<TNotifyEventList>(calibration, &calibration->OnCalibrationCompleted);
        });
        box.SetVirtualVark(Shared(model.get()));
        // The box is subscribed and the event does fire, so staying closed has to come from
        // generation 6 lacking the switches.
        calibration->OnCalibrationCompleted.Fire(nullptr);
        EXPECT_FALSE(box.isVisible());
        // Closing a box that never opened must not write a choice either.
        box.close();
        RunUntilIdle();
        EXPECT_TRUE(Wire().empty());
    }
}

} // namespace
