#include "guides/guide_file.h"

#include "guides/guide_validation.h"
#include "guides/step_guide.h"
#include "model/json_codec.h"
#include "model/kelv_error.h"
#include "platform/atomic_file.h"
#include "platform/quit_request.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <optional>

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

// Reads JSON just far enough to count the elements of the top-level "steps" list, stopping
// past `most`: a file of countless steps is refused in the time it takes to find them,
// before anything is decoded. Nothing when the text is not shaped like a guide; the decoder
// then says what is wrong.
class StepCounter {
public:
    explicit StepCounter(QByteArrayView text) : text_(text) {}

    std::optional<qsizetype> count(qsizetype most)
    {
        // The decoder passes over one UTF-8 byte-order mark at the very start, and no other.
        if (text_.startsWith("\xEF\xBB\xBF"))
            at_ = 3;
        skipSpace();
        if (!take('{'))
            return std::nullopt;
        qsizetype counted = 0;
        skipSpace();
        if (take('}'))
            return 0;
        while (true) {
            skipSpace();
            const qsizetype keyStart = at_;
            if (!skipString())
                return std::nullopt;
            const bool steps = isStepsKey(text_.sliced(keyStart, at_ - keyStart));
            skipSpace();
            if (!take(':'))
                return std::nullopt;
            skipSpace();
            if (steps && peek() == '[') {
                // A key given twice counts at its longest.
                const std::optional<qsizetype> elements = countElements(most);
                if (!elements)
                    return std::nullopt;
                counted = std::max(counted, *elements);
                if (counted > most)
                    return counted;
            } else if (!skipValue()) {
                return std::nullopt;
            }
            skipSpace();
            if (take('}'))
                return counted;
            if (!take(','))
                return std::nullopt;
        }
    }

private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }
    void skipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    // From an opening quote to past its closing one; a picture's Base64 is passed in one search.
    bool skipString()
    {
        if (!take('"'))
            return false;
        while (true) {
            const qsizetype quote = text_.indexOf('"', at_);
            if (quote < 0)
                return false;
            qsizetype backslashes = 0;
            while (quote - backslashes - 1 >= at_ && text_[quote - backslashes - 1] == '\\')
                ++backslashes;
            at_ = quote + 1;
            if (backslashes % 2 == 0)
                return true;
        }
    }
    bool skipValue()
    {
        const char c = peek();
        if (c == '"')
            return skipString();
        if (c != '{' && c != '[') {
            // A number, true, false or null.
            const qsizetype start = at_;
            while (at_ < text_.size() && !QByteArrayView(",}] \t\r\n").contains(text_[at_]))
                ++at_;
            return at_ > start;
        }
        int depth = 0;
        while (at_ < text_.size()) {
            const char d = text_[at_];
            if (d == '"') {
                if (!skipString())
                    return false;
                continue;
            }
            ++at_;
            if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                if (--depth == 0)
                    return true;
            }
        }
        return false;
    }
    std::optional<qsizetype> countElements(qsizetype most)
    {
        take('[');
        skipSpace();
        if (take(']'))
            return 0;
        qsizetype elements = 0;
        while (true) {
            skipSpace();
            if (!skipValue())
                return std::nullopt;
            if (++elements > most)
                return elements;
            skipSpace();
            if (take(']'))
                return elements;
            if (!take(','))
                return std::nullopt;
        }
    }
    // The key as the decoder reads it, escapes and all.
    static bool isStepsKey(QByteArrayView quoted)
    {
        if (!quoted.contains('\\'))
            return quoted == "\"steps\"";
        const QJsonDocument key = QJsonDocument::fromJson("[" + quoted.toByteArray() + "]");
        return key.array().at(0).toString() == QLatin1String("steps");
    }

    QByteArrayView text_;
    qsizetype at_ = 0;
};

} // namespace

StepGuide read(const QString& path, RegularFile::Links links)
{
    using GuideValidation::Purpose;
    const std::unique_ptr<QFile> file = RegularFile::open(path, links);
    if (!file)
        throw KelvError(QFileInfo(path).isDir() ? QStringLiteral("It is a folder, not a guide file.")
                                                : QStringLiteral("The file could not be read."));
    // A size that cannot be read does not stop the open; the read below is then the test.
    QByteArray bytes;
    if (const qint64 size = file->size(); size > 0) {
        GuideValidation::checkFileSize(size, Purpose::opening);
        bytes.reserve(size);
    }
    // Read a piece at a time: the open runs on the main thread, and a quit must not wait for
    // the whole of a large guide.
    constexpr qint64 piece = 16 << 20;
    for (;;) {
        stopWhenQuitting(GuideValidation::stoppedMessage());
        const qsizetype before = bytes.size();
        bytes.resize(before + piece);
        const qint64 read = file->read(bytes.data() + before, piece);
        bytes.resize(before + std::max<qint64>(read, 0));
        if (read <= 0)
            break;
        GuideValidation::checkFileSize(bytes.size(), Purpose::opening);
    }
    if (file->error() != QFileDevice::NoError)
        throw KelvError(QStringLiteral("The file could not be read."));
    GuideValidation::checkFileSize(bytes.size(), Purpose::opening);
    if (const std::optional<qsizetype> steps = StepCounter(bytes).count(GuideValidation::maximumSteps))
        GuideValidation::checkStepCount(*steps);
    stopWhenQuitting(GuideValidation::stoppedMessage());
    StepGuide guide = Json::decode<StepGuide>(bytes);
    if (!guide.createdAt) {
        const QDateTime born = QFileInfo(path).birthTime();
        if (born.isValid())
            guide.createdAt = Timestamp::fromDateTime(born);
    }
    GuideValidation::check(guide, Purpose::opening, quitRequested);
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
