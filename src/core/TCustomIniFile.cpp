/*
 * Keeps settings in memory as one ordered map from whole slash-separated keys to values. Opening
 * and closing groups maintains a shared prefix, which is either empty or ends in a slash, and
 * every lookup, change and listing works relative to it. Groups are not stored themselves: one
 * exists only as long as some key lies beneath it.
 */
#include "TCustomIniFile.h"

#include <algorithm>

void TCustomIniFile::beginGroup(const QString& prefix) {
    const QString name = NormalisedIniKey(prefix);
    // An empty name is pushed too, so that each endGroup undoes exactly its own beginGroup.
    groups_.push_back(name);
    if (!name.isEmpty()) {
        prefix_ += name + QLatin1Char('/');
    }
}

void TCustomIniFile::endGroup() {
    if (groups_.empty()) {
        return;
    }
    const QString name = groups_.back();
    groups_.pop_back();
    if (!name.isEmpty()) {
        prefix_.chop(name.size() + 1);
    }
}

QString TCustomIniFile::group() const {
    return prefix_.isEmpty() ? QString() : prefix_.chopped(1);
}

QString TCustomIniFile::WholeKey(const QString& key) const {
    return prefix_ + NormalisedIniKey(key);
}

QVariant TCustomIniFile::value(const QString& key, const QVariant& defaultValue) const {
    const auto found = entries_.find(WholeKey(key));
    return found != entries_.end() ? found->second.value : defaultValue;
}

void TCustomIniFile::setValue(const QString& key, const QVariant& value) {
    // The name is tested without the prefix, because inside a group the whole key would never be
    // empty.
    if (NormalisedIniKey(key).isEmpty()) {
        // QSettings takes no key without a name either.
        return;
    }
    entries_[WholeKey(key)] = IniValueOf(value);
}

bool TCustomIniFile::contains(const QString& key) const {
    return entries_.count(WholeKey(key)) != 0;
}

void TCustomIniFile::remove(const QString& key) {
    const QString name = NormalisedIniKey(key);
    // An empty key means the current group itself, or everything when no group is open.
    const QString whole = name.isEmpty() ? group() : prefix_ + name;
    if (whole.isEmpty()) {
        entries_.clear();
        return;
    }
    entries_.erase(whole);
    // The slash limits the removal to real descendants: removing "A" takes "A/x" but leaves "AB".
    const QString beneath = whole + QLatin1Char('/');
    for (auto at = entries_.lower_bound(beneath); at != entries_.end() && at->first.startsWith(beneath);) {
        at = entries_.erase(at);
    }
}

QStringList TCustomIniFile::Children(TChildren kind) const {
    QStringList out;
    for (auto at = entries_.lower_bound(prefix_); at != entries_.end() && at->first.startsWith(prefix_);
         ++at) {
        // Inside group "A", the entries "A/x" and "A/B/y" list "x" as a key, "B" as a group and
        // both "x" and "B/y" as all keys.
        const QString rest = at->first.sliced(prefix_.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (kind == TChildren::All) {
            out.append(rest);
        } else if (kind == TChildren::Keys && slash < 0) {
            out.append(rest);
        } else if (kind == TChildren::Groups && slash >= 0) {
            out.append(rest.left(slash));
        }
    }
    // A group turns up once for each entry beneath it; sorting puts the repeats side by side, as
    // std::unique needs.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QStringList TCustomIniFile::childKeys() const {
    return Children(TChildren::Keys);
}

QStringList TCustomIniFile::childGroups() const {
    return Children(TChildren::Groups);
}

QStringList TCustomIniFile::allKeys() const {
    return Children(TChildren::All);
}
