#include "guides/guide_file.h"

#include "guides/guide_validation.h"
#include "guides/step_guide.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"

#include <QFileInfo>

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
    GuideValidation::checkFileSize(encodedImageBytes(guide), Purpose::saving);
    const QByteArray bytes = Json::encode(guide, Json::Compact);
    GuideValidation::checkFileSize(bytes.size(), Purpose::saving);
    return bytes;
}

} // namespace GuideFile
