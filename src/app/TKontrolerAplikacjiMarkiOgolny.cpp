#include "TKontrolerAplikacjiMarkiOgolny.h"

#include "MessageBoxFlags.h"
#include "ProgramActivity.h"
#include "ProgramLocale.h"
#include "TAVirtualVarkParamHandler.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TGuiAktualizacjaSter.h"
#include "TGuiOscyloskop.h"
#include "TGuiPortMenu.h"
#include "TIlxVarkBinding.h"
#include "TIlxVarkContainer.h"
#include "TIlxVarkLangTranslator.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v2.h"
#include "TMyHintWindow.h"
#include "TProgramWindow.h"
#include "TQtDialogPresenter.h"
#include "TSettingsIni.h"
#include "TVarkWindowShell.h"
#include "TVark_v2.h"
#include "Translate.h"
#include "WindowsKeyCodes.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kMainWindow = "TFormMain";

void ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

// A whole number from the ini in the range, else the default.
int ReadInt(TCustomIniFile& ini, const QString& key, int fallback, int lowest, int highest) {
    bool ok = false;
    const int value = ini.value(key).toInt(&ok);
    return ok && value >= lowest && value <= highest ? value : fallback;
}

// Makes the folder and every folder above it that is missing, each for the user alone (0700,
// whatever the umask): the settings lie there, and a link of the user's own at their name is
// followed only in a folder nobody else may write. Of the folders that exist, only the
// program's own, the last, is made the user's alone, and only when the user owns it (an
// earlier run may have made it under a wider umask); the others are left as they are.
bool MakeOwnFolders(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    std::vector<QByteArray> missing;
    for (QByteArray at = path; !at.isEmpty() && at != "/";) {
        struct stat named {};
        if (::stat(at.constData(), &named) == 0) {
            if (!S_ISDIR(named.st_mode)) {
                return false;
            }
            break;
        }
        if (errno != ENOENT) {
            return false;
        }
        missing.push_back(at);
        const qsizetype slash = at.lastIndexOf('/');
        at = slash <= 0 ? QByteArray() : at.left(slash);
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        if (::mkdir(made->constData(), 0700) != 0) {
            if (errno == EEXIST) {
                continue; // made meanwhile by someone else: theirs as it is
            }
            return false;
        }
        const int opened = ::open(made->constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool own = opened >= 0 && ::fchmod(opened, 0700) == 0;
        if (opened >= 0) {
            ::close(opened);
        }
        if (!own) {
            return false;
        }
    }
    // A link the user put at the folder's name, to a folder kept elsewhere, is followed: the
    // folder it leads to is the data folder, with the settings and the update records in it.
    const int opened = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        return false;
    }
    struct stat named {};
    bool own = ::fstat(opened, &named) == 0 && S_ISDIR(named.st_mode);
    if (own && named.st_uid == ::geteuid() && (named.st_mode & 077) != 0) {
        own = ::fchmod(opened, 0700) == 0;
        if (own) {
            qInfo().noquote() << "The data folder" << folder << "was open to others: it is now the user's alone.";
        }
    }
    ::close(opened);
    return own;
}

// The part after the last slash or backslash: a name written on Windows reads back too.
QString FileNamePart(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1);
}

Qt::WindowStates WindowStateOf(int state) {
    switch (state) {
    case 0:
        return Qt::WindowNoState;
    case 1:
        return Qt::WindowMinimized;
    default:
        return Qt::WindowMaximized;
    }
}

int WindowStateNumber(Qt::WindowStates states) {
    if (states.testFlag(Qt::WindowMinimized)) {
        return 1;
    }
    return states.testFlag(Qt::WindowMaximized) ? 2 : 0;
}

} // namespace

TKontrolerAplikacjiMarkiOgolny::TKontrolerAplikacjiMarkiOgolny(std::unique_ptr<TDialogPresenter> presenter)
    : translator_(std::make_shared<TIlxVarkLangTranslator>()) {
    hintWindow_ = std::make_unique<TMyHintWindow>();
    auto box = std::make_shared<TDialogBox>(presenter ? std::move(presenter)
                                                      : std::make_unique<TQtDialogPresenter>());
    installedDialogBox_ = box;
    SetDialogBox(std::move(box));
    SetTranslateHook([](const std::string& key) {
        TKontrolerAplikacjiMarki* brand = GetKontrolerAplikacjiMarki();
        return brand != nullptr ? brand->Translate(key) : std::string("err");
    });
}

