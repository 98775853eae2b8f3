#include "guides/step_guide_recorder.h"

#include "guides/guide_file_asker.h"
#include "guides/guide_html.h"
#include "guides/guide_pdf.h"
#include "guides/step_marker.h"
#include "library/image_helpers.h"
#include "model/kelv_error.h"
#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The export folder inside `parent`: `base`, or "base (2)", "base (3)" … when taken.
QString freeFolder(const QDir& parent, const QString& base)
{
    QString path = parent.filePath(base);
    for (int n = 2; taken(path); ++n)
        path = parent.filePath(QStringLiteral("%1 (%2)").arg(base).arg(n));
    return path;
}

void createFolder(const QString& path)
{
    // Not its parents: the chosen folder exists.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return;
    const int error = errno;
    throw KelvError(QStringLiteral("The folder “%1” could not be created: %2.")
                        .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

void StepGuideRecorder::exportMarkdown()
{
    if (!asker_)
        return;
    const std::optional<QString> chosen =
        asker_->chooseFolder(QStringLiteral("Choose a folder. A new guide export folder will be created inside."));
    if (!chosen || chosen->isEmpty())
        return;
    try {
        const QString base = guide_.fileName();
        const QString folder = freeFolder(QDir(*chosen), base);
        createFolder(folder);
        const QDir dir(folder);
        for (qsizetype i = 0; i < guide_.steps.size(); ++i) {
            const int number = int(i) + 1;
            const std::optional<QImage> marked = renderStepMarker(guide_.steps[i], number, guide_.markerStyle());
            const std::optional<QByteArray> png = marked ? pngData(*marked) : std::nullopt;
            if (!png)
                throw KelvError(QStringLiteral("A step image could not be exported."));
            AtomicFile::write(dir.filePath(QStringLiteral("step-%1.png").arg(number)), *png);
        }
        AtomicFile::write(dir.filePath(base + QStringLiteral(".md")), guide_.markdown().toUtf8());
        setStatus(QStringLiteral("Markdown and numbered images exported."));
    } catch (const KelvError& error) {
        setProblem(QStringLiteral("Export failed. ") + error.message());
    }
}

void StepGuideRecorder::exportPDF()
{
    if (!asker_)
        return;
    const std::optional<QString> path =
        asker_->chooseFileToSave(guide_.fileName() + QStringLiteral(".pdf"), QStringLiteral("pdf"));
    if (!path || path->isEmpty())
        return;
    try {
        AtomicFile::write(*path, renderGuidePDF(guide_));
        setStatus(QStringLiteral("PDF exported: %1 steps.").arg(guide_.steps.size()));
    } catch (const KelvError& error) {
        setProblem(QStringLiteral("PDF export failed. ") + error.message());
    }
}

void StepGuideRecorder::exportHTML()
{
    if (!asker_)
        return;
    const std::optional<QString> path =
        asker_->chooseFileToSave(guide_.fileName() + QStringLiteral(".html"), QStringLiteral("html"));
    if (!path || path->isEmpty())
        return;
    try {
        AtomicFile::write(*path, renderGuideHTML(guide_).toUtf8());
        setStatus(QStringLiteral("HTML guide exported."));
    } catch (const KelvError& error) {
        setProblem(QStringLiteral("HTML export failed. ") + error.message());
    }
}
