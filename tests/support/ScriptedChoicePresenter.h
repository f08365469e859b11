/*
 * Stands in for the file, folder and colour choosers: a question is logged first, then answered
 * with the next scripted entry. The open, save and folder questions share one queue, so their
 * answers must be queued in the order in which the code under test asks. Colours have a queue of
 * their own.
 */
#pragma once

#include "TChoicePresenter.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

/// A chooser for tests: records every question and answers from a script, in order; an
/// empty answer (or an exhausted script) is a cancelled choice.
class ScriptedChoicePresenter final : public TChoicePresenter {
public:
    struct Question {
        std::string kind; // "open", "save", "folder" or "colour"
        std::string title;
        std::string filter;
        // What the caller passed in, taken before any answer overwrites it; a colour is kept as
        // decimal text, so 0xFF becomes "255".
        std::string proposed;
    };

    void AnswerFile(std::optional<std::string> fileName) { files_.push_back(std::move(fileName)); }
    void AnswerColor(std::optional<std::uint32_t> rgb) { colors_.push_back(rgb); }

    bool ChooseFileToOpen(const std::string& title, const std::string& filter,
                          std::string& fileName) override {
        questions.push_back({"open", title, filter, fileName});
        return Take(files_, fileName);
    }
    bool ChooseFileToSave(const std::string& title, const std::string& filter,
                          const std::string& defaultExtension, std::string& fileName) override {
        (void)defaultExtension;
        questions.push_back({"save", title, filter, fileName});
        return Take(files_, fileName);
    }
    bool ChooseFolder(const std::string& title, std::string& folder) override {
        questions.push_back({"folder", title, "", folder});
        return Take(files_, folder);
    }
    bool ChooseColor(std::uint32_t& rgb) override {
        questions.push_back({"colour", "", "", std::to_string(rgb)});
        return Take(colors_, rgb);
    }

    std::vector<Question> questions;

private:
    template <class T> static bool Take(std::deque<std::optional<T>>& script, T& answer) {
        if (script.empty()) {
            return false;
        }
        const std::optional<T> next = script.front();
        script.pop_front();
        // A queued empty answer is used up and cancels just this question, so the next one gets
        // the entry after it. On a cancel the caller's value stays unchanged.
        if (!next) {
            return false;
        }
        answer = *next;
        return true;
    }

    std::deque<std::optional<std::string>> files_;
    std::deque<std::optional<std::uint32_t>> colors_;
};