TKontrolerAplikacjiMarkiOgolny::~TKontrolerAplikacjiMarkiOgolny() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    // The dialog box goes with the brand that installed it, unless another took its place.
    if (const std::shared_ptr<void> box = installedDialogBox_.lock(); box && box == GetDialogBox()) {
        SetDialogBox(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// The windows in the order of each fan-out

const std::vector<std::string>& TKontrolerAplikacjiMarkiOgolny::BindOrder() {
    static const std::vector<std::string> order = {
        "TGuiLanguageMenu",
        "TFormAboutBox",
        "TFormAktualizacjaAdapteraOBD",
        "TFormAktualizacjaRejestratora",
        "TFormAktualizacjaSter",
        "TFormAutoAdaptacja",
        "TFormAutoSearch",
        "TFormBledyOBD",
        "TFormKorekcjeWtr",
        "TFormMsgBoxMapaNieZebrana",
        "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji",
        "TFormInfoOSter",
        "TFormOpcjeProgramu",
        "TFormOscyloskopSearch",
        "TFormOstrzezenieNieuprawnienia",
        "TFormRamkaZamrozona",
        "TFormUstawCzas",
        "TFormUstawienieLED",
        "TFrameAutoKalibracja",
        "TFrameBledy",
        "TFrameCentralka",
        "TFrameKorekcjaOdCisnienia",
        "TFrameKorekcjaOdTemperatury",
        "TFrameKorekcjaOdObrotow",
        "TFrameOscyloskop",
        "TFrameRejestrator",
        "TFrameStanSamochoduPanel",
        "TFrameWskazniki",
        "TFrameWskaznikiCzasuWtr",
        "TFrameWykresMap",
        kMainWindow,
    };
    return order;
}

const std::vector<std::string>& TKontrolerAplikacjiMarkiOgolny::RefreshOrder() {
    // The search window is bound but never refreshed.
    static const std::vector<std::string> order = {
        "TFormAboutBox",
        "TFormAktualizacjaAdapteraOBD",
        "TFormAktualizacjaRejestratora",
        "TFormAktualizacjaSter",
        "TFormAutoAdaptacja",
        "TFormBledyOBD",
        "TFormKorekcjeWtr",
        "TFormMsgBoxMapaNieZebrana",
        "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji",
        "TFormInfoOSter",
        kMainWindow,
        "TFormOpcjeProgramu",
        "TFormOstrzezenieNieuprawnienia",
        "TFormRamkaZamrozona",
        "TFormUstawCzas",
        "TFormUstawienieLED",
        "TFrameAutoKalibracja",
        "TFrameBledy",
        "TFrameCentralka",
        "TFrameKorekcjaOdCisnienia",
        "TFrameKorekcjaOdTemperatury",
        "TFrameKorekcjaOdObrotow",
        "TFrameOscyloskop",
        "TFrameRejestrator",
        "TFrameStanSamochoduPanel",
        "TFrameWskazniki",
        "TFrameWskaznikiCzasuWtr",
        "TFrameWykresMap",
    };
    return order;
}

const std::vector<std::string>& TKontrolerAplikacjiMarkiOgolny::LanguageOrder() {
    // The auto-adaptation window passes the file on to its child windows itself.
    static const std::vector<std::string> order = {
        "TFormAboutBox",
        "TFormAktualizacjaAdapteraOBD",
        "TFormAktualizacjaRejestratora",
        "TFormAktualizacjaSter",
        "TFormAutoAdaptacja",
        "TFormAutoSearch",
        "TFormInfoOSter",
        "TFormKorekcjeWtr",
        "TFormMsgBoxMapaNieZebrana",
        "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji",
        kMainWindow,
        "TFormOscyloskopSearch",
        "TFormOstrzezenieNieuprawnienia",
        "TFormUstawCzas",
        "TFormUstawienieLED",
        "TFrameAutoKalibracja",
        "TFrameBledy",
        "TFrameCentralka",
        "TFrameKorekcjaOdTemperatury",
        "TFrameOscyloskop",
        "TFrameStanSamochoduPanel",
        "TFrameWskazniki",
        "TFrameWskaznikiCzasuWtr",
        "TFrameWykresMap",
    };
    return order;
}

const std::vector<std::string>& TKontrolerAplikacjiMarkiOgolny::ChangerOrder() {
    static const std::vector<std::string> order = {
        kMainWindow,
        "TFormAboutBox",
        "TFormAktualizacjaSter",
        "TFormAktualizacjaAdapteraOBD",
        "TFormAutoAdaptacja",
        "TFormAutoSearch",
        "TFormBledyOBD",
        "TFormInfoOSter",
        "TFormKorekcjeWtr",
        "TFormMsgBoxMapaNieZebrana",
        "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji",
        "TFormOpcjeProgramu",
        "TFormOstrzezenieNieuprawnienia",
        "TFormUstawCzas",
        "TFormUstawienieLED",
        "TFrameAutoKalibracja",
        "TFrameBledy",
        "TFrameCentralka",
        "TFrameKorekcjaOdCisnienia",
        "TFrameKorekcjaOdObrotow",
        "TFrameKorekcjaOdTemperatury",
        "TFrameOscyloskop",
        "TFrameStanSamochoduPanel",
        "TFrameWskazniki",
        "TFrameWykresMap",
    };
    return order;
}

const std::vector<std::string>& TKontrolerAplikacjiMarkiOgolny::SettingsOrder() {
    // The main window comes last, then the recorder frame.
    static const std::vector<std::string> order = {
        "TGuiKorekcjaOdObrotow", "TGuiAutoKalibracja", "TGuiPortMenu",      "TGuiWskazniki",
        "TGuiWykresMap",         "TGuiAutoAdaptacja",  "TGuiOpcjeProgramu",
    };
    return order;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TKontrolerAplikacjiMarkiOgolny::Start() {
    ini_ = OpenIni();
    AttachWindows();
    QWidget* main = MainWindow();

    screenScale_ = 1.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size relative to 800 x 600, whichever side is the tighter.
        const double byWidth = screen->size().width() * 0.00125;
        const double byHeight = screen->size().height() / 600.0;
        screenScale_ = std::max(1.0, std::min(byWidth, byHeight));
    }

    if (main != nullptr) {
        // One filter on the application sees the window's close and, with key preview, the
        // keys that go to its focused control.
        hookedMainWindow_ = main;
        QCoreApplication::instance()->installEventFilter(this);
    }
}

void TKontrolerAplikacjiMarkiOgolny::AttachWindows() {
    changer_.Clear();
    std::vector<QWidget*> windows;
    for (const std::string& name : ChangerOrder()) {
        if (QWidget* widget = FindBuiltProgramWidget(name)) {
            windows.push_back(widget);
        }
    }
    changer_.AddControls(windows);
    QWidget* main = MainWindow();
    changer_.RemoveControl(main);
    const std::shared_ptr<TGuiOscyloskop> view = GuiLogicOf<TGuiOscyloskop>();
    if (view) {
        if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
            view->SetRecorderServices({application->GetInitialiser().get(),
                                       [this] { return GetWebAddress(); },
                                       [this] { return GetBrandMessageText(); }});
        }
    }
    binder_.FollowRecordings(view);
    if (QWidget* oscilloscope = FindBuiltProgramWidget("TFrameOscyloskop")) {
        for (const char* button :
             {"ButtonEject", "ButtonPlay", "ButtonRec", "ButtonStop", "ButtonZmniejsz", "ButtonZwieksz"}) {
            changer_.RemoveControl(oscilloscope->findChild<QWidget*>(button));
        }
    }
    changer_.SetDoubleBuffered();
}

std::vector<const TProgramWindow*> TKontrolerAplikacjiMarkiOgolny::BuiltWindows() {
    std::vector<const TProgramWindow*> built;
    for (const std::vector<std::string>* order : {&BindOrder(), &LanguageOrder()}) {
        for (const std::string& name : *order) {
            if (const TProgramWindow* window = FindBuiltProgramWindow(name)) {
                built.push_back(window);
            }
        }
    }
    return built;
}

void TKontrolerAplikacjiMarkiOgolny::AddLateWindows(const std::vector<const TProgramWindow*>& before) {
    AttachWindows();
    changer_.SetCharset(GetLanguageCharset());
    const auto isNew = [&before](const TProgramWindow* window) {
        return window != nullptr && std::find(before.begin(), before.end(), window) == before.end();
    };
    // Only the windows that are new read the language file.
    const std::string language = translator_->GetLanguageFileName();
    for (const std::string& name : LanguageOrder()) {
        TProgramWindow* window = FindBuiltProgramWindow(name);
        if (isNew(window)) {
            window->SetLanguageFileName(language);
        }
    }
    // Bound as start-up binds: the new windows, and those built before that follow a new
    // one (the indicators the oscilloscope, the main window its map chart). The others keep
    // their binding: a second would, for one, warn twice of a language file's version.
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    const std::shared_ptr<TVark_v2> model =
        application != nullptr ? application->GetModel() : boundModel_.lock();
    if (!model) {
        return;
    }
    static const std::vector<std::string> followers = {"TFrameWskazniki", "TFrameWskaznikiCzasuWtr",
                                                       kMainWindow};
    model->RefreshAllParams();
    std::vector<std::string> failures;
    for (const std::string& name : BindOrder()) {
        TProgramWindow* window = FindBuiltProgramWindow(name);
        if (isNew(window)) {
            binder_.Bind({name}, model, TBindReason::Controller, failures);
        } else if (window != nullptr &&
                   std::find(followers.begin(), followers.end(), name) != followers.end()) {
            // Bound already: it keeps all it shows and takes its new neighbour.
            binder_.Bind({name}, model, TBindReason::SameModel, failures);
        }
    }
    for (const std::string& failure : failures) {
        OnApplicationException(failure);
    }
    model->RefreshAllParams();
    if (application != nullptr) {
        application->RefreshViews();
    } else {
        Process();
    }
}

void TKontrolerAplikacjiMarkiOgolny::WaitUntilOnScreen(QWidget* window) {
    if (window == nullptr || window->isMinimized() || window->windowHandle() == nullptr) {
        return;
    }
    // The X server answers the showing with an exposure; the wait has a bound all the same,
    // and a timer of its own so that no wait for an event outlasts it.
    constexpr int kBoundMs = 500;
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(kBoundMs);
    QElapsedTimer waited;
    waited.start();
    while (!window->windowHandle()->isExposed() && window->isVisible() && waited.elapsed() < kBoundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TKontrolerAplikacjiMarkiOgolny::OnStarted() {
    // The single-instance lock is held by now: no other copy of the program is saving.
    if (ini_) {
        for (const std::string& stale : ini_->RemoveStaleSaves()) {
            qInfo("Removed \"%s\", left by a save of the settings that was cut short.", stale.c_str());
        }
    }
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    const auto loadSettings = [this, application] {
        if (application != nullptr) {
            application->LoadSettings();
        } else {
            LoadSettings();
        }
    };
    loadSettings();
    ProcessPendingEvents();
    ShowMainWindow();
    ProcessPendingEvents();
    if (ProgramWindowsDeferred()) {
        // The windows that are not on screen at first are built once the main window is.
        WaitUntilOnScreen(MainWindow());
        (void)BuildDeferredProgramWindows();
    }
    if (QWidget* adaptation = FindProgramWidget("TFormAutoAdaptacja")) {
        if (QWidget* obd = adaptation->findChild<QWidget*>("RadioButtonAdaptacjaOBD")) {
            obd->setVisible(FindProgramWindow("TFormAktualizacjaAdapteraOBD") != nullptr &&
                            FindProgramWindow("TFormBledyOBD") != nullptr);
        }
        if (QWidget* uvo = adaptation->findChild<QWidget*>("RadioButtonAdaptacjaUVO2")) {
            uvo->setVisible(FindProgramWindow("TFormMsgBoxMapaNieZebrana") != nullptr);
        }
    }
    loadSettings();
    ProcessPendingEvents();
    // The program connects by itself: to the saved port, or through the search.
    if (const std::shared_ptr<TGuiPortMenu> portMenu = GuiLogicOf<TGuiPortMenu>()) {
        portMenu->Connect();
    }
}

// ---------------------------------------------------------------------------------------------
// Fan-outs

void TKontrolerAplikacjiMarkiOgolny::SetVirtualVark(std::shared_ptr<TAVirtualVark> model,
                                                    TBindReason reason) {
    boundModel_ = std::dynamic_pointer_cast<TVark_v2>(model);
    // A window that cannot take the model must not leave the others unbound, nor end the
    // start-up or the connection: its failure is shown once the rest are bound.
    std::vector<std::string> failures;
    // The oscilloscope may have come or been replaced since the last binding.
    binder_.FollowRecordings(GuiLogicOf<TGuiOscyloskop>());
    binder_.Bind(BindOrder(), model, reason, failures);
    binder_.Bind(EditionBindOrder(), model, reason, failures);
    for (const std::string& failure : failures) {
        OnApplicationException(failure);
    }
}

void TKontrolerAplikacjiMarkiOgolny::Process() {
    // Runs every tick: the windows are looked up by name only when one came or went, also
    // when a window's own refresh made one come or go.
    if (refreshWindows_.empty()) {
        for (const std::string& name : RefreshOrder()) {
            refreshWindows_.push_back({TProgramWindowByName(name)});
        }
        for (const std::string& name : EditionRefreshOrder()) {
            refreshWindows_.push_back({TProgramWindowByName(name)});
        }
    }
    // A window resting until shown rests on until some window is shown or the rests are
    // ended, or windows came or went; until then the tick does not touch it at all. The rest
    // of one that merely rests unseen also ends with anything else that happened in the
    // program, a counted parameter change or a control's lookup. One whose rest ends during
    // this tick's refreshes is looked at on the next tick. One that rests where it can be seen
    // is looked at until two ticks in a row found nothing new: the next tick sees what this
    // one's processing did after the refreshes (the model's cycle and the controller's rules
    // that follow an event).
    const std::uint64_t restEnds = TVarkWindowShell::WindowRestEndCount();
    const std::uint64_t version = ProgramWindowsVersion();
    const std::uint64_t activity = ProgramActivityCount();
    const std::uint64_t changes = ParamChangeCount();
    const std::uint64_t lookups = TIlxVarkBinding::LookupCount();
    const std::uint64_t handlerSets = TContainerRefreshHandler::SetCount();
    const bool noneShown = restEnds == refreshWindowRestEndCount_ && version == refreshWindowsVersion_;
    const bool nothingHappened = noneShown && activity == refreshActivityCount_ &&
                                 changes == refreshParamChangeCount_ && lookups == refreshLookupCount_ &&
                                 handlerSets == refreshHandlerSetCount_;
    const bool quietTwice = std::exchange(refreshNothingHappened_, nothingHappened) && nothingHappened;
    refreshWindowRestEndCount_ = restEnds;
    refreshWindowsVersion_ = version;
    refreshActivityCount_ = activity;
    refreshParamChangeCount_ = changes;
    refreshLookupCount_ = lookups;
    refreshHandlerSetCount_ = handlerSets;
    bool allResting = true;
    for (TRefreshEntry& entry : refreshWindows_) {
        if ((entry.rest == TWindowRest::UntilShown && noneShown) ||
            (entry.rest == TWindowRest::Unseen && nothingHappened) ||
            (entry.rest == TWindowRest::Seen && quietTwice)) {
            continue;
        }
        TProgramWindow* window = entry.window.Get();
        if (window == nullptr) {
            // Looked up again once windows come or go.
            entry.rest = TWindowRest::UntilShown;
        } else if (window->ProcessLeavingUnseenControls()) {
            entry.rest = TWindowRest::UntilShown;
        } else if (window->IsRestingUnseen()) {
            entry.rest = TWindowRest::Unseen;
        } else {
            entry.rest = window->IsRestingSeen() ? TWindowRest::Seen : TWindowRest::None;
        }
        allResting = allResting && entry.rest != TWindowRest::None;
    }
    refreshLeftAllResting_ = nothingHappened && allResting;
}

bool TKontrolerAplikacjiMarkiOgolny::AreWindowsAtRest() {
    // A window that rests where it can be seen was refreshed on this quiet tick, after the
    // last one with news, and the next refresh would leave every window out as long as
    // nothing happens.
    return refreshLeftAllResting_ && TVarkWindowShell::WindowRestEndCount() == refreshWindowRestEndCount_ &&
           ProgramWindowsVersion() == refreshWindowsVersion_ &&
           ProgramActivityCount() == refreshActivityCount_ &&
           ParamChangeCount() == refreshParamChangeCount_ &&
           TIlxVarkBinding::LookupCount() == refreshLookupCount_ &&
           TContainerRefreshHandler::SetCount() == refreshHandlerSetCount_;
}

void TKontrolerAplikacjiMarkiOgolny::SetLanguageFile(const std::string& path) {
    translator_->SetLanguageFileName(path);
    // Qt's own buttons and dialogs speak the same language as the program's texts, and dates
    // take that language's form.
    (void)qtTranslations_.Follow(path);
    FollowProgramLanguage(path);
    for (const std::string& name : LanguageOrder()) {
        if (TProgramWindow* window = FindBuiltProgramWindow(name)) {
            window->SetLanguageFileName(path);
        }
    }
    changer_.SetCharset(GetLanguageCharset());
}

int TKontrolerAplikacjiMarkiOgolny::RunControllerUpdate(std::shared_ptr<TAVirtualVark> model) {
    const std::shared_ptr<TGuiAktualizacjaSter> update = GuiLogicOf<TGuiAktualizacjaSter>();
    if (!update) {
        return 0;
    }
    update->SetVirtualVark(std::move(model));
    return update->ShowWindow();
}

void TKontrolerAplikacjiMarkiOgolny::ProcessOscilloscope() {
    if (const std::shared_ptr<TGuiOscyloskop> oscilloscope = GuiLogicOf<TGuiOscyloskop>()) {
        oscilloscope->AddSample();
    }
}

void TKontrolerAplikacjiMarkiOgolny::OfferServiceIntervalSetting() {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!box || box->Show(TDialogBox::Question, ::Translate("820"), MB_YESNO) != IDYES) {
        return;
    }
    if (TProgramWindow* serviceInterval = FindProgramWindow("TFormUstawCzas")) {
        (void)serviceInterval->ShowModal();
    }
}

// ---------------------------------------------------------------------------------------------
// Language, folders, names

std::string TKontrolerAplikacjiMarkiOgolny::GetDefaultLanguageFile() {
    throw std::logic_error("no body");
}

std::string TKontrolerAplikacjiMarkiOgolny::GetBrandName() {
    throw std::logic_error("no body");
}

std::string TKontrolerAplikacjiMarkiOgolny::Translate(const std::string& key) {
    return translator_->Translate(key);
}

int TKontrolerAplikacjiMarkiOgolny::GetLanguageCharset() {
    return CharsetOfLanguageFile(translator_->GetLanguageFileName());
}

int TKontrolerAplikacjiMarkiOgolny::CharsetOfLanguageFile(const std::string& fileName) {
    static const std::vector<std::pair<const char*, int>> table = {
        {"Czech.lng", 238},   {"Deutsch.lng", 0},       {"English.lng", 0},  {"Greek.lng", 161},
        {"Italian.lng", 0},   {"lietuviu LT.lng", 186}, {"Magyar.lng", 238}, {"Polish.lng", 238},
        {"Russian.lng", 204}, {"Srpski.lng", 238},      {"Thai.lng", 222},   {"Turkish.lng", 162},
        {"Chinese.lng", 134}, {"Spanish.lng", 0},       {"Korean.lng", 129}, {"Portuguese.lng", 0},
        {"Latvian.lng", 186},
    };
    for (const auto& [name, charset] : table) {
        if (fileName.find(name) != std::string::npos) {
            return charset;
        }
    }
    return 1;
}

std::string TKontrolerAplikacjiMarkiOgolny::ProgramFolder() {
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        return application->GetProgramFolder();
    }
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string TKontrolerAplikacjiMarkiOgolny::GetDataFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = base + QString::fromStdString(GetDataSubfolder());
    if (!base.isEmpty() && MakeOwnFolders(folder)) {
        return folder.toStdString();
    }
    return ProgramFolder() + "/";
}

std::string TKontrolerAplikacjiMarkiOgolny::GetSettingsFilePath() {
    std::string version;
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        version = application->GetFileVersion();
    }
    return GetDataFolder() + "Settings " + version + ".ini";
}

