#pragma once

#include "Clock.h"
#include "LivePace.h"
#include "TIlxVarkBound.h"
#include "TNumberGlyphs.h"

#include <QHash>
#include <QLabel>

/// A label that shows one value of a parameter as a number, formatted by a three-section
/// pattern ("0.00;-0.00;0.00" unless set).
///
/// A text that did not change is not set again, so an unchanged value costs no repaint. A
/// label of a live value may keep a steady size and a pace (see below): the values of a
/// running engine then cost a few small repaints a second and no layout at all.
class TIlxVarkLabelValue : public TIlxVarkScalarBound<TIlxVarkLabelValue, QLabel> {
public:
    explicit TIlxVarkLabelValue(QWidget* parent = nullptr);

    void Initialize();
    /// Shows the parameter's value, or the stored value when unbound. A label bound to a
    /// model that lacks the parameter, after another model's value was shown, shows nothing.
    void Przerysuj();
    /// Shows the value when the parameter changed in the model's last cycle; with a pace,
    /// a change waits for the pace's next beat when the label was drawn in this one.
    void Process();
    /// A changed value waits for the next beat (only with a pace).
    [[nodiscard]] bool IsWaiting() const { return waiting_; }
    /// When the next beat comes, on the program's clock (only while waiting).
    [[nodiscard]] TMillis NextBeatAt() const { return (shownBeat_ + 1) * pace_; }
    /// Shows a waiting value once its beat has come.
    void ShowIfDue();

    void SetFloatFormat(const std::string& format);
    [[nodiscard]] const std::string& GetFloatFormat() const { return vvFloatFormat_; }

    /// A live value the controller has not confirmed since the link was lost shows blank
    /// instead of its last value; the value is still taken, and shown again once current.
    void SetNoCurrentValue(bool none);
    [[nodiscard]] bool HasNoCurrentValue() const { return noCurrentValue_; }

    /// From now on the label keeps one size, `size` (the room of the widest value it is
    /// expected to show, at the height its place gives it): a new value then asks no layout to
    /// lay the window out anew. A text wider than that widens the label at once, so no value
    /// is ever cut, and the label keeps the room afterwards.
    void SetSteadySize(QSize size);
    /// The room `sample` takes in the label's font, as the label measures it.
    [[nodiscard]] QSize RoomFor(const QString& sample) const;
    [[nodiscard]] bool HasSteadySize() const { return steady_; }

    /// A live value changes with every answer of the controller, more often than anyone can
    /// read it: with a pace, a change is shown at once when the label has not been drawn in
    /// the current beat of `milliseconds` on the program's clock, and otherwise at the next
    /// beat, with the value the parameter has then. Every paced label beats together, so one
    /// repaint shows them all. 0: every change at once. Being blanked, redrawn or shown
    /// again is never paced.
    void SetPace(int milliseconds);
    [[nodiscard]] int GetPace() const { return pace_; }

    /// The label fills its rectangle with its palette's background itself, in the painter
    /// that draws its number, and counts as opaque: a new value repaints the label alone, in
    /// one painter, never the widgets behind it. It looks as with an automatically filled
    /// background, to which it falls back where the background is not one opaque brush.
    void SetOpaqueBackground();
    [[nodiscard]] bool HasOpaqueBackground() const { return opaqueBackground_; }

protected:
    void changeEvent(QEvent* event) override;
    /// A plain number without frame or indent is drawn as the label draws it, less the frame
    /// that would draw nothing at the cost of the whole text, and, while the label is enabled,
    /// glyph by glyph (`TNumberGlyphs`) rather than through the text engine.
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowText(const QString& shown);
    /// Widens the steady size where the text shown needs more.
    void KeepTextWhole();
    [[nodiscard]] TMillis Beat() const { return NowMs() / pace_; }
    /// Paints its own background only while it is one opaque brush of the palette.
    void KeepOpaqueBackground();

    std::string vvFloatFormat_ = "0.00;-0.00;0.00";
    bool noCurrentValue_ = false;
    /// The model whose parameter's value is shown (compared, never used); null when none.
    const TAVirtualVark* shownModel_ = nullptr;
    /// Showed another model's value, and the model bound since lacks the parameter.
    bool lost_ = false;
    bool steady_ = false;
    bool opaqueBackground_ = false;
    // The advance of each character shown so far, in the label's font.
    QHash<QChar, qreal> advances_;
    int pace_ = 0;
    bool waiting_ = false;
    TMillis shownBeat_ = -1;
    TNumberGlyphs numberGlyphs_;
};
