#pragma once

#include "platform/completion.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class QProcess;

// One running translation pipeline: the programs of a mode, each its own process, stdout to
// the next one's stdin, all in null-flush mode. A request is the text, a newline and a NUL;
// the answer is everything up to the NUL that comes back. The processes stay alive between
// requests, which is what makes a short request cheap.
class ApertiumPipeline final : public QObject {
    Q_OBJECT
public:
    explicit ApertiumPipeline(const QList<QStringList>& commands, QObject* parent = nullptr);
    ~ApertiumPipeline() override;

    bool running() const { return !stages_.empty(); }
    bool busy() const { return pending_.has_value(); }

    // Sends `text`; the completion receives the translation. Cancelling it stops the pipeline.
    Completion<QString> request(const QString& text);
    // Kills every process; a pending request fails.
    void stop();

private:
    void readAnswer();
    void broke();

    std::vector<QProcess*> stages_;
    QByteArray buffer_;
    std::optional<Completion<QString>> pending_;
};
