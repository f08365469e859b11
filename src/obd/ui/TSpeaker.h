#pragma once

#include <string>

/// Says a short prompt aloud without waiting for it; a new prompt cuts off the one being said.
class TSpeaker {
public:
    virtual ~TSpeaker() = default;
    /// Starts saying the text with a voice of the locale (such as "pl_PL"). False when there is
    /// no speech engine or no voice for the locale: then nothing is said.
    [[nodiscard]] virtual bool Say(const std::string& text, const std::string& locale) = 0;
};
