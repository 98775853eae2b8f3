#include "platform/local_ai/http_answer_reader.h"

#include <QList>

#include <algorithm>

namespace {

QByteArrayView withoutReturn(QByteArrayView line)
{
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// Digits only, and nothing that would overflow.
bool parseNumber(QByteArrayView text, int base, qint64& value)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value * base + digit;
    }
    return true;
}

// Digits only, however many: a number too long to parse is larger than any limit.
bool allDigits(QByteArrayView text, int base)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [base](char c) {
        return (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    });
}

} // namespace

void HttpAnswerReader::feed(QByteArrayView bytes)
{
    if (ended())
        return;
    pending_.append(bytes);
    while (state_ == State::head) {
        if (!readHead())
            return;
    }
    if (state_ == State::body)
        readBody();
}

void HttpAnswerReader::close()
{
    if (state_ == State::body && framing_ == Framing::close)
        end(State::complete);
    else if (!ended())
        end(State::broken);
}

void HttpAnswerReader::end(State state)
{
    state_ = state;
    pending_.clear();
    if (state != State::complete)
        body_.clear();
}

void HttpAnswerReader::append(QByteArrayView bytes)
{
    if (body_.size() + bytes.size() > limit_) {
        end(State::tooLarge);
        return;
    }
    body_.append(bytes);
}

bool HttpAnswerReader::readHead()
{
    // The head ends with the first empty line.
    QList<QByteArrayView> lines;
    qsizetype at = 0;
    qsizetype headEnd = -1;
    for (qsizetype newline = pending_.indexOf('\n'); newline >= 0; newline = pending_.indexOf('\n', at)) {
        const QByteArrayView line = withoutReturn(QByteArrayView(pending_).sliced(at, newline - at));
        at = newline + 1;
        if (line.isEmpty()) {
            headEnd = at;
            break;
        }
        lines.append(line);
    }
    if (headEnd < 0) {
        if (pending_.size() > longestHead)
            end(State::broken);
        return false;
    }
    if (headEnd > longestHead || lines.isEmpty()) {
        end(State::broken);
        return false;
    }

    // "HTTP/1.1 200 OK"
    const QByteArrayView first = lines.first();
    qint64 code = 0;
    if (!first.startsWith("HTTP/1.") || first.size() < 12 || first[8] != ' '
        || !parseNumber(first.sliced(9, 3), 10, code) || (first.size() > 12 && first[12] != ' ')) {
        end(State::broken);
        return false;
    }
    // An interim answer is passed over; the real one follows.
    const bool interim = code >= 100 && code < 200;
    if (!interim)
        status_ = int(code);

    bool chunked = false;
    bool otherCoding = false;
    qint64 length = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            end(State::broken);
            return false;
        }
        const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            // Only the last coding frames the body.
            const QByteArray last = value.toByteArray().split(',').last().trimmed().toLower();
            chunked = last == "chunked";
            otherCoding = !chunked;
        } else if (name == "content-length") {
            qint64 announced = 0;
            if (!parseNumber(value, 10, announced)) {
                end(allDigits(value, 10) ? State::tooLarge : State::broken);
                return false;
            }
            if (length >= 0 && announced != length) {
                end(State::broken);
                return false;
            }
            length = announced;
        }
    }
    pending_.remove(0, headEnd);
    if (interim)
        return true;
    state_ = State::body;
    if (code == 204 || code == 304) {
        end(State::complete);
    } else if (chunked) {
        framing_ = Framing::chunked;
        chunk_ = Chunk::size;
    } else if (otherCoding || length < 0) {
        framing_ = Framing::close;
    } else if (length > limit_) {
        end(State::tooLarge);
    } else {
        framing_ = Framing::length;
        left_ = length;
        if (left_ == 0)
            end(State::complete);
    }
    return true;
}

void HttpAnswerReader::readBody()
{
    switch (framing_) {
    case Framing::length: {
        const qsizetype take = qsizetype(std::min<qint64>(left_, pending_.size()));
        append(QByteArrayView(pending_).first(take));
        if (state_ != State::body)
            return;
        pending_.remove(0, take);
        left_ -= take;
        if (left_ == 0)
            end(State::complete);
        return;
    }
    case Framing::close:
        append(pending_);
        if (state_ == State::body)
            pending_.clear();
        return;
    case Framing::chunked:
        while (state_ == State::body && readChunks()) {}
        return;
    }
}

// One step through the chunks; false when it needs more bytes or the answer ended.
bool HttpAnswerReader::readChunks()
{
    switch (chunk_) {
    case Chunk::size: {
        const qsizetype newline = pending_.indexOf('\n');
        if (newline < 0) {
            if (pending_.size() > 1024)
                end(State::broken);
            return false;
        }
        QByteArrayView line = withoutReturn(QByteArrayView(pending_).first(newline));
        if (const qsizetype extension = line.indexOf(';'); extension >= 0)
            line = line.first(extension);
        line = line.trimmed();
        qint64 size = 0;
        if (!parseNumber(line, 16, size)) {
            end(allDigits(line, 16) ? State::tooLarge : State::broken);
            return false;
        }
        pending_.remove(0, newline + 1);
        if (size == 0) {
            chunk_ = Chunk::trailer;
        } else if (body_.size() + size > limit_) {
            end(State::tooLarge);
            return false;
        } else {
            left_ = size;
            chunk_ = Chunk::data;
        }
        return true;
    }
    case Chunk::data: {
        const qsizetype take = qsizetype(std::min<qint64>(left_, pending_.size()));
        if (take == 0)
            return false;
        append(QByteArrayView(pending_).first(take));
        if (state_ != State::body)
            return false;
        pending_.remove(0, take);
        left_ -= take;
        if (left_ == 0)
            chunk_ = Chunk::dataEnd;
        return true;
    }
    case Chunk::dataEnd:
        if (pending_.startsWith('\n')) {
            pending_.remove(0, 1);
        } else if (pending_.startsWith("\r\n")) {
            pending_.remove(0, 2);
        } else {
            if (pending_.size() >= 2 || (pending_.size() == 1 && pending_[0] != '\r'))
                end(State::broken);
            return false;
        }
        chunk_ = Chunk::size;
        return true;
    case Chunk::trailer: {
        const qsizetype newline = pending_.indexOf('\n');
        if (newline < 0) {
            if (pending_.size() > longestHead)
                end(State::broken);
            return false;
        }
        const bool last = withoutReturn(QByteArrayView(pending_).first(newline)).isEmpty();
        pending_.remove(0, newline + 1);
        if (last)
            end(State::complete);
        return true;
    }
    }
    return false;
}
