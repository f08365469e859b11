// A search that finds nothing names the first port that would not open, and why, under its
// "not connected" message; a permission error adds the hint about the dialout group, or for an
// FTDI converter the user has no rights to, about the udev rule, in either language.

#include "ApplicationRig.h"
#include "TPortOpenFailure.h"
#include "TVirtVarkLangTranslator.h"

#include <cerrno>
#include <cstring>

namespace application {
namespace {

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(PortOpenFailureText, NamesThePortAndItsReasonAndHintsAtTheGroupOnlyForAPermissionError) {
    const struct {
        const char* reason;
        bool hint;
    } cases[] = {
        {std::strerror(EACCES), true},
        {std::strerror(EPERM), true},
        {std::strerror(ENOENT), false},
        {std::strerror(EBUSY), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string text =
            PortOpenFailureText({"ttyUSB0", c.reason}, "Port %PORT%: %REASON%", "Join dialout.");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves room for a hint after it. With the empty reason the text must still
        // begin with "Port ttyUSB0: ".
        EXPECT_EQ(text.rfind(std::string("Port ttyUSB0: ") + c.reason, 0), 0U);
        EXPECT_EQ(text.find("\nJoin dialout.") != std::string::npos, c.hint);
    }
    // A value that holds a placeholder stays as it is.
    EXPECT_EQ(PortOpenFailureText({"%REASON%", "gone"}, "%PORT% / %REASON%", "-"), "%REASON% / gone");
}

TEST(PortOpenFailureText, SaysTheCommonCausesInTheProgramsLanguageAndOthersAsTheSystemDoes) {
    // The brackets tell a translated text from a system one: the key 800_Busy comes back as
    // "<800_Busy>", while an untranslated reason has none.
    const auto translate = [](const std::string& key) { return "<" + key + ">"; };
    const struct {
        int error;
        // Null means that the system's own text is expected back unchanged.
        const char* shown;
    } cases[] = {
        {ENOENT, "<800_NoDevice>"},
        {ENODEV, "<800_NoDevice>"},
        {ENXIO, "<800_NoDevice>"},
        {EACCES, "<800_Permission>\nhint"},
        {EPERM, "<800_Permission>\nhint"},
        {EBUSY, "<800_Busy>"},
        {EIO, nullptr},
        {ENOTTY, nullptr},
    };
    for (const auto& c : cases) {
        // Copied at once, because a later strerror call may overwrite the buffer it returned.
        const std::string system = std::strerror(c.error);
        SCOPED_TRACE(system);
        // The reason goes in as text, not as an error number, so a common cause has to be
        // recognised by the system's wording for it.
        EXPECT_EQ(PortOpenReasonText(system, "hint", translate), c.shown != nullptr ? c.shown : system);
        EXPECT_EQ(PortOpenFailureText({"ttyS0", system}, "%PORT%: %REASON%", "hint", translate),
                  "ttyS0: " + (c.shown != nullptr ? std::string(c.shown) : system));
    }
    // A text of the port's own is never taken for a common cause.
    EXPECT_EQ(PortOpenReasonText("Not a character device: /dev/null", "hint", translate),
              "Not a character device: /dev/null");
}

class SearchFindingNothing : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(rig.Start().endNow); }
    // Ports or converters must be set before this call, since the search runs to its end in here.
    std::string Search() {
        rig.app->StartPortAutoSearch();
        rig.app->Process();
        EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"801"});
        // A failed EXPECT above does not stop the function, so an empty list of boxes must be
        // handled before the first is read.
        return rig.presenter->boxes.empty() ? std::string() : rig.presenter->boxes[0].text;
    }
    ApplicationRig rig{Time::Fake};
};

TEST_F(SearchFindingNothing, NamesTheFirstPortThatWouldNotOpenOnce) {
    rig.comPorts = {"ttyNONE0", "ttyNONE1"};
    const std::string text = Search();
    EXPECT_EQ(Occurrences(text, "[801_PortFailed]"), 1);
    // If the first line break is at position 20, the port's line must start at 21.
    EXPECT_EQ(text.find("[801_PortFailed]"), text.find('\n') + 1) << "on a line of its own";
}

