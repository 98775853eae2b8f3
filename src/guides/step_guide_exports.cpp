#include "guides/step_guide_recorder.h"

#include "guides/guide_file_asker.h"
#include "guides/guide_html.h"
#include "guides/guide_pdf.h"
#include "guides/marked_steps.h"
#include "model/kelv_error.h"
#include "platform/atomic_file.h"
#include "platform/input_held_work.h"
#include "platform/quit_request.h"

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

// The export folder with a PNG of every step and the Markdown file. Steps before one that
// cannot be exported stay written.
void writeMarkdownExport(const StepGuide& guide, const QString& chosen)
{
    const QString base = guide.fileName();
    const QString folder = freeFolder(QDir(chosen), base);
    createFolder(folder);
    const QDir dir(folder);
    MarkedSteps marked(guide, MarkedSteps::Form::png);
    for (qsizetype i = 0; i < guide.steps.size(); ++i) {
        const std::optional<QByteArray> png = marked.nextPng();
        if (!png)
            throw KelvError(QStringLiteral("A step image could not be exported."));
        AtomicFile::write(dir.filePath(QStringLiteral("step-%1.png").arg(i + 1)), *png);
    }
    stopWhenQuitting();
    AtomicFile::write(dir.filePath(base + QStringLiteral(".md")), guide.markdown().toUtf8());
}

} // namespace

// Each export works on a copy of the guide on worker threads; the window repaints meanwhile
// and input waits, so the guide cannot change under it. A quit stops an export between its
// pieces: what it wrote stays whole, and what it had not finished is not written.

void StepGuideRecorder::exportMarkdown()
{
    if (!asker_)
        return;
    const std::optional<QString> chosen =
        asker_->chooseFolder(QStringLiteral("Choose a folder. A new guide export folder will be created inside."));
    if (!chosen || chosen->isEmpty())
        return;
    const StepGuide guide = guide_;
    try {
        runHoldingInput([&guide, &chosen] { writeMarkdownExport(guide, *chosen); });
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
    const StepGuide guide = guide_;
    try {
        runHoldingInput([&guide, &path] { AtomicFile::write(*path, renderGuidePDF(guide)); });
        setStatus(QStringLiteral("PDF exported: %1 steps.").arg(guide.steps.size()));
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
    const StepGuide guide = guide_;
    try {
        runHoldingInput([&guide, &path] {
            GuideHtmlPieces page(guide);
            AtomicFile::write(*path, page.count(), [&page](qsizetype i) { return page.piece(i); });
        });
        setStatus(QStringLiteral("HTML guide exported."));
    } catch (const KelvError& error) {
        setProblem(QStringLiteral("HTML export failed. ") + error.message());
    }
}