std::string TKontrolerAplikacjiMarkiOgolny::GetWebAddress() {
    QWidget* about = FindProgramWidget("TFormAboutBox");
    const QLabel* label = about != nullptr ? about->findChild<QLabel*>("LabelWWW") : nullptr;
    return label != nullptr ? label->text().toStdString() : std::string();
}

// ---------------------------------------------------------------------------------------------
// The settings ini file

TCustomIniFile& TKontrolerAplikacjiMarkiOgolny::Ini() {
    if (!ini_) {
        ini_ = OpenIni();
    }
    return ini_->Settings();
}

std::unique_ptr<TSettingsIni> TKontrolerAplikacjiMarkiOgolny::OpenIni() {
    const std::string path = GetSettingsFilePath();
    auto ini = std::make_unique<TSettingsIni>(path, kMaxIniSize);
    if (ini->Refusal() != TFileRefusal::None) {
        qWarning("%s", DescribeFileRefusal(ini->Refusal(), path, kMaxIniSize, ini->RefusalError()).c_str());
    }
    if (!ini->LinkRefusal().empty()) {
        qWarning("%s", ini->LinkRefusal().c_str());
    }
    return ini;
}

std::string TKontrolerAplikacjiMarkiOgolny::LanguageFileFromIni(TCustomIniFile& ini) {
    const QString name = FileNamePart(ini.value("Main/Language").toString());
    // Only a plain file name of a language file may name a file in the Lang folder.
    if (name.isEmpty() || name == "." || name == ".." || !name.endsWith(".lng")) {
        return {};
    }
    const QString path = QString::fromStdString(ProgramFolder()) + "/Lang/" + name;
    return QFileInfo(path).isFile() ? path.toStdString() : std::string();
}

