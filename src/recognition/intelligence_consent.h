#pragma once

#include <QObject>
#include <QString>

class Defaults;

// The user's consent to the language-model tools, the setting `useAppleIntelligence`
// (false when absent). Every switch bound to it goes through here, so the others follow.
class IntelligenceConsent final : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("useAppleIntelligence");

    explicit IntelligenceConsent(Defaults& defaults, QObject* parent = nullptr);

    bool enabled() const;
    void setEnabled(bool enabled);
    Defaults& defaults() const { return defaults_; }

signals:
    void changed(bool enabled);

private:
    Defaults& defaults_;
};
