#pragma once

#include "platform/translator.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class ApertiumPipeline;

// Translation by Apertium with the language pairs installed on this computer. Each pair
// keeps one pipeline running once it has been used; a cancelled translation kills it, and
// the next request starts it again.
class ApertiumTranslator final : public QObject, public Translator {
    Q_OBJECT
public:
    explicit ApertiumTranslator(QString modesFolder = QString(), QObject* parent = nullptr);
    ~ApertiumTranslator() override;

    QList<TranslationPair> pairs() const override;
    Task<QString> translate(QString pair, QString text) override;

private:
    QString modesFolder_;
    QHash<QString, QPointer<ApertiumPipeline>> pipelines_;
};