void TKontrolerAplikacjiMarkiOgolny::LoadSettings() {
    TCustomIniFile& ini = Ini();
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    if (!settingsLoadedOnce_) {
        settingsLoadedOnce_ = true;
        std::string language = LanguageFileFromIni(ini);
        if (language.empty()) {
            language = GetDefaultLanguageFile();
        }
        if (application != nullptr) {
            application->SetLanguageFile(language);
        } else {
            SetLanguageFile(language);
        }
        // Told in the language the program starts with, once.
        if (ini_->Refusal() != TFileRefusal::None) {
            ShowFileRefusal(ini_->Refusal(), GetSettingsFilePath(), kMaxIniSize);
        }
    }
    // A key windows use for themselves (Return, Escape, Alt, ...) stored by an older run is
    // refused: the key stays as it was (the default at the start).
    SetGasPetrolSwitchKey(static_cast<std::uint16_t>(
        ReadInt(ini, "ProgramOptions/GasPetrolSwitchKey", gasPetrolSwitchKey_, 1, 0xFFFF)));
    if (QWidget* main = MainWindow()) {
        main->setWindowState(WindowStateOf(ReadInt(ini, "Main/WindowState", 2, 0, 2)));
    }
    if (!IsMainWindowVisible()) {
        return;
    }
    for (const std::string& name : SettingsOrder()) {
        if (TProgramWindow* owner = FindBuiltProgramWindow(name)) {
            owner->LoadSettings(ini);
        }
    }
    if (TProgramWindow* main = FindBuiltProgramWindow(kMainWindow)) {
        main->LoadSettings(ini);
    }
    if (TProgramWindow* recorder = FindBuiltProgramWindow("TFrameRejestrator")) {
        recorder->LoadSettings(ini);
    }
}

