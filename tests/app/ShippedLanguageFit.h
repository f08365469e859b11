#pragma once

// A window filled as the technician sees it, checked in each shipped language at its own size
// and at the larger sizes it may be given: nothing lies over anything else or reaches out of
// its parent, every text, table cell and group title is whole, and every table's columns
// fill its width.

#include "TProgramWindowShell.h"
#include "TVirtVarkLangTranslator.h"
#include "Translate.h"
#include "WidgetWalk.h"

#include <QSize>

#include <functional>
#include <string>
#include <vector>

namespace mainwindow {

/// The tables under the window whose columns end short of their view's right edge: the
/// bare header beside them shows as a strip of another colour.
inline std::vector<std::string> TablesShortOfTheirWidth(QWidget* window) {
    std::vector<std::string> found;
    for (QTableView* table : window->findChildren<QTableView*>()) {
        const QHeaderView* header = table->horizontalHeader();
        if (table->isVisibleTo(window) && header->isVisible() &&
            header->length() < table->viewport()->width()) {
            found.push_back((window->objectName() + ": " + PathOf(table) + " has columns " +
                             QString::number(header->length()) + " wide in " +
                             QString::number(table->viewport()->width()))
                                .toStdString());
        }
    }
    return found;
}

/// The faults of the shown window, each with its language and size. `rebind` lays the
/// window's texts out again in the language just chosen (its binding, and whatever refills
/// its rows). The program's texts follow that language until the end of the call, which
/// leaves no translate hook behind.
inline std::vector<std::string> FaultsInShippedLanguages(TProgramWindowShell& window,
                                                         const std::function<void()>& rebind) {
    std::vector<std::string> faults;
    const QSize ownSize = window.size();
    for (const char* language : {"Polish.lng", "English.lng"}) {
        const std::string path = std::string(ZEMO_SOURCE_DIR) + "/Lang/" + language;
        TVirtVarkLangTranslator texts(path);
        SetTranslateHook([&texts](const std::string& key) { return texts.Translate(key); });
        window.SetLanguageFileName(path);
        rebind();
        for (const QSize& size : {ownSize, QSize(1280, 1024), QSize(1920, 1061)}) {
            window.resize(size);
            window.show();
            Settle();
            std::vector<std::string> found = Overlapping(&window, &window);
            for (std::string& line : Clipped(&window, &window)) {
                found.push_back(std::move(line));
            }
            for (std::string& line : TablesShortOfTheirWidth(&window)) {
                found.push_back(std::move(line));
            }
            for (std::string& line : found) {
                faults.push_back(std::string(language) + " " + std::to_string(size.width()) + "x" +
                                 std::to_string(size.height()) + " " + line);
            }
        }
        window.resize(ownSize);
    }
    SetTranslateHook({});
    return faults;
}

} // namespace mainwindow
