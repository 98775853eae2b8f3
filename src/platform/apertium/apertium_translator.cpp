#include "platform/apertium/apertium_translator.h"

#include "model/kelv_error.h"
#include "platform/apertium/apertium_mode.h"
#include "platform/apertium/apertium_pipeline.h"
#include "platform/completion.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

// The mode's pipeline as apertium-wblank-mode writes it with -z; empty when it fails.
Completion<QByteArray> readNullFlushMode(const QString& modeFile, QObject* context)
{
    Completion<QByteArray> done;
    auto* tool = new QProcess(context);
    tool->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(tool, &QProcess::finished, tool, [tool, done](int code, QProcess::ExitStatus status) {
        done.resolve(status == QProcess::NormalExit && code == 0 ? tool->readAllStandardOutput() : QByteArray());
        tool->deleteLater();
    });
    QObject::connect(tool, &QProcess::errorOccurred, tool, [tool, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        done.resolve({});
        tool->deleteLater();
    });
    QObject::connect(tool, &QObject::destroyed, [done] { done.resolve({}); });
    done.setOnCancel([tool = QPointer<QProcess>(tool)] {
        if (tool)
            tool->kill();
    });
    tool->start(QStringLiteral("apertium-wblank-mode"), {QStringLiteral("-z"), modeFile});
    return done;
}

} // namespace

ApertiumTranslator::ApertiumTranslator(QString modesFolder, QObject* parent)
    : QObject(parent), modesFolder_(modesFolder.isEmpty() ? ApertiumMode::defaultFolder() : std::move(modesFolder))
{
}

ApertiumTranslator::~ApertiumTranslator()
{
    for (const QPointer<ApertiumPipeline>& pipeline : std::as_const(pipelines_))
        if (pipeline)
            pipeline->stop();
}

QList<TranslationPair> ApertiumTranslator::pairs() const
{
    QList<TranslationPair> found;
    const QStringList files = QDir(modesFolder_).entryList({QStringLiteral("*.mode")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString name = file.chopped(5);
        if (const auto ends = ApertiumMode::directions(name))
            found.append({name, ends->first, ends->second});
    }
    return found;
}

Task<QString> ApertiumTranslator::translate(QString pair, QString text)
{
    const QString modeFile = QDir(modesFolder_).filePath(pair + QStringLiteral(".mode"));
    if (!ApertiumMode::directions(pair) || !QFile::exists(modeFile))
        throw KelvError(
            QCoreApplication::translate("ApertiumTranslator", "The language pair %1 is not installed.").arg(pair));

    QPointer<ApertiumPipeline> pipeline = pipelines_.value(pair);
    if (!pipeline || !pipeline->running() || pipeline->busy()) {
        if (pipeline) {
            pipeline->stop(); // a request still running fails
            pipeline->deleteLater();
        }
        pipelines_.remove(pair);
        QPointer<ApertiumTranslator> self(this);
        // Apertium's own tool marks every stage of the mode for null-flush operation.
        const Completion<QByteArray> reading = readNullFlushMode(modeFile, this);
        const QByteArray commandLine = co_await reading;
        if (!self)
            throw TaskCancelled();
        const auto commands = ApertiumMode::parse(QString::fromUtf8(commandLine).trimmed(), QStringLiteral("-n"));
        if (!commands)
            throw KelvError(
                QCoreApplication::translate("ApertiumTranslator", "The installed language pair %1 cannot be run.").arg(pair));
        pipeline = new ApertiumPipeline(*commands, this);
        pipelines_.insert(pair, pipeline);
    }
    co_return co_await pipeline->request(text);
}