void TKontrolerAplikacjiMarkiOgolny::SaveSettings() {
    TCustomIniFile& ini = Ini();
    std::string language;
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        language = application->GetLanguageFile();
    } else {
        language = translator_->GetLanguageFileName();
    }
    ini.setValue("Main/Language", QString::fromStdString(ProgramFolder()) + "/" +
                                      FileNamePart(QString::fromStdString(language)));
    for (const std::string& name : SettingsOrder()) {
        if (TProgramWindow* owner = FindBuiltProgramWindow(name)) {
            owner->SaveSettings(ini);
        }
    }
    ini.setValue("ProgramOptions/GasPetrolSwitchKey", static_cast<int>(gasPetrolSwitchKey_));
    if (QWidget* main = MainWindow()) {
        ini.setValue("Main/WindowState", WindowStateNumber(main->windowState()));
    }
    if (TProgramWindow* main = FindBuiltProgramWindow(kMainWindow)) {
        main->SaveSettings(ini);
    }
    if (TProgramWindow* recorder = FindBuiltProgramWindow("TFrameRejestrator")) {
        recorder->SaveSettings(ini);
    }
    if (std::string error; !ini_->Save(error)) {
        qWarning("%s", error.c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// The main window

QWidget* TKontrolerAplikacjiMarkiOgolny::MainWindow() {
    return FindBuiltProgramWidget(kMainWindow);
}

bool TKontrolerAplikacjiMarkiOgolny::IsMainWindowVisible() {
    const QWidget* main = MainWindow();
    return main != nullptr && main->isVisible();
}

void TKontrolerAplikacjiMarkiOgolny::HideMainWindow() {
    if (QWidget* main = MainWindow()) {
        main->hide();
    }
}

void TKontrolerAplikacjiMarkiOgolny::ShowMainWindow() {
    if (QWidget* main = MainWindow()) {
        main->show();
    }
}

void TKontrolerAplikacjiMarkiOgolny::SetMainControlsEnabled(bool enabled) {
    if (QWidget* main = MainWindow()) {
        for (const char* menu : {"MainMenuPort", "MainMenuOkno", "MainMenuJezyk", "MainMenuAktualizacja",
                                 "MainMenuOpcje", "MainMenuDokumentacja", "MainMenuHelp"}) {
            if (QAction* item = main->findChild<QAction*>(menu)) {
                item->setEnabled(enabled);
            }
        }
        main->setProperty("AllowPageChange", enabled);
        for (const char* control : {"ButtonInfo", "PanelStatus1"}) {
            if (QWidget* widget = main->findChild<QWidget*>(control)) {
                widget->setEnabled(enabled);
            }
        }
    }
    if (QWidget* indicators = FindBuiltProgramWidget("TFrameWskazniki")) {
        if (QWidget* group = indicators->findChild<QWidget*>("GroupBoxAktyWtr")) {
            group->setEnabled(enabled);
        }
    }
    for (const char* window : {"TFrameCentralka", "TFormAutoAdaptacja", "TFormKorekcjeWtr"}) {
        if (QWidget* widget = FindBuiltProgramWidget(window)) {
            widget->setEnabled(enabled);
        }
    }
}

bool TKontrolerAplikacjiMarkiOgolny::OnMainFormCloseQuery() {
    OnCloseRequest.Fire(this);
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnApplicationClosing.Fire(this);
    }
    if (blockNextClose_) {
        blockNextClose_ = false;
        return false;
    }
    return true;
}

void TKontrolerAplikacjiMarkiOgolny::OnMainFormKeyDown(std::uint16_t key, bool shortcut) {
    if (shortcut || key != gasPetrolSwitchKey_ || !IsGasPetrolSwitchKeyAllowed(key)) {
        return;
    }
    const std::shared_ptr<TVark_v2> model = boundModel_.lock();
    if (!model) {
        return;
    }
    if (auto* logic = LogicAs<TKontrolerVark_v2>(model->GetControllerLogic())) {
        logic->ToggleGasPetrol();
    }
}

void TKontrolerAplikacjiMarkiOgolny::OnApplicationException(const std::string& what) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->MessageBox(what, ::Translate("1401"), MB_OK | MB_ICONSTOP);
    }
}

bool TKontrolerAplikacjiMarkiOgolny::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the program passes here: the others go on at once.
    if (event->type() != QEvent::Close && event->type() != QEvent::KeyPress) {
        return false;
    }
    QWidget* main = hookedMainWindow_.data();
    if (main == nullptr || MainWindow() != main) {
        return false;
    }
    if (watched == main && event->type() == QEvent::Close) {
        if (!OnMainFormCloseQuery()) {
            event->ignore();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        // The key goes first to the main window's focused control (the window itself when
        // none has the focus), then up through its parents: count it at the first only.
        QWidget* first = main->focusWidget() != nullptr ? main->focusWidget() : main;
        if (watched == first) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            OnMainFormKeyDown(WindowsKeyCode(key), IsShortcutKeyEvent(key));
        }
    }
    return false;
}
