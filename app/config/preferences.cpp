/*
 * Keeps text preferences in a QSettings store and writes each change through at once. The two
 * factories only differ in which QSettings they hand to the constructor. Changes are made in
 * memory first and then pass through flush, which turns a failed write into an exception.
 */
#include "app/config/preferences.h"

#include <QSettings>

#include <stdexcept>

namespace nocturna {

Preferences::Preferences(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
Preferences::~Preferences() = default;

std::unique_ptr<Preferences> Preferences::openUserStore() {
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("nocturna"),
                                                QStringLiteral("nocturna"));
    if (settings->status() != QSettings::NoError) {
        throw std::runtime_error(
            QStringLiteral("cannot open the preference store %1").arg(settings->fileName()).toStdString());
    }
    return std::make_unique<Preferences>(std::move(settings));
}

std::unique_ptr<Preferences> Preferences::openFile(const QString& path) {
    return std::make_unique<Preferences>(std::make_unique<QSettings>(path, QSettings::IniFormat));
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const QVariant value = settings_->value(key);
    // An absent key gives an invalid QVariant, which keeps "never set" apart from a stored empty
    // text.
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

void Preferences::setString(const QString& key, const QString& value) {
    // Must be read before setValue replaces it, as it is what the rollback puts back.
    const QVariant previous = settings_->value(key);
    settings_->setValue(key, value);
    try {
        flush(key);
    } catch (const std::exception&) {
        // A value the store could not keep must not be read back as if it had.
        if (previous.isValid()) {
            settings_->setValue(key, previous);
        } else {
            // The key did not exist before, so restoring means removing it, not storing an empty
            // text.
            settings_->remove(key);
        }
        throw;
    }
}

void Preferences::remove(const QString& key) {
    settings_->remove(key);
    flush(key);
}

void Preferences::flush(const QString& key) {
    // sync() returns nothing; a failure shows only in status().
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        throw std::runtime_error(
            QStringLiteral("cannot write the preference %1 to %2").arg(key, settings_->fileName()).toStdString());
    }
}

}  // namespace nocturna
