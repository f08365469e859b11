#pragma once

#include "TGuiOscyloskop.h"
#include "TLogicWindowShell.h"

class QToolButton;

/// The live-oscilloscope frame: the recording buttons over an empty chart area. The main
/// window moves it between the pages that host it.
class TFrameOscyloskop : public TLogicWindowShell<TGuiOscyloskop> {
public:
    explicit TFrameOscyloskop(QWidget* owner);

    QToolButton* ButtonEject;
    QToolButton* ButtonPlay;
    QToolButton* ButtonRec;
    QToolButton* ButtonStop;
    QToolButton* ButtonZmniejsz;
    QToolButton* ButtonZwieksz;
};
