#pragma once

#include <functional>
#include <string>
#include <vector>

class TAVirtualVarkScalarParam;
class TKontrolerAplikacji;

/// The link to the controller goes while a window's edit of a controller table is still on
/// its way (waiting for its deferred write, or written and not yet confirmed): the window drops
/// the edit and shows what the controller held, and the technician is told which changes were
/// not written, from the second refresh after the loss on, once no other box is on screen: the
/// lost link's own box, shown after the first, comes first. One loss is told in one box: the
/// first window to show it names the changes every window lost. Quitting the program while an
/// edit is on its way asks first, once for every window, naming the changes.
class TUnwrittenEditsNotice {
public:
    /// Drops every edit still on its way and returns the text keys of the tables' names whose
    /// edit it dropped (none: nothing was on its way).
    using TDrop = std::function<std::vector<std::string>()>;
    /// The text keys of the tables' names whose edit is on its way, dropping nothing.
    using TWaiting = std::function<std::vector<std::string>()>;
    TUnwrittenEditsNotice(TDrop drop, TWaiting waiting);
    ~TUnwrittenEditsNotice();
    TUnwrittenEditsNotice(const TUnwrittenEditsNotice&) = delete;
    TUnwrittenEditsNotice& operator=(const TUnwrittenEditsNotice&) = delete;

    /// Follows the program's link from now on; following it again changes nothing.
    void Follow();
    /// Called on every refresh: shows the notice that waits, this window's and every other's,
    /// when no box is on screen.
    void ShowWaiting();
    /// This window's notice waits to be shown: its refresh must not be left out.
    [[nodiscard]] bool IsWaiting() const { return !names_.empty(); }

    /// Bytes of the parameter written by the program that the controller has not confirmed yet.
    [[nodiscard]] static bool AwaitsConfirmation(const TAVirtualVarkScalarParam* param);

private:
    void OnLinkGone();
    void OnProgramClosing();

    TDrop drop_;
    TWaiting waiting_;
    std::vector<std::string> names_;
    /// The loss came since this window's last refresh.
    bool justNoted_ = false;
    TKontrolerAplikacji* followed_ = nullptr;
};
