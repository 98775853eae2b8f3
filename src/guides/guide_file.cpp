#include "guides/guide_file.h"

#include "guides/guide_validation.h"
#include "guides/step_guide.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/atomic_file.h"

#include <QFileInfo>
#include <QUuid>

namespace GuideFile {

namespace {

// Base64 makes four characters of every three bytes, padded.
qint64 base64Size(qsizetype bytes)
{
    return (qint64(bytes) + 2) / 3 * 4;
}

// The pictures alone give a lower bound of the file's size, known without encoding anything.
qint64 encodedImageBytes(const StepGuide& guide)
{
    qint64 total = 0;
    for (const GuideStep& step : guide.steps)
        total += base64Size(step.imagePNG.size());
    if (guide.logoPNG)
        total += base64Size(guide.logoPNG->size());
    return total;
}

// The file of a guide in pieces. The pictures are nearly all of it: the codec writes the
// guide with a short stand-in for each picture, and each picture's Base64 takes its
// stand-in's place. The same bytes as the codec's, without carrying every picture through
// UTF-16 and back or holding the whole file at once.
struct Layout {
    QByteArray text;
    QList<std::pair<qsizetype, qsizetype>> standIns; // start and end of each stand-in's Base64
    qint64 size = 0;

    qsizetype pieceCount() const { return standIns.size() * 2 + 1; }
    // Text and pictures in turn: text before the first picture, the first picture, …
    QByteArray piece(const StepGuide& guide, qsizetype i,
                     const std::function<QByteArray(const QByteArray&)>& base64 = {}) const
    {
        if (i % 2 == 1)
            return base64 ? base64(guide.steps[i / 2].imagePNG) : guide.steps[i / 2].imagePNG.toBase64();
        const qsizetype from = i == 0 ? 0 : standIns[i / 2 - 1].second;
        const qsizetype to = i / 2 < standIns.size() ? standIns[i / 2].first : text.size();
        return text.mid(from, to - from);
    }
};

Layout layout(const StepGuide& guide)
{
    using GuideValidation::Purpose;
    GuideValidation::check(guide, Purpose::saving);
    GuideValidation::checkFileSize(encodedImageBytes(guide), Purpose::saving);

    StepGuide shell = guide;
    const QByteArray tag = QUuid::createUuid().toByteArray(QUuid::Id128);
    QList<QByteArray> standIns;
    standIns.reserve(shell.steps.size());
    for (qsizetype i = 0; i < shell.steps.size(); ++i) {
        shell.steps[i].imagePNG = tag + QByteArray::number(i);
        standIns.append('"' + shell.steps[i].imagePNG.toBase64() + '"');
    }
    Layout parts;
    parts.text = Json::encode(shell, Json::Compact);
    parts.size = parts.text.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < standIns.size(); ++i) {
        const qsizetype at = parts.text.indexOf(standIns[i], from);
        if (at < 0)
            throw KelvError(QStringLiteral("The guide could not be encoded."));
        from = at + standIns[i].size() - 1;
        parts.standIns.append({at + 1, from});
        parts.size += base64Size(guide.steps[i].imagePNG.size()) - (standIns[i].size() - 2);
    }
    GuideValidation::checkFileSize(parts.size, Purpose::saving);
    return parts;
}

} // namespace

StepGuide read(const QString& path, RegularFile::Links links)
{
    using GuideValidation::Purpose;
    const std::unique_ptr<QFile> file = RegularFile::open(path, links);
    if (!file)
        throw KelvError(QFileInfo(path).isDir() ? QStringLiteral("It is a folder, not a guide file.")
                                                : QStringLiteral("The file could not be read."));
    // A size that cannot be read does not stop the open; the read below is then the test.
    if (const qint64 size = file->size(); size > 0)
        GuideValidation::checkFileSize(size, Purpose::opening);
    const QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError)
        throw KelvError(QStringLiteral("The file could not be read."));
    GuideValidation::checkFileSize(bytes.size(), Purpose::opening);
    StepGuide guide = Json::decode<StepGuide>(bytes);
    if (!guide.createdAt) {
        const QDateTime born = QFileInfo(path).birthTime();
        if (born.isValid())
            guide.createdAt = Timestamp::fromDateTime(born);
    }
    GuideValidation::check(guide, Purpose::opening);
    return guide;
}

QByteArray encode(const StepGuide& guide)
{
    const Layout parts = layout(guide);
    QByteArray bytes;
    bytes.reserve(parts.size);
    for (qsizetype i = 0; i < parts.pieceCount(); ++i)
        bytes.append(parts.piece(guide, i));
    return bytes;
}

void write(const QString& path, const StepGuide& guide)
{
    const Layout parts = layout(guide);
    AtomicFile::write(path, parts.pieceCount(), [&](qsizetype i) { return parts.piece(guide, i); });
}

void write(const QString& path, const StepGuide& guide, const std::function<QByteArray(const QByteArray&)>& base64)
{
    const Layout parts = layout(guide);
    AtomicFile::write(path, parts.pieceCount(), [&](qsizetype i) { return parts.piece(guide, i, base64); });
}

} // namespace GuideFile
