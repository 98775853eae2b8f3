#include "platform/apertium/apertium_pipeline.h"

#include "model/kelv_error.h"
#include "platform/apertium/apertium_mode.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>

ApertiumPipeline::ApertiumPipeline(const QList<QStringList>& commands, QObject* parent) : QObject(parent)
{
    for (const QStringList& command : commands) {
        auto* stage = new QProcess(this);
        stage->setProgram(command.first());
        stage->setArguments(command.mid(1));
        stage->setStandardErrorFile(QProcess::nullDevice());
        if (!stages_.empty())
            stages_.back()->setStandardOutputProcess(stage);
        stages_.push_back(stage);
    }
    for (QProcess* stage : stages_) {
        connect(stage, &QProcess::errorOccurred, this, &ApertiumPipeline::broke);
        connect(stage, &QProcess::finished, this, &ApertiumPipeline::broke);
    }
    if (!stages_.empty())
        connect(stages_.back(), &QProcess::readyReadStandardOutput, this, &ApertiumPipeline::readAnswer);
    for (QProcess* stage : stages_)
        stage->start();
}

ApertiumPipeline::~ApertiumPipeline()
{
    stop();
}

Completion<QString> ApertiumPipeline::request(const QString& text)
{
    Completion<QString> done([self = QPointer<ApertiumPipeline>(this)] {
        if (self)
            self->stop();
    });
    if (!running()) {
        done.fail(KelvError(QCoreApplication::translate("ApertiumPipeline", "Apertium is not running.")));
        return done;
    }
    pending_ = done;
    buffer_.clear();
    stages_.front()->write(ApertiumMode::escape(text) + QByteArray("\n\0", 2));
    return done;
}

void ApertiumPipeline::readAnswer()
{
    buffer_ += stages_.back()->readAllStandardOutput();
    const qsizetype end = buffer_.indexOf('\0');
    if (end < 0)
        return;
    QByteArray answer = buffer_.left(end);
    buffer_.remove(0, end + 1);
    // The newline that ended the request comes back at the end of the answer.
    if (answer.endsWith('\n'))
        answer.chop(1);
    if (pending_) {
        const Completion<QString> done = *pending_;
        pending_.reset();
        done.resolve(ApertiumMode::unescape(answer));
    }
}

void ApertiumPipeline::broke()
{
    if (pending_) {
        const Completion<QString> done = *pending_;
        pending_.reset();
        done.fail(KelvError(
            QCoreApplication::translate("ApertiumPipeline", "Apertium stopped before it finished the translation.")));
    }
    stop();
}

void ApertiumPipeline::stop()
{
    std::vector<QProcess*> stages = std::exchange(stages_, {});
    for (QProcess* stage : stages) {
        disconnect(stage, nullptr, this, nullptr);
        stage->kill();
    }
    for (QProcess* stage : stages) {
        stage->waitForFinished(1000); // reaps the killed process
        stage->deleteLater();
    }
    buffer_.clear();
    if (pending_) {
        const Completion<QString> done = *pending_;
        pending_.reset();
        done.fail(TaskCancelled());
    }
}
