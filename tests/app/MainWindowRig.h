#pragma once

// The real main window on the brand controller of BrandRig, with the program's own language
// files, a generation-2 model on the simulated controller and a controller logic whose three
// correction capabilities a test chooses.

#include "BrandRig.h"
#include "KontrolerVark_v2TestRig.h"
#include "ScriptedChoicePresenter.h"
#include "SteadyRecording.h"
#include "TFormMain.h"
#include "TFrameOscyloskop.h"
#include "TFrameRejestrator.h"
#include "TGuiOscyloskop.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerVark_v2.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mainwindow {

/// The correction capabilities the next created logic reports.
struct Capabilities {
    bool temperature = false;
    bool rpm = false;
    bool pressure = false;
};

inline Capabilities& NextCapabilities() {
    static Capabilities capabilities;
    return capabilities;
}

/// The real generation-2 logic, but with the correction capabilities of `NextCapabilities`
/// at the time it was created.
class ScriptedLogic final : public TKontrolerVark_v2 {
public:
    ScriptedLogic() : capabilities_(NextCapabilities()) {}
    bool HasTemperatureCorrection() override { return capabilities_.temperature; }
    bool HasRpmCorrection() override { return capabilities_.rpm; }
    bool HasPressureCorrection() override { return capabilities_.pressure; }

private:
    Capabilities capabilities_;
};

class MainWindowFixture : public ConnectedV2 {
protected:
    void SetUp() override {
        SetKontrolerVark_v2Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new ScriptedLogic()); });
        ConnectedV2::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        for (const char* file : {"English.lng", "Polish.lng"}) {
            QFile::remove(QString::fromStdString(rig.LangFile(file)));
            ASSERT_TRUE(QFile::copy(QString(ZEMO_SOURCE_DIR) + "/Lang/" + file,
                                    QString::fromStdString(rig.LangFile(file))));
        }
        // The real main window takes the place of the rig's empty one.
        rig.main.reset();
        rig.mainWindow.reset();
        form = std::make_unique<TFormMain>();
        rig.brandController->SetLanguageFile(rig.LangFile("English.lng"));
        shared = std::shared_ptr<TVark_v2>(model.get(), [](TVark_v2*) {});
    }

    void TearDown() override {
        form.reset();
        NextCapabilities() = {};
    }

    /// An unconnected model whose logic has these capabilities.
    std::shared_ptr<TVark_v2> OfflineWith(Capabilities capabilities) {
        NextCapabilities() = capabilities;
        std::shared_ptr<TVark_v2> offline = initialiser.CreateOfflineModel();
        NextCapabilities() = {};
        return offline;
    }

    [[nodiscard]] std::vector<std::string> SubTabs() const {
        std::vector<std::string> texts;
        for (int i = 0; i < form->TabControlMapy->count(); ++i) {
            texts.push_back(form->TabControlMapy->tabText(i).toStdString());
        }
        return texts;
    }

    [[nodiscard]] static std::vector<std::string> Texts(const std::vector<const char*>& keys) {
        std::vector<std::string> texts;
        for (const char* key : keys) {
            texts.push_back(Translate(key));
        }
        return texts;
    }

    /// The live block read once, so the live parameters report what the simulator holds; the
    /// refresh runs before every tick, as the application's tick does.
    void ReadLive(const std::function<void()>& refresh = {}) {
        (void)model->RequestLiveData();
        for (int i = 0; i < 2000 && (model->GetMainQueue().HasPendingPackets() ||
                                     model->GetSecondQueue().HasPendingPackets());
             ++i) {
            if (refresh) {
                refresh();
            }
            Tick();
        }
        for (int i = 0; i < 2; ++i) {
            if (refresh) {
                refresh();
            }
            Tick();
        }
    }

    /// A short recording of the connected model, saved in the test's folder and opened in `view`.
    void OpenRecording(TGuiOscyloskop& view) {
        const std::string file = recordings.filePath("r.osc").toStdString();
        ASSERT_NO_FATAL_FAILURE(SaveSteadyRecording(shared, 3, file));
        ASSERT_TRUE(view.OpenFile(file));
    }

    /// The recorder tab shown in folder mode on `folder`, with the recording of its first row
    /// opened in the oscilloscope, which reads recorder files too.
    TFrameRejestrator* OpenFirstRecordingOfFolder(const QString& folder) {
        rig.brandController->SetVirtualVark(shared, TBindReason::Controller);
        form->Oscilloscope()->GetGuiLogic().SetRecorderServices(
            {&initialiser, [] { return std::string(); }, [] { return std::string(); }});
        form->show();
        EXPECT_TRUE(form->SelectPage(form->TabRejestrator));
        TFrameRejestrator* tab = form->Recorder();
        auto chooser = std::make_unique<ScriptedChoicePresenter>();
        chooser->AnswerFile(folder.toStdString());
        tab->SetChoicePresenter(std::move(chooser));
        tab->ButtonFolderClick();
        tab->TimerRefresStatusTimer();
        tab->StringGridSelectCell(1);
        tab->ButtonOtworzClick();
        return tab;
    }

    brand::BrandRig rig;
    TInicjalizatorWersji initialiser;
    std::unique_ptr<TFormMain> form;
    std::shared_ptr<TVark_v2> shared;
    QTemporaryDir recordings;
};

} // namespace mainwindow