TEST_F(SearchFindingNothing, WherePortsOpenedButNothingAnsweredSaysOnlyThatNothingIsConnected) {
    // The third field is left out, so this converter carries no opening error, unlike the one in
    // the test of missing rights.
    rig.driver->converters = {{"FT0001", "FT232R USB UART"}};
    rig.sim.SetSilent(true);
    EXPECT_EQ(Search().find("801_PortFailed"), std::string::npos);
}

// The program's texts in a language, for the application controller's boxes.
class InLanguage {
public:
    explicit InLanguage(const char* file) : translator_(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file) {
        // The hook keeps a pointer to this object, so the object must stay alive and in place for
        // as long as texts are translated through it.
        SetTranslateHook([this](const std::string& key) { return translator_.Translate(key); });
    }
    [[nodiscard]] std::string Text(const char* key) { return translator_.Translate(key); }

private:
    TVirtVarkLangTranslator translator_;
};

TEST(AConverterWithoutRights, IsNamedWithTheHintAboutTheUdevRuleInEitherLanguage) {
    for (const char* file : {"English.lng", "Polish.lng"}) {
        SCOPED_TRACE(file);
        const struct {
            const char* what;
            std::string identifier; // none: the port search
        } ways[] = {
            {"the port search", "-"}, {"its entry chosen", ""}, {"its serial number saved", "FT0001"}};
        for (const auto& way : ways) {
            SCOPED_TRACE(way.what);
            // A new rig for each way starts with no boxes, so the count of exactly one below
            // belongs to this way alone.
            ApplicationRig rig{Time::Fake};
            ASSERT_FALSE(rig.Start().endNow);
            InLanguage language(file);
            rig.driver->converters = {{"FT0001", "FT232R USB UART", std::strerror(EACCES)}};
            // The dash takes the search branch; other values, the empty one included, go to
            // SetDeviceIdentifier before connecting.
            if (way.identifier == "-") {
                rig.app->StartPortAutoSearch();
            } else {
                std::vector<std::string> serials, descriptions, labels;
                rig.ftdi->GetDeviceList(serials, descriptions, labels);
                rig.app->SelectFTDIPort();
                rig.ftdi->SetDeviceIdentifier(way.identifier);
                rig.app->Connect();
            }
            rig.app->Process();
            ASSERT_EQ(rig.presenter->boxes.size(), 1u);
            const std::string& text = rig.presenter->boxes[0].text;
            EXPECT_NE(text.find(language.Text("800_UsbPermission")), std::string::npos) << text;
            EXPECT_NE(text.find(language.Text("801_FtdiRule")), std::string::npos) << text;
            EXPECT_EQ(text.find(language.Text("801_Dialout")), std::string::npos) << text;
            // Only the saved serial number is named as such; the search and the chosen entry,
            // whose identifier is empty, must show USB0.
            EXPECT_NE(text.find(way.identifier == "FT0001" ? "FT0001" : "USB0"), std::string::npos) << text;
        }
    }
}

TEST(LanguageFiles, HoldTheTextsOfAPortThatWouldNotOpen) {
    for (const char* file : {"English.lng", "Polish.lng"}) {
        TVirtVarkLangTranslator translator(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        const std::string line = translator.Translate("801_PortFailed");
        // Both placeholders must survive translation, or the message would lose the port's name or
        // the reason.
        EXPECT_NE(line.find("%PORT%"), std::string::npos) << file;
        EXPECT_NE(line.find("%REASON%"), std::string::npos) << file;
        EXPECT_NE(translator.Translate("801_Dialout").find("dialout"), std::string::npos) << file;
        EXPECT_NE(translator.Translate("801_FtdiRule").find("udev"), std::string::npos) << file;
        for (const char* key : {"800_NoDevice", "800_Permission", "800_UsbPermission", "800_Busy"}) {
            EXPECT_EQ(translator.Translate(key).find("Err in transl"), std::string::npos) << file << key;
        }
    }
}

} // namespace
} // namespace application
