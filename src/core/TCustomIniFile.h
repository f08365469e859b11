#pragma once

#include "IniText.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

/// The keys of the settings ini file as the windows read and write them, kept in memory
/// alone: no file, folder or lock stands behind them, and nothing here ever touches one. It
/// offers the part of QSettings' interface that the windows use, with the same meaning: keys
/// named "Section/Key", groups that prefix the keys named within them, and values read back as
/// they were set (a value read from a file is a text, or a list of texts).
class TCustomIniFile {
public:
    TCustomIniFile() = default;
    explicit TCustomIniFile(TIniEntries entries) : entries_(std::move(entries)) {}

    void beginGroup(const QString& prefix);
    void endGroup();
    /// The groups begun, joined by "/".
    [[nodiscard]] QString group() const;

    [[nodiscard]] QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    [[nodiscard]] bool contains(const QString& key) const;
    /// Removes the key and every key beneath it; an empty key, every key of the group.
    void remove(const QString& key);
    /// Removes every key.
    void clear() { entries_.clear(); }
    /// The names of the group's own keys, of its subgroups, and of every key beneath it.
    [[nodiscard]] QStringList childKeys() const;
    [[nodiscard]] QStringList childGroups() const;
    [[nodiscard]] QStringList allKeys() const;

    /// Every key by its whole name, whatever group is begun.
    [[nodiscard]] const TIniEntries& Entries() const { return entries_; }
    /// Takes these keys in place of all; the groups begun stay begun.
    void SetEntries(TIniEntries entries) { entries_ = std::move(entries); }

private:
    enum class TChildren { Keys, Groups, All };

    /// The whole name of a key given within the current group.
    [[nodiscard]] QString WholeKey(const QString& key) const;
    [[nodiscard]] QStringList Children(TChildren kind) const;

    TIniEntries entries_;
    std::vector<QString> groups_;
    QString prefix_;
};
