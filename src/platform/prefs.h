#pragma once

#include <QString>
#include <QVariant>

#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace tillora {

// The preferences store of this computer: the sign-in token, language, dark
// mode, pinned modules, till devices, backup folder. One INI file beside the
// data folder (next to it, not inside it, so a restore of the data folder
// never brings back another computer's preferences).
class Prefs {
public:
    static Prefs& instance();
    // Drops the open store, so the next instance() reads the file at the
    // folders' current place (tests call it after pointing the folders away).
    static void reset();

    QString getString(const QString& key, const QString& fallback = {}) const;
    bool getBool(const QString& key, bool fallback) const;
    // A list of texts; none when the key is absent (an empty stored list is
    // an empty list, not absent).
    std::optional<QStringList> getList(const QString& key) const;
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setList(const QString& key, const QStringList& value);
    void remove(const QString& key);

    // Writes pending changes to disk now.
    void sync();
    // Sets (or with no value, removes) one key and writes the file to the
    // disk before it returns, through a settings object of its own on the
    // same file, so a thread other than the one the store lives on may call
    // it while that thread waits. False when the file could not be written.
    bool writeNow(const QString& key, const std::optional<QString>& value);
    // Whether the last sync wrote the file (or read it) without an error.
    bool synced() const;

    QString filePath() const;

    ~Prefs();

private:
    Prefs();
    std::unique_ptr<QSettings> settings;
};

} // namespace tillora
