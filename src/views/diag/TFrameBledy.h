#pragma once

#include "TGuiFrameBledy.h"
#include "TLogicWindowShell.h"

class QFrame;
class QPlainTextEdit;
class TIlxVarkBitBtn;
class TIlxVarkCheckBox;
class TIlxVarkGroupBox;
class TIlxVarkPanel;

/// The errors tab: the switch of the continuous error sound and the clear button above three
/// lists, the messages (olive), the errors stored in the controller (maroon) and the current
/// errors (red).
class TFrameBledy : public TLogicWindowShell<TGuiFrameBledy> {
public:
    explicit TFrameBledy(QWidget* owner);

    /// Heights of the three lists from the height of the area that holds them.
    void FrameResize();

    [[nodiscard]] bool HasMessages() const { return GetGuiLogic().HasMessages(); }
    [[nodiscard]] bool HasCurrentErrors() const { return GetGuiLogic().HasCurrentErrors(); }
    /// Fired after every change of the lists; the main window repaints its tab on it.
    [[nodiscard]] TNotifyEventList& OnErrorCountChanged() { return GetGuiLogic().OnErrorCountChanged; }

    QFrame* Panel1;
    TIlxVarkGroupBox* IlxVarkGroupBox13;
    TIlxVarkCheckBox* IlxVarkCheckBox10;
    TIlxVarkBitBtn* ButtonKasuj;
    QFrame* Panel2;
    QFrame* Panel4;
    TIlxVarkPanel* IlxVarkPanel27;
    QPlainTextEdit* Memo3;
    QFrame* Panel6;
    TIlxVarkPanel* IlxVarkPanel30;
    QPlainTextEdit* Memo2;
    QFrame* Panel5;
    TIlxVarkPanel* IlxVarkPanel28;
    QPlainTextEdit* Memo1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The tab's colour follows the lists whether the tab is shown or not: unseen, the frame
    /// rests only while a refresh would change no list, so it misses nothing and has nothing
    /// to wake to.
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().IsSettled(); }
};
