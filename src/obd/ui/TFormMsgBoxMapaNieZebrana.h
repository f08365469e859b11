#pragma once

#include "TMainWindowLockingForm.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

class QTextEdit;
class QFrame;
class TAVirtualVarkScalarParam;
class TIlxVarkBitBtn;
class TIlxVarkLabel;
class TVVPar_template3DMap;

/// The box telling that the petrol map was not collected (or only partly), with a link to
/// the map's collection state on the map chart. It opens by itself once per connection when
/// the UVO II adaptation and its assistant are on and the map is not whole; the adaptation
/// window also shows texts of its own in it. Shown without blocking; the main window takes
/// no input meanwhile.
class TFormMsgBoxMapaNieZebrana : public TMainWindowLockingForm {
public:
    explicit TFormMsgBoxMapaNieZebrana(QWidget* owner);
    ~TFormMsgBoxMapaNieZebrana() override;
    TFormMsgBoxMapaNieZebrana(const TFormMsgBoxMapaNieZebrana&) = delete;
    TFormMsgBoxMapaNieZebrana& operator=(const TFormMsgBoxMapaNieZebrana&) = delete;

    /// What the link does: the map chart shows the petrol map's collection state.
    void SetShowPetrolMapCollection(std::function<void()> show) {
        showPetrolMapCollection_ = std::move(show);
    }
    /// Shows which part of the petrol map is missing; nothing when the map is whole or the
    /// model has none.
    void ShowPetrolMapState();
    /// Shows the text (already translated) in blue.
    void ShowText(const std::string& text);

    /// The petrol map reported itself not collected.
    void OnPetrolMapStateIncomplete();
    /// A new connection re-arms the opening by itself.
    void OnControllerConnected();
    void LabelLinkClick();
    void ButtonOKClick() { close(); }

    /// The box has opened by itself since the last connection.
    [[nodiscard]] bool IsShownSinceConnection() const { return shown_; }

    QFrame* Panel1;
    QTextEdit* RichEdit1;
    TIlxVarkLabel* LabelLink;
    TIlxVarkBitBtn* ButtonOK;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;

private:
    void ShowTwoParts(const std::string& first, const QColor& firstColor, const std::string& second,
                      const QColor& secondColor);
    void LeaveMap();

    std::function<void()> showPetrolMapCollection_;
    std::shared_ptr<TAVirtualVark> model_;
    TVVPar_template3DMap* petrolMap3D_ = nullptr;
    TVVPar_template3DMap* gasMap3D_ = nullptr;
    TAVirtualVarkScalarParam* adaptationOn_ = nullptr;
    TAVirtualVarkScalarParam* assistantOn_ = nullptr;
    bool shown_ = false;
    bool connectedHooked_ = false;
};
