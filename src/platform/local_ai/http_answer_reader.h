#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One HTTP/1.1 answer, read as its bytes arrive from the connection: the status line and
// headers, then the body, framed by its length, by chunks, or by the end of the connection.
// The body is held to a limit while it is read, however the server cuts it up, so an answer
// without end costs no more memory than the limit.
class HttpAnswerReader {
public:
    enum class State {
        head,     // waiting for the status line and headers
        body,     // reading the body
        complete, // the whole answer arrived
        broken,   // not HTTP, or cut off before its end
        tooLarge, // the body passed the limit (or announced that it would)
    };

    explicit HttpAnswerReader(qint64 bodyLimit) : limit_(bodyLimit) {}

    // Takes the next bytes of the connection; nothing more is taken once the answer ended.
    void feed(QByteArrayView bytes);
    // The connection closed: an answer framed by the close is complete, any other cut off.
    void close();

    State state() const { return state_; }
    bool ended() const { return state_ != State::head && state_ != State::body; }
    // 0 until the status line was read.
    int status() const { return status_; }
    // The body of a complete answer.
    QByteArray takeBody() { return std::move(body_); }

    // Headers longer than this, or a chunk's size line, make the answer broken.
    static constexpr qsizetype longestHead = 64 * 1024;

private:
    enum class Framing { length, chunked, close };
    enum class Chunk { size, data, dataEnd, trailer };

    bool readHead();
    void readBody();
    bool readChunks();
    void append(QByteArrayView bytes);
    void end(State state);

    qint64 limit_;
    State state_ = State::head;
    int status_ = 0;
    Framing framing_ = Framing::close;
    Chunk chunk_ = Chunk::size;
    qint64 left_ = 0;    // bytes still to come of the body (length) or of the chunk (chunked)
    QByteArray pending_; // bytes taken but not yet read: head, chunk lines, chunk data
    QByteArray body_;
};
