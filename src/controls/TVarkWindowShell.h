#pragma once

#include "TBindReason.h"
#include "TIlxVarkLangTranslator.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class TAVirtualVark;
class TGuiLogic;
class TIlxVirtualVarkSource;

/// The base of every window that shows controller data: it carries the window's binding
/// source `IlxVirtualVarkSource1` and translator `LangTranslator`, and runs the window's two
/// operations in their fixed order. Bind: the source (its controls look their parameters up
/// and translate their keys, then every value control redraws its value, whatever the reason
/// of the binding), then the window's own work, then the logic object, then what the window
/// finishes with its logic bound. Which model a window shows is never the window's choice: the
/// program binds them all, and a window that builds controls after it was bound only runs the
/// binding it was given once more for them (`ExtendBindingToNewControls`). Refresh:
/// the source (its controls redraw what changed), then the logic object and the window's own
/// periodic work. The program's periodic refresh lets a window nobody sees leave its value
/// controls alone (its containers' work, its logic and its own work still run); such a
/// window redraws them all with the current values when it is shown. A window whose logic
/// and own work have nothing to do unseen says so (`CanRestUnseen`): the program's refresh then
/// leaves it out whole, and its first refresh once it is seen again starts with `EndRest`. A
/// window that rests unseen whatever its state (`CanRestUntilShown`) may be left out of the
/// program's refreshes altogether until a window is shown or the rests are ended
/// (`EndWindowRests`, counted by `WindowRestEndCount`). The words are those of `TWindowRest`.
class TVarkWindowShell : public QWidget {
public:
    explicit TVarkWindowShell(QWidget* parent = nullptr);
    ~TVarkWindowShell() override;

    /// Binds the window to the model (null allowed) for the reason given; may be repeated any
    /// number of times.
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model, TBindReason reason);
    /// Refreshes the window.
    void Process();

    [[nodiscard]] TIlxVirtualVarkSource* GetSource() const { return IlxVirtualVarkSource1; }
    /// The translator of the window's keys; whoever sets the language names its file here.
    [[nodiscard]] TIlxVarkLangTranslator& GetLangTranslator() { return LangTranslator; }
    /// The model the window keeps, when it keeps one.
    [[nodiscard]] const std::shared_ptr<TAVirtualVark>& GetKeptModel() const { return keptModel_; }
    /// The window's last refresh was left out, and the next ones will be too until a window
    /// is shown or the rests are ended (`WindowRestEndCount`): its rest depends on nothing else.
    [[nodiscard]] bool IsRestingUntilShown() const { return IsRestingUnseen() && CanRestUntilShown(); }
    /// The window's last refresh was left out and it still cannot be seen.
    [[nodiscard]] bool IsRestingUnseen() const { return resting_ && !isVisible(); }
    /// The window can be seen and a further refresh would change nothing on it until
    /// something happens in the program: its value controls have nothing to redraw, and its
    /// logic and own work say they rest (`CanRestSeen`).
    [[nodiscard]] bool IsRestingSeen() const;
    /// Grows every time one of these windows is shown (also with its owner or its page), and
    /// when one has work that cannot wait for it to be shown (`EndWindowRests`).
    [[nodiscard]] static std::uint64_t WindowRestEndCount();

protected:
    /// Makes the control one of the window's bound controls: served by the window's source,
    /// translated by its translator.
    template <class TControl> TControl* Attach(TControl* control) {
        control->SetVirtualVarkSource(IlxVirtualVarkSource1);
        control->SetLang(&LangTranslator);
        return control;
    }
    /// While set, `Process` leaves the value controls alone when the window cannot be seen.
    bool leaveUnseenControls_ = false;
    /// A window whose own code uses the model outside binding keeps a copy of its pointer.
    void SetKeepsModel(bool keeps) { keepsModel_ = keeps; }
    /// Controls built after the window was bound (pages built late) are bound as the rest: the
    /// window's whole binding runs again, with the model the program bound it to last (the one
    /// it keeps: only a window that keeps its model may call it) and the reason `SameModel`, so
    /// that everything the window holds stays. It never picks a model: a window the program
    /// has bound to nothing yet stays bound to nothing.
    void ExtendBindingToNewControls() { SetVirtualVark(keptModel_, TBindReason::SameModel); }
    /// The window's logic object, or null for a window without one.
    [[nodiscard]] virtual TGuiLogic* GetLogic() const { return nullptr; }
    /// The window's own work in binding, after the source and before the logic; it reads the
    /// binding's reason as `BindReason`.
    virtual void BindWindow(const std::shared_ptr<TAVirtualVark>& model) { (void)model; }
    /// The window's own work in binding once its logic is bound (`BindReason` still answers).
    virtual void FinishBinding() {}
    /// Why the binding under way happens; outside a binding, `kUnnamedBindReason`.
    [[nodiscard]] TBindReason BindReason() const { return bindReason_; }
    /// The window's own periodic work, after the source and the logic.
    virtual void ProcessWindow() {}
    /// Asked on each of the program's refreshes while nobody sees the window: true when
    /// neither its logic nor its own work has anything to do that cannot wait until the
    /// window is seen (nothing waits to be written or sent, no procedure runs). Such a refresh
    /// is left out whole. By default a window always works, unless it rests until shown.
    [[nodiscard]] virtual bool CanRestUnseen() const { return CanRestUntilShown(); }
    /// True for a window whose logic and own work have nothing to do while nobody sees it, and
    /// will not have until it is shown: its work runs from its handlers, events or own timers.
    /// A window whose handler leaves it work that cannot wait answers false meanwhile and
    /// calls `EndWindowRests`.
    [[nodiscard]] virtual bool CanRestUntilShown() const { return false; }
    /// Asked after a refresh while the window can be seen: true when neither its logic nor
    /// its own work would do anything on further refreshes until something happens in the
    /// program (an event it handles, a counted parameter change, a window shown, a lookup of
    /// a parameter, a tick that brought news from the link). Their work then follows only parameters
    /// that count their changes, the link's state and the window's handlers; nothing is paced
    /// by the clock. By default a window always works where it can be seen.
    [[nodiscard]] virtual bool CanRestSeen() const { return false; }
    /// Has the windows left out until shown looked at again on the next refresh.
    static void EndWindowRests();
    /// Before the first refresh after refreshes left out: whatever the window's logic and own
    /// work draw only on a change is drawn anew on that refresh, as the changes they did not
    /// see are gone.
    virtual void EndRest() {}
    void showEvent(QShowEvent* event) override;

    TIlxVirtualVarkSource* IlxVirtualVarkSource1;
    TIlxVarkLangTranslator LangTranslator;

private:
    void RefreshControls();

    bool keepsModel_ = false;
    TBindReason bindReason_ = kUnnamedBindReason;
    bool controlsToRedraw_ = false;
    bool resting_ = false;
    std::shared_ptr<TAVirtualVark> keptModel_;
};
