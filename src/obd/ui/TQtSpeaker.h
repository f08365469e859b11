#pragma once

#include "TSpeaker.h"

#include <memory>

class QTextToSpeech;

/// The speaker on Qt TextToSpeech, with the system's default engine. The engine starts at the
/// first prompt, so a program that never speaks never loads it.
class TQtSpeaker : public TSpeaker {
public:
    TQtSpeaker();
    ~TQtSpeaker() override;
    TQtSpeaker(const TQtSpeaker&) = delete;
    TQtSpeaker& operator=(const TQtSpeaker&) = delete;

    [[nodiscard]] bool Say(const std::string& text, const std::string& locale) override;

private:
    std::unique_ptr<QTextToSpeech> engine_;
    bool engineTried_ = false;
};
