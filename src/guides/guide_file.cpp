#include "guides/guide_file.h"

#include "guides/guide_validation.h"
#include "guides/step_guide.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"

#include <QFileInfo>
#include <QUuid>

namespace GuideFile {

namespace {

// Base64 makes four characters of every three bytes; the images alone already give a
// lower bound of the file's size, known without encoding anything.
qint64 encodedImageBytes(const StepGuide& guide)
{
    qint64 total = 0;
    for (const GuideStep& step : guide.steps)
        total += (step.imagePNG.size() + 2) / 3 * 4;
    if (guide.logoPNG)
        total += (guide.logoPNG->size() + 2) / 3 * 4;
    return total;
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
    using GuideValidation::Purpose;
    GuideValidation::check(guide, Purpose::saving);
    const qint64 imageBytes = encodedImageBytes(guide);
    GuideValidation::checkFileSize(imageBytes, Purpose::saving);

    // The pictures are nearly all of the file. The codec writes the guide with a short
    // stand-in for each picture, and the pictures' Base64 takes the stand-ins' places: the
    // same bytes, without carrying every picture through UTF-16 and back.
    StepGuide shell = guide;
    const QByteArray tag = QUuid::createUuid().toByteArray(QUuid::Id128);
    QList<QByteArray> standIns;
    standIns.reserve(shell.steps.size());
    for (qsizetype i = 0; i < shell.steps.size(); ++i) {
        shell.steps[i].imagePNG = tag + QByteArray::number(i);
        standIns.append('"' + shell.steps[i].imagePNG.toBase64() + '"');
    }
    const QByteArray text = Json::encode(shell, Json::Compact);
    QByteArray bytes;
    bytes.reserve(text.size() + imageBytes);
    qsizetype from = 0;
    for (qsizetype i = 0; i < standIns.size(); ++i) {
        const qsizetype at = text.indexOf(standIns[i], from);
        if (at < 0)
            throw KelvError(QStringLiteral("The guide could not be encoded."));
        bytes.append(text.constData() + from, at + 1 - from);
        bytes.append(guide.steps[i].imagePNG.toBase64());
        from = at + standIns[i].size() - 1;
    }
    bytes.append(text.constData() + from, text.size() - from);
    GuideValidation::checkFileSize(bytes.size(), Purpose::saving);
    return bytes;
}

} // namespace GuideFile
