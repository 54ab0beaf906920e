/*
 * Keeps text settings in an INI store held by a QSettings object that Preferences owns. Both open
 * functions end in the same constructor, and each write is flushed and checked before setString
 * returns.
 */
#include "app/tools/preferences.h"

#include <QSettings>

#include <stdexcept>

namespace nocturna {

Preferences::Preferences(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

// Defined here, where QSettings is a complete type, as unique_ptr needs to delete it.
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
    // An invalid QVariant means the key is absent, which callers can thus tell from a stored text.
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

void Preferences::setString(const QString& key, const QString& value) {
    settings_->setValue(key, value);
    // setValue may only change memory; sync forces the write, so that the status below reflects
    // it.
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        throw std::runtime_error(
            QStringLiteral("cannot write the preference %1 to %2").arg(key, settings_->fileName()).toStdString());
    }
}

}  // namespace nocturna
